#include "engine/tilemap/TMXTiledMap.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TMXMapParser.h"

namespace stage {

TMXTiledMap* TMXTiledMap::create(const std::string& path)
{
    TMXTiledMap* map = new TMXTiledMap();
    if (map->initWithFile(path)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithFile(const std::string& path)
{
    if (path.empty()) {
        STAGE_LOG_ERROR("tile map refused: no file name given");
        return false;
    }
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    if (_filePath.empty()) {
        STAGE_LOG_ERROR("tile map \"%s\" refused: the file is missing", path.c_str());
        return false;
    }
    TMXMapParser parser(*this);
    if (!parser.parseFile(_filePath)) {
        STAGE_LOG_ERROR("tile map \"%s\" refused: %s", path.c_str(), parser.getError().c_str());
        return false;
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const
{
    for (TMXLayer* layer : _layers) {
        if (layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const
{
    for (TMXObjectGroup* group : _objectGroups) {
        if (group->getGroupName() == name) return group;
    }
    return nullptr;
}

const Value& TMXTiledMap::getPropertiesForGID(uint32_t gid) const
{
    auto it = _tileProperties.find(gid & TMX_TILE_GID_MASK);
    return it == _tileProperties.end() ? Value::Null : it->second;
}

const Value& TMXTiledMap::getProperty(const std::string& name) const
{
    return valueForKey(_properties, name);
}

} // namespace stage
