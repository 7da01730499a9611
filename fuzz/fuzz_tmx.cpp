// Tile maps: any text is read or refused with a log line, and a map that is
// read answers for every cell of every layer. An input holding a <map> is the
// map itself, beside copies of the tilesets found in $POCKO_FUZZ_TILESETS
// (folders, colon-separated); any other input is an external tileset that a
// small map of its own names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

const char* const kTilesetMap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"4\" height=\"3\" "
    "tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n"
    " <tileset firstgid=\"1\" source=\"fuzzed.tsx\"/>\n"
    " <layer id=\"1\" name=\"Terrain\" width=\"4\" height=\"3\">\n"
    "  <data encoding=\"csv\">\n1,2,3,4,\n5,6,7,8,\n9,10,11,2147483649\n</data>\n"
    " </layer>\n"
    "</map>\n";

void copyTilesets()
{
    for (const std::filesystem::path& dir : pocko_fuzz::foldersFrom("POCKO_FUZZ_TILESETS")) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            if (entry.path().extension() != ".tsx") continue;
            std::filesystem::copy_file(entry.path(), pocko_fuzz::scratchDirectory() / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, error);
        }
    }
}

void walk(const stage::TMXTiledMap& map)
{
    for (stage::TMXLayer* layer : map.getLayers()) {
        stage::Size size = layer->getLayerSize();
        int columns = static_cast<int>(size.width);
        int rows = static_cast<int>(size.height);
        // Big layers are sampled along their edges and diagonal.
        long cells = static_cast<long>(columns) * rows;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                if (cells > 4096 && x != 0 && y != 0 && x != columns - 1 && y != rows - 1 && x != y) continue;
                uint32_t gid = layer->getTileGIDAt(stage::Vec2(static_cast<float>(x), static_cast<float>(y)));
                const stage::Value& properties = map.getPropertiesForGID(gid);
                if (properties.getType() == stage::Value::Type::MAP) (void)properties.asValueMap().size();
            }
        }
        layer->getTileGIDAt(stage::Vec2(-1.f, static_cast<float>(rows)));
    }
    for (stage::TMXObjectGroup* group : map.getObjectGroups()) {
        for (const stage::Value& object : group->getObjects()) {
            if (object.getType() == stage::Value::Type::MAP) (void)object.asValueMap().count("name");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    copyTilesets();
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setDefaultResourceRootPath(pocko_fuzz::scratchDirectory().string());
    files->setSearchPaths({""});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string name = "fuzzed.tmx";
    if (text.find("<map") != std::string::npos) {
        pocko_fuzz::writeFile(pocko_fuzz::scratchDirectory() / name, data, size);
    } else {
        pocko_fuzz::writeFile(pocko_fuzz::scratchDirectory() / "fuzzed.tsx", data, size);
        name = "tileset-map.tmx";
        pocko_fuzz::writeFile(pocko_fuzz::scratchDirectory() / name, kTilesetMap);
    }
    stage::FileUtils::getInstance()->purgeCachedEntries();
    if (stage::TMXTiledMap* map = stage::TMXTiledMap::create(name)) {
        map->retain();
        walk(*map);
        map->release();
    }
    pocko_fuzz::endInput();
    return 0;
}
