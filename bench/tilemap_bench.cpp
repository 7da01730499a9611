// Reading a level-sized tile map (1,000 x 30 cells, six layers, a 200-tile
// tileset with properties) against pugixml parsing the same file alone, for
// each layer encoding. Two fillings: "level" is laid out like a real level
// (ground rows, platforms, sparse pickups and enemies); "noise" puts a random
// tile in a third of all cells, the worst case for the decoders. The ratio
// lines printed at the end are map reading time over XML parsing time, medians
// of the repetitions.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

// Writes generated TMX files to a temp folder, times two readers over them and prints how the map
// reader's time compares with the bare XML parse. A benchmark argument from 0 to 7 picks filling
// and encoding; mapPath() turns it into a file, building the text through mapText(), layerTiles()
// and layerData() on first use. RatioReporter gathers the times as runs finish, and main() then
// looks up both benchmarks under the same argument to form each ratio.
constexpr int MAP_COLUMNS = 1000;
constexpr int MAP_ROWS = 30;
constexpr int LAYER_COUNT = 6;
constexpr int TILESET_TILES = 200;
// Share of cells holding a tile in the "noise" filling.
constexpr double NOISE_FILLED_SHARE = 0.35;

// The order is part of the benchmark argument: its remainder by ENCODING_COUNT indexes this array,
// so the two must change together, along with the 0 to 7 ranges at registration.
const char* const ENCODINGS[] = {"csv", "base64", "zlib", "gzip"};
constexpr int ENCODING_COUNT = 4;
const char* const FILLINGS[] = {"level", "noise"};

// Turns three bytes into four characters, six bits each, and pads the end with '='. The tile
// number 1, stored as bytes 1, 0, 0, 0, becomes AQAAAA==.
std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& raw, bool gzip)
{
    z_stream stream{};
    // Window bits of 15 give a zlib header and trailer; adding 16 makes zlib write the gzip ones
    // instead.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream. A buffer of that size lets the single Z_FINISH
    // call below take all the input, with no output loop.
    std::vector<uint8_t> out(deflateBound(&stream, raw.size()));
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes written; total_out is read before deflateEnd()
    // tears down the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string layerData(const std::string& encoding, const std::vector<uint32_t>& tiles)
{
    if (encoding == "csv") {
        std::string text = "<data encoding=\"csv\">\n";
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            text += std::to_string(tiles[i]);
            // A comma follows each value but the last, and a line ends after every 1,000th: index
            // 999 gets a comma and a newline.
            if (i + 1 < tiles.size()) text += (i + 1) % MAP_COLUMNS == 0 ? ",\n" : ",";
        }
        return text + "\n</data>";
    }
    std::vector<uint8_t> raw(tiles.size() * 4);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Low byte first whatever the host's byte order: tile 200 becomes 200, 0, 0, 0.
        for (int b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<uint8_t>(tiles[i] >> (8 * b));
    }
    if (encoding == "base64") return "<data encoding=\"base64\">\n" + base64(raw) + "\n</data>";
    const bool gzip = encoding == "gzip";
    return std::string("<data encoding=\"base64\" compression=\"") + (gzip ? "gzip" : "zlib") + "\">\n" +
           base64(compress(raw, gzip)) + "\n</data>";
}

// One layer's cells, top row first.
std::vector<uint32_t> layerTiles(bool noise, int layer, std::mt19937& random)
{
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_int_distribution<uint32_t> gid(1, TILESET_TILES);
    std::vector<uint32_t> tiles(static_cast<std::size_t>(MAP_COLUMNS) * MAP_ROWS, 0);
    auto at = [&](int column, int row) -> uint32_t& {
        return tiles[static_cast<std::size_t>(row) * MAP_COLUMNS + column];
    };
    if (noise) {
        for (uint32_t& tile : tiles) tile = share(random) < NOISE_FILLED_SHARE ? gid(random) : 0;
        return tiles;
    }
    if (layer == 0) {
        // Two ground rows with a pit every so often, and short platforms.
        for (int column = 0; column < MAP_COLUMNS; ++column) {
            if (column % 40 >= 37) continue;
            at(column, MAP_ROWS - 1) = 1 + column % 6;
            at(column, MAP_ROWS - 2) = 7 + column % 6;
        }
        for (int start = 10; start + 6 < MAP_COLUMNS; start += 15) {
            // Rows 18 to 24 from the top, so a platform never overwrites the ground in rows 28 and
            // 29.
            const int row = 18 + static_cast<int>(random() % 7);
            for (int column = start; column < start + 5; ++column) at(column, row) = 13 + column % 4;
        }
        return tiles;
    }
    // Of 30,000 cells, about 900 are filled in layer 2 and about 240 in each other sparse layer.
    const double fill = layer == 2 ? 0.03 : 0.008;
    for (uint32_t& tile : tiles) tile = share(random) < fill ? gid(random) : 0;
    return tiles;
}

std::string mapText(bool noise, const std::string& encoding)
{
    // Seeded afresh for each file, so the four encodings of a filling carry the same tiles and
    // differ only in how these are written. One generator runs through the layers, each drawing on
    // from where the last one stopped.
    std::mt19937 random(7);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                       "renderorder=\"right-down\" width=\"" +
                       std::to_string(MAP_COLUMNS) + "\" height=\"" + std::to_string(MAP_ROWS) +
                       "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n";
    text += " <tileset firstgid=\"1\" name=\"world\" tilewidth=\"128\" tileheight=\"128\" tilecount=\"" +
            std::to_string(TILESET_TILES) + "\" columns=\"20\">\n  <image source=\"world.png\" width=\"2560\" "
                                            "height=\"1280\"/>\n";
    for (int id = 0; id < TILESET_TILES; ++id) {
        text += "  <tile id=\"" + std::to_string(id) + "\">\n   <properties>\n";
        text += "    <property name=\"ObjectType\" value=\"Rock\"/>\n";
        text += "    <property name=\"ImageIndex\" value=\"w1_tile_" + std::to_string(id) + ".png\"/>\n";
        text += "    <property name=\"HardLevel\" type=\"int\" value=\"" + std::to_string(id % 4) + "\"/>\n";
        text += "   </properties>\n  </tile>\n";
    }
    text += " </tileset>\n";
    // The position matters: in the level filling index 0 gets the ground and index 2 the denser
    // scatter.
    const char* names[LAYER_COUNT] = {"Terrain", "Terrain_water", "Bonus", "Enemy", "WaterNear", "Player"};
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const std::vector<uint32_t> tiles = layerTiles(noise, layer, random);
        text += " <layer name=\"" + std::string(names[layer]) + "\" width=\"" + std::to_string(MAP_COLUMNS) +
                "\" height=\"" + std::to_string(MAP_ROWS) + "\">\n  " + layerData(encoding, tiles) + "\n </layer>\n";
    }
    text += " <objectgroup name=\"Water\">\n";
    for (int i = 0; i < 20; ++i) {
        text += "  <object id=\"" + std::to_string(i + 1) + "\" x=\"" + std::to_string(i * 5120) +
                "\" y=\"2560\" width=\"1024\" height=\"1280\"/>\n";
    }
    text += " </objectgroup>\n</map>\n";
    return text;
}

// The generated file for a benchmark argument: filling * 4 + encoding.
std::string mapPath(int64_t argument)
{
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tilemap_bench";
    // Remembers what this run has written, so both benchmarks read the same file and each is
    // generated once per process. Argument 6 gives 6 / 4 = 1, noise, and 6 % 4 = 2, zlib:
    // noise_zlib.tmx.
    static std::map<int64_t, std::string> written;
    auto found = written.find(argument);
    if (found != written.end()) return found->second;
    const bool noise = argument / ENCODING_COUNT == 1;
    const std::string encoding = ENCODINGS[argument % ENCODING_COUNT];
    std::filesystem::create_directories(dir);
    const std::string path =
        (dir / (std::string(FILLINGS[argument / ENCODING_COUNT]) + "_" + encoding + ".tmx")).string();
    // The stream is a temporary, closed at the end of this statement, so the text is flushed
    // before a reader opens the path.
    std::ofstream(path, std::ios::binary) << mapText(noise, encoding);
    written[argument] = path;
    return path;
}

std::string label(int64_t argument)
{
    return std::string(FILLINGS[argument / ENCODING_COUNT]) + " " + ENCODINGS[argument % ENCODING_COUNT];
}

void BM_PugixmlParse(benchmark::State& state)
{
    const std::string path = mapPath(state.range(0));
    for (auto _ : state) {
        // Built inside the loop, so freeing the tree is timed along with parsing, as the pool
        // clear is for the map benchmark.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()));
    }
    state.SetLabel(label(state.range(0)));
}

void BM_TMXTiledMapCreate(benchmark::State& state)
{
    const std::string path = mapPath(state.range(0));
    for (auto _ : state) {
        stage::TMXTiledMap* map = stage::TMXTiledMap::create(path);
        if (!map) {
            state.SkipWithError("the generated map was refused");
            break;
        }
        benchmark::DoNotOptimize(map);
        // Drops the map in the same iteration; otherwise maps would pile up in the pool until the
        // loop ended.
        stage::AutoreleasePool::getInstance()->clear();
    }
    state.SetLabel(label(state.range(0)));
}

// DenseRange includes both ends, giving names such as BM_PugixmlParse/3 that main() looks up
// again.
BENCHMARK(BM_PugixmlParse)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMXTiledMapCreate)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// Collects the time per iteration of every repetition, so that the ratios
// printed last are of medians (with one repetition, of that run).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // Built from function and argument only, so all repetitions of one benchmark land
            // under the same key.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration) times[name].push_back(run.GetAdjustedRealTime());
            // Only the aggregates are reported when repetitions are asked
            // for with --benchmark_report_aggregates_only.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
        }
    }

    // The median time of `name`, or a negative number when it did not run.
    double median(const std::string& name) const
    {
        auto reported = medians.find(name);
        if (reported != medians.end()) return reported->second;
        auto found = times.find(name);
        if (found == times.end() || found->second.empty()) return -1;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        // An even count takes the mean of the middle two: 10, 12, 14 and 20 give 13.
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    stage::Log::setMinLevel(stage::LogLevel::Warn);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < 2 * ENCODING_COUNT; ++i) {
        const std::string suffix = "/" + std::to_string(i);
        const double xml = reporter.median("BM_PugixmlParse" + suffix);
        const double map = reporter.median("BM_TMXTiledMapCreate" + suffix);
        // Skips pairs where a benchmark was filtered out or failed, for which median() gives -1,
        // and keeps a zero XML time out of the division.
        if (xml <= 0 || map < 0) continue;
        std::printf("ratio %-12s map reading / XML parsing (medians) = %.2f\n", label(i).c_str(), map / xml);
    }
    benchmark::Shutdown();
    return 0;
}
