/*
 * Reads a tile map's XML and fills _map with its layers, object groups, tilesets and tile
 * properties. parseFile first tries a fast pass, in which the layers' data text is cut out and
 * replaced by numbered markers so that the XML parser sees a short skeleton; if that pass fails
 * anywhere, the half-built map is cleared and the whole text is parsed plainly. Both passes run
 * parseMapNode, which sets the grid size, pixel height and scale that the layer and object readers
 * below it rely on. A reader that refuses something stores the reason through fail and returns
 * false, and its callers pass that false straight up. finishMap must run once after the pass that
 * succeeds.
 */
#include "engine/tilemap/TMXMapParser.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXLayerData.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace stage {

namespace {

// What a map may ask of the reader. Each is far beyond any level (the longest
// has under 10,000 cells, nine layers, one tileset of a few hundred tiles and
// no groups), so that a corrupt or hostile file is refused before it can take
// the machine's memory, time or stack.
// Cells of the map's grid.
constexpr std::size_t MAX_MAP_CELLS = std::size_t(1) << 20;
// Cells of all tile layers together (four bytes each).
constexpr std::size_t MAX_LAYER_CELLS = std::size_t(1) << 24;
// Layers up to this size are allocated before their data is looked at.
constexpr std::size_t SMALL_LAYER_CELLS = 4096;
// Group layers inside one another.
constexpr int MAX_GROUP_DEPTH = 32;
// Class properties inside one another.
constexpr int MAX_PROPERTY_DEPTH = 16;
// Tiles one tileset may declare.
constexpr uint32_t MAX_TILESET_TILES = 1u << 16;
// Bytes of a map or tileset file.
constexpr long MAX_FILE_BYTES = 64l << 20;
// Stands in the structure for a layer's data text taken out before parsing.
constexpr char DATA_MARKER = '\x01';

// The four characters XML counts as white space. splitLayerData uses this to tell a data element
// from one whose name merely begins with "data".
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A positive integer attribute, or 0 when it is missing or not a number.
int positiveAttribute(const pugi::xml_node& node, const char* name)
{
    // A missing attribute reads as "", which from_chars rejects. The number must fill the whole
    // text: "16.0" stops at the dot and gives 0, and so does a value too large for an int.
    const char* text = node.attribute(name).value();
    int value = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
    if (ec != std::errc() || end == text || *end != '\0' || value <= 0) return 0;
    return value;
}

// The fallback stands in for a missing attribute. Zero and negative numbers pass through, unlike
// in positiveAttribute, so imageCapacity clamps spacing and margin before using them.
int intAttribute(const pugi::xml_node& node, const char* name, int fallback)
{
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.as_int(fallback) : fallback;
}

// Why a file cannot be read as a map or tileset, or "" when it can: only
// regular files of a sane size are opened (a pipe would block the read, a
// device would never end).
std::string unreadableReason(const std::string& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &status) != 0) return "the file is unreadable";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    if (status.st_size > MAX_FILE_BYTES) {
        return "the file is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
    }
    return "";
}

// The whole file in one read into a buffer of the right size.
bool readFile(const std::string& path, std::string& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek or ftell gives -1, which the size test below turns into a failure, so the file
    // is closed on every path once it has been opened.
    const long size = ok ? std::ftell(file) : -1;
    // The size is tested again because the file may have changed since unreadableReason looked at
    // it, and the buffer is sized by this number. Zero bytes still count as success here;
    // parseFile refuses the empty text itself.
    ok = size >= 0 && size <= MAX_FILE_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

// "maps/one.tmx" gives "maps". A bare file name gives "", which parseTileset takes to mean that no
// directory goes in front of a tileset's path.
std::string directoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Compares with a literal without a library call; stops at the first
// difference, so it never reads past the end of `text`.
template <std::size_t N>
inline bool nameIs(const char* text, const char (&literal)[N])
{
    // N counts the literal's closing NUL, so the whole name has to match: "integer" differs from
    // "int" at the fourth character.
    for (std::size_t i = 0; i < N; ++i) {
        if (text[i] != literal[i]) return false;
    }
    return true;
}

// Reads a property's text as its declared type. Untyped, string, color and
// file properties stay text; a value that does not read as its type is kept
// as text too (and reported).
TMXTiledMap::PropertyKind propertyKind(const char* type, const char* text, int& i, float& f, bool& b,
                                       bool& converted)
{
    // Stays true for the types that are text anyway, so that they cause no warning. Of i, f and b,
    // at most the one belonging to the returned kind is written.
    converted = true;
    const std::size_t length = std::strlen(text);
    if (nameIs(type, "int") || nameIs(type, "object")) {
        // The number must use up all the text. "1.5" declared as int stops at the dot, so it falls
        // through to the end and is kept as a string.
        auto [end, ec] = std::from_chars(text, text + length, i);
        if (ec == std::errc() && end == text + length && length > 0) return TMXTiledMap::PropertyKind::INT;
    } else if (nameIs(type, "float")) {
        auto [end, ec] = std::from_chars(text, text + length, f);
        if (ec == std::errc() && end == text + length && length > 0) return TMXTiledMap::PropertyKind::FLOAT;
    } else if (nameIs(type, "bool")) {
        if (nameIs(text, "true") || nameIs(text, "1")) {
            b = true;
            return TMXTiledMap::PropertyKind::BOOL;
        }
        if (nameIs(text, "false") || nameIs(text, "0")) {
            b = false;
            return TMXTiledMap::PropertyKind::BOOL;
        }
    } else {
        return TMXTiledMap::PropertyKind::STRING;
    }
    // Reached when an int, object, float or bool did not read as its type. The caller warns and
    // stores the text.
    converted = false;
    return TMXTiledMap::PropertyKind::STRING;
}

// One <property> element's attributes, read in a single pass.
// How many tiles a tileset's image holds at its tile size, margin and
// spacing; UINT64_MAX when the file does not say the image's size.
uint64_t imageCapacity(const pugi::xml_node& image, const TMXTilesetInfo& info)
{
    const int width = positiveAttribute(image, "width");
    const int height = positiveAttribute(image, "height");
    const double tileWidth = info.tileSize.width;
    const double tileHeight = info.tileSize.height;
    // Written as !(x >= 1) so that a NaN tile size also ends here. UINT64_MAX tells
    // parseTilesetBody to skip its check of the tile count against the image.
    if (width == 0 || height == 0 || !(tileWidth >= 1.0) || !(tileHeight >= 1.0)) return UINT64_MAX;
    const double margin = std::max(info.margin, 0);
    const double spacing = std::max(info.spacing, 0);
    // The last column has no spacing after it, so one spacing is added before dividing. With tiles
    // 32 wide, margin 1 and spacing 2, an image 272 wide gives (272 - 2 + 2) / 34 = 8 columns.
    // Doubles keep a huge margin or spacing from overflowing an int.
    const double columns = std::floor((width - 2.0 * margin + spacing) / (tileWidth + spacing));
    const double rows = std::floor((height - 2.0 * margin + spacing) / (tileHeight + spacing));
    // Margins wider than the image make these negative; they must be caught before the casts to an
    // unsigned type.
    if (!(columns > 0.0) || !(rows > 0.0)) return 0;
    // With tiles at least one pixel in size, each factor is at most the image's own size in
    // pixels, which fits an int, so the product fits 64 bits.
    return static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
}

// Gathers name, type and text in one walk over the attributes instead of a search for each. The
// pointers lead into the parsed document, so an instance must not outlive it.
struct PropertyAttributes {
    const char* name = "";
    const char* type = "";
    // Null means that no value attribute was seen. An attribute that is present but empty sets ""
    // and so keeps the element's content from being used instead.
    const char* text = nullptr;

    explicit PropertyAttributes(const pugi::xml_node& property)
    {
        for (pugi::xml_attribute a = property.first_attribute(); a; a = a.next_attribute()) {
            const char* key = a.name();
            if (nameIs(key, "name")) {
                name = a.value();
            } else if (nameIs(key, "type")) {
                type = a.value();
            } else if (nameIs(key, "value")) {
                text = a.value();
            }
        }
        // Multi-line text is kept as the element's content.
        if (!text) text = property.child_value();
    }
};

} // namespace

// Returns false so that a reader can write "return fail(...)". A later reason replaces an earlier
// one, which is how the plain parse's reason takes the place of the fast pass's.
bool TMXMapParser::fail(std::string reason)
{
    _error = std::move(reason);
    return false;
}

bool TMXMapParser::parseFile(const std::string& fullPath)
{
    _fullPath = fullPath;
    _directory = directoryOf(fullPath);
    std::string text;
    // Asked before fopen, because opening a pipe could already block.
    const std::string unreadable = unreadableReason(fullPath);
    if (!unreadable.empty()) return fail(unreadable);
    if (!readFile(fullPath, text)) return fail("the file is unreadable");
    if (text.empty()) return fail("the file is empty");

    // Fast path: the XML parser sees only the structure while the layer data
    // is decoded straight from the file's text. Anything unexpected (and any
    // refusal) sends the file through the plain parse, whose verdict stands.
    std::string skeleton;
    // The pieces are views into text, so text must stay unchanged and alive while the fast pass
    // runs. The parse below rewrites the skeleton in place and leaves text alone.
    if (splitLayerData(text, skeleton, _pieces)) {
        pugi::xml_document document;
        pugi::xml_parse_result result =
            document.load_buffer_inplace(skeleton.data(), skeleton.size(), pugi::parse_default, pugi::encoding_utf8);
        pugi::xml_node mapNode = document.child("map");
        // The last test asks that every piece was claimed by a layer. A data element that sits
        // inside an XML comment, or under a tag parseChildren skips, leaves a piece over, and the
        // plain parse then decides.
        if (result && mapNode && parseMapNode(mapNode) && _nextPiece == _pieces.size()) {
            finishMap();
            return true;
        }
        // The fast pass may have added layers or tilesets before it failed; without this the plain
        // parse would add them a second time.
        clearMap();
    }
    // An empty _pieces is what tells layerDataText to take the text from the element itself. The
    // views must also go before the parse below, which writes into the text they point at.
    _pieces.clear();
    _nextPiece = 0;

    pugi::xml_document document;
    // Parsing in place changes text and leaves the document pointing into it, so this has to come
    // after the fast pass, and text has to outlive the document.
    pugi::xml_parse_result result =
        document.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return fail(std::string("malformed XML (") + result.description() + " at byte " +
                    std::to_string(result.offset) + ")");
    }
    pugi::xml_node mapNode = document.child("map");
    if (!mapNode) return fail("no <map> element");
    if (!parseMapNode(mapNode)) return false;
    finishMap();
    return true;
}

void TMXMapParser::finishMap()
{
    // Tiles were appended in file order, tileset by tileset, which need not be the order of their
    // gids. The sort therefore waits until the last tileset has been read.
    _map.sortPendingTiles();
    // One line however many there are: a hostile map could hold millions.
    if (_warningCount == 1) {
        STAGE_LOG_WARN("tile map \"%s\": %s", _fullPath.c_str(), _firstWarning.c_str());
    } else if (_warningCount > 1) {
        // The first bad property is quoted and the rest are counted: three bad ones print the
        // first and "2 more".
        STAGE_LOG_WARN("tile map \"%s\": %s (and %zu more properties like it)", _fullPath.c_str(),
                       _firstWarning.c_str(), _warningCount - 1);
    }
    _firstWarning.clear();
    _warningCount = 0;
}

// Copies text to skeleton with the text of each data element swapped for DATA_MARKER and the
// piece's index, so the CSV "1,2,3" of the first layer becomes the marker and "0". Returns false
// when there is nothing to cut or a tag does not close, which sends parseFile to the plain parse.
// This is a plain text scan that knows nothing of comments or CDATA; layerDataText and the final
// count in parseFile catch the cases where it and the XML parser disagree.
bool TMXMapParser::splitLayerData(const std::string& text, std::string& skeleton, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    skeleton.clear();
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* copied = begin;
    const char* p = begin;
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++p;
        // The character after "data" must end the name, so longer names are passed over. A closing
        // tag has its slash directly after the bracket and does not match either.
        if (end - p < 5 || std::memcmp(p, "data", 4) != 0 || !(isSpace(p[4]) || p[4] == '>' || p[4] == '/')) {
            continue;
        }
        // The end of the start tag, minding quoted attribute values.
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag, so the scan remembers which
        // quote character opened the value.
        const char* q = p + 4;
        for (; q < end; ++q) {
            if (quote) {
                if (*q == quote) quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        if (q == end) return false;
        // A self-closing element has no text to cut. It stays in the skeleton as it is, gets no
        // marker and uses up no index.
        if (q[-1] == '/') continue;
        const char* textBegin = q + 1;
        // The text runs to the next '<', whether that opens the closing tag or a child element. It
        // is taken raw: character references are not resolved, and the CSV and base64 decoders
        // refuse their '&', so such a file ends up in the plain parse.
        const auto* textEnd =
            static_cast<const char*>(std::memchr(textBegin, '<', static_cast<std::size_t>(end - textBegin)));
        if (!textEnd) return false;
        // Copies everything since the last cut, up to and including the start tag's '>', so
        // attributes such as the encoding still reach the XML parser.
        skeleton.append(copied, textBegin);
        skeleton += DATA_MARKER;
        skeleton += std::to_string(pieces.size());
        pieces.emplace_back(textBegin, static_cast<std::size_t>(textEnd - textBegin));
        // Copying resumes at the '<' after the text, which keeps the closing tag or the children
        // in the skeleton.
        copied = textEnd;
        p = textEnd;
    }
    // With no data text to cut, the skeleton would be the same as the file and save nothing.
    if (pieces.empty()) return false;
    skeleton.append(copied, end);
    return true;
}

// Gives a layer its data text from whichever source the current pass uses. In the fast pass each
// call claims one piece, so parseLayer must call it exactly once per layer, in document order.
bool TMXMapParser::layerDataText(const pugi::xml_node& data, std::string_view& text)
{
    const char* value = data.child_value();
    if (_pieces.empty()) {
        text = value;
        return true;
    }
    // Each data element must hold exactly the next marker left by the split.
    const std::string expected = DATA_MARKER + std::to_string(_nextPiece);
    // The index is checked before _pieces is read below. The whole marker is compared, so "1" is
    // not taken for "10". A failure here does not refuse the map; it only ends the fast pass.
    if (_nextPiece >= _pieces.size() || expected != value) return fail("layer data out of step with the file");
    text = _pieces[_nextPiece++];
    return true;
}

// Undoes what the fast pass added. A container that the readers append to must be cleared here
// too, or a map that falls back to the plain parse holds its entries twice. The grid size, pixel
// height and scale are left alone because parseMapNode sets them again before anything reads them.
void TMXMapParser::clearMap()
{
    _map._properties.clear();
    _map._layers.clear();
    _map._objectGroups.clear();
    _map._tilesets.clear();
    _map._tileProperties.clear();
    _map._pendingTiles.clear();
    _map._pendingProperties.clear();
    _map._pendingValues.clear();
    _map._propertyText.clear();
    _nextPiece = 0;
    // Otherwise the layers of both passes would count together against MAX_LAYER_CELLS.
    _layerCells = 0;
    _firstWarning.clear();
    _warningCount = 0;
}

bool TMXMapParser::parseMapNode(const pugi::xml_node& mapNode)
{
    const char* orientation = mapNode.attribute("orientation").value();
    // A map that does not state its orientation is taken as orthogonal.
    if (*orientation != '\0' && std::strcmp(orientation, "orthogonal") != 0) {
        return fail(std::string("the map is ") + orientation + ", only orthogonal maps are read");
    }
    if (mapNode.attribute("infinite").as_int(0) != 0) return fail("infinite maps are not read");
    const int columns = positiveAttribute(mapNode, "width");
    const int rows = positiveAttribute(mapNode, "height");
    const int tileWidth = positiveAttribute(mapNode, "tilewidth");
    const int tileHeight = positiveAttribute(mapNode, "tileheight");
    if (columns == 0 || rows == 0) return fail("the map has no valid width and height");
    if (tileWidth == 0 || tileHeight == 0) return fail("the map has no valid tile size");
    // Widened before multiplying: 50,000 x 50,000 would overflow an int. The limit is inclusive,
    // so a map of 1024 x 1024 cells is just accepted.
    if (static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) > MAX_MAP_CELLS) {
        return fail("the map's " + std::to_string(columns) + " x " + std::to_string(rows) + " cells are more than " +
                    std::to_string(MAX_MAP_CELLS) + ", the most a map may have");
    }
    _columns = columns;
    _rows = rows;
    _map._mapSize = Size(static_cast<float>(columns), static_cast<float>(rows));
    _map._tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    // In the file's pixels, before scaling. parseObjectGroup subtracts from it to turn y upside
    // down and divides by the scale afterwards.
    _pixelHeight = static_cast<float>(rows) * static_cast<float>(tileHeight);
    _scale = Director::getInstance()->getContentScaleFactor();
    // Object positions and sizes are divided by this, so zero, a negative number or NaN is
    // replaced by 1.
    if (!(_scale > 0.f)) _scale = 1.f;
    if (!readProperties(mapNode, _map._properties, "map", 0)) return false;
    return parseChildren(mapNode, 0);
}

// Visits children in document order, going into a group where it stands. Layers thus keep the
// file's order, and their data elements come up in the order in which splitLayerData numbered
// them. Tags not named here are skipped without an error.
bool TMXMapParser::parseChildren(const pugi::xml_node& parent, int depth)
{
    // The map's own children are at depth 0 and each group adds one, so 32 groups inside one
    // another pass and a 33rd is refused.
    if (depth > MAX_GROUP_DEPTH) {
        return fail("group layers are nested deeper than " + std::to_string(MAX_GROUP_DEPTH) + " levels");
    }
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* tag = child.name();
        bool ok = true;
        if (std::strcmp(tag, "tileset") == 0) {
            ok = parseTileset(child);
        } else if (std::strcmp(tag, "layer") == 0) {
            ok = parseLayer(child);
        } else if (std::strcmp(tag, "objectgroup") == 0) {
            ok = parseObjectGroup(child);
        } else if (std::strcmp(tag, "group") == 0) {
            // Group layers only nest: their layers count as the map's own.
            ok = parseChildren(child, depth + 1);
        }
        if (!ok) return false;
    }
    return true;
}

bool TMXMapParser::parseTileset(const pugi::xml_node& node)
{
    const int firstGid = positiveAttribute(node, "firstgid");
    if (firstGid == 0) return fail("a tileset has no valid firstgid");
    const char* source = node.attribute("source").value();
    if (*source == '\0') return parseTilesetBody(node, static_cast<uint32_t>(firstGid), "");

    std::string path = source;
    // A relative source is looked up from the map's directory: "tiles/a.tsx" in a map under "maps"
    // becomes "maps/tiles/a.tsx".
    if (path.front() != '/') path = _directory.empty() ? path : _directory + "/" + path;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return fail(std::string("the tileset \"") + source + "\" is missing");
    const std::string unreadable = unreadableReason(path);
    if (!unreadable.empty()) return fail(std::string("the tileset \"") + source + "\" cannot be read: " + unreadable);
    // The document below points into these bytes, so they are declared first and are destroyed
    // after it.
    std::vector<uint8_t> bytes = files->getDataFromFile(path);
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return fail(std::string("the tileset \"") + source + "\" is malformed XML (" + result.description() + ")");
    }
    pugi::xml_node tileset = document.child("tileset");
    if (!tileset) return fail(std::string("the tileset \"") + source + "\" has no <tileset> element");
    // The first gid comes from the map's element, not from the tileset file, so several maps can
    // share one file under different ids.
    return parseTilesetBody(tileset, static_cast<uint32_t>(firstGid), source);
}

bool TMXMapParser::parseTilesetBody(const pugi::xml_node& node, uint32_t firstGid, const std::string& source)
{
    TMXTilesetInfo info;
    info.name = node.attribute("name").value();
    info.firstGid = firstGid;
    info.source = source;
    info.tileSize = Size(node.attribute("tilewidth").as_float(), node.attribute("tileheight").as_float());
    info.spacing = intAttribute(node, "spacing", 0);
    info.margin = intAttribute(node, "margin", 0);
    // A missing count reads as 0, which passes the three checks below.
    info.tileCount = node.attribute("tilecount").as_uint(0);
    info.columns = node.attribute("columns").as_uint(0);
    const pugi::xml_node image = node.child("image");
    info.imageSource = image.attribute("source").value();

    const std::string what = "tileset \"" + info.name + "\"";
    // The declared count is checked against what the tileset can hold before
    // anything is sized by it.
    if (info.tileCount > MAX_TILESET_TILES) {
        return fail(what + " declares " + std::to_string(info.tileCount) + " tiles, more than " +
                    std::to_string(MAX_TILESET_TILES));
    }
    const uint64_t imageTiles = imageCapacity(image, info);
    if (imageTiles != UINT64_MAX && info.tileCount > imageTiles) {
        return fail(what + " declares " + std::to_string(info.tileCount) + " tiles, its image holds " +
                    std::to_string(imageTiles));
    }
    // The last tile's gid is firstGid + tileCount - 1 and may equal the mask, hence the + 1. The
    // sum is made in 64 bits so that it cannot wrap.
    if (uint64_t(firstGid) + info.tileCount > uint64_t(TMX_TILE_GID_MASK) + 1) {
        return fail(what + " has tile ids past the largest a layer can store");
    }
    // Room for the properties of the tiles the file really lists (a few short
    // ones per tile).
    std::size_t listed = 0;
    for (pugi::xml_node tile = node.child("tile"); tile; tile = tile.next_sibling("tile")) ++listed;
    _map._pendingTiles.reserve(_map._pendingTiles.size() + listed);
    _map._pendingProperties.reserve(_map._pendingProperties.size() + listed * 4);
    _map._propertyText.reserve(_map._propertyText.size() + listed * 64);
    for (pugi::xml_node tile = node.child("tile"); tile; tile = tile.next_sibling("tile")) {
        pugi::xml_attribute id = tile.attribute("id");
        if (!id) return fail("a tile of " + what + " has no id");
        // Ids in a tileset count from 0: with a firstgid of 101, tile 4 has gid 105.
        const uint64_t gid = uint64_t(firstGid) + id.as_ullong();
        if (gid > TMX_TILE_GID_MASK) return fail("a tile of " + what + " has an id past the largest a layer can store");
        if (!readTileProperties(tile, static_cast<uint32_t>(gid), what)) return false;
    }
    _map._tilesets.push_back(std::move(info));
    return true;
}

bool TMXMapParser::parseLayer(const pugi::xml_node& node)
{
    const std::string name = node.attribute("name").value();
    const std::string what = "layer \"" + name + "\"";
    const int columns = positiveAttribute(node, "width");
    const int rows = positiveAttribute(node, "height");
    if (columns == 0 || rows == 0) return fail(what + " has no valid width and height");
    // The game reads every layer cell for cell with the map's grid.
    if (columns != _columns || rows != _rows) {
        return fail(what + " is " + std::to_string(columns) + " x " + std::to_string(rows) + " cells, the map " +
                    std::to_string(_columns) + " x " + std::to_string(_rows));
    }
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    // Added up before the grid is allocated. Sixteen layers of the largest map size reach the
    // limit exactly.
    _layerCells += count;
    if (_layerCells > MAX_LAYER_CELLS) {
        return fail("the layers hold more than " + std::to_string(MAX_LAYER_CELLS) + " cells together");
    }

    pugi::xml_node data = node.child("data");
    if (!data) return fail(what + " has no data");
    if (data.child("chunk")) return fail(what + " is stored in chunks (an infinite map)");
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();

    std::string_view text;
    // Called whatever the encoding is, because the fast pass also left a marker in data made of
    // tile elements, and that piece has to be claimed.
    if (!layerDataText(data, text)) return false;
    // Small grids go straight to the decoders, whose reasons say more.
    if (count > SMALL_LAYER_CELLS && !TMXLayerData::canHold(text.size(), encoding, compression, count)) {
        return fail(what + ": layer data is shorter than the layer");
    }
    // The ids are uninitialised here. Each branch below has to fill all count of them or leave ok
    // false, in which case the grid is freed on return.
    std::unique_ptr<uint32_t[]> tiles = TMXLayerData::allocate(count);
    std::string error;
    bool ok = false;
    if (encoding == "csv") {
        if (!compression.empty()) {
            error = "layer data in CSV cannot be compressed";
        } else {
            ok = TMXLayerData::decodeCsv(text.data(), text.size(), tiles.get(), count, error);
        }
    } else if (encoding == "base64") {
        ok = TMXLayerData::decodeBase64Tiles(text.data(), text.size(), compression, tiles.get(), count, error);
    } else if (encoding.empty()) {
        // Plain XML: one <tile gid="..."/> per cell.
        std::size_t filled = 0;
        ok = true;
        for (pugi::xml_node tile = data.child("tile"); tile; tile = tile.next_sibling("tile")) {
            // Tested before the write, so a surplus tile is refused instead of being stored past
            // the grid.
            if (filled == count) {
                error = "layer data is longer than the layer";
                ok = false;
                break;
            }
            // A tile without a gid is an empty cell, 0.
            tiles[filled++] = tile.attribute("gid").as_uint(0);
        }
        if (ok && filled != count) {
            error = "layer data is shorter than the layer";
            ok = false;
        }
    } else {
        error = "layer data uses the unknown encoding \"" + encoding + "\"";
    }
    if (!ok) return fail(what + ": " + error);

    ValueMap properties;
    if (!readProperties(node, properties, what, 0)) return false;
    // tiles and properties are handed over here and must not be used afterwards.
    TMXLayer* layer = TMXLayer::create(name, columns, rows, std::move(tiles), std::move(properties));
    if (!layer) return fail(what + " could not be built");
    layer->setVisible(node.attribute("visible").as_int(1) != 0);
    layer->setOpacity(node.attribute("opacity").as_float(1.f));
    _map._layers.pushBack(layer);
    return true;
}

bool TMXMapParser::parseObjectGroup(const pugi::xml_node& node)
{
    const std::string name = node.attribute("name").value();
    const std::string what = "object group \"" + name + "\"";
    ValueMap groupProperties;
    if (!readProperties(node, groupProperties, what, 0)) return false;

    ValueVector objects;
    for (pugi::xml_node object = node.child("object"); object; object = object.next_sibling("object")) {
        ValueMap values;
        values.emplace("name", Value(object.attribute("name").value()));
        // Newer editors call the type "class".
        pugi::xml_attribute type = object.attribute("type");
        // With neither attribute present the type is stored as "", so the key exists for every
        // object.
        if (!type) type = object.attribute("class");
        values.emplace("type", Value(type.value()));
        if (pugi::xml_attribute id = object.attribute("id")) values.emplace("id", Value(id.as_int()));
        pugi::xml_attribute gid = object.attribute("gid");
        // Bits outside the mask are dropped, leaving the plain tile id.
        if (gid) values.emplace("gid", Value(static_cast<int>(gid.as_uint() & TMX_TILE_GID_MASK)));

        pugi::xml_attribute x = object.attribute("x");
        pugi::xml_attribute y = object.attribute("y");
        pugi::xml_attribute width = object.attribute("width");
        pugi::xml_attribute height = object.attribute("height");
        // Sizes and places sized by these must be real numbers.
        for (const pugi::xml_attribute& number : {x, y, width, height, object.attribute("rotation")}) {
            // A number such as 1e39 is too large for a float and becomes infinite. Attributes that
            // are missing are not tested.
            if (number && !std::isfinite(number.as_float())) {
                return fail("an object of " + what + " has a " + number.name() + " that is not a finite number");
            }
        }
        if (x) values.emplace("x", Value(x.as_float() / _scale));
        if (width) values.emplace("width", Value(width.as_float() / _scale));
        if (height) values.emplace("height", Value(height.as_float() / _scale));
        if (y) {
            // The file counts y down from the top to the object's top edge (to
            // its bottom edge for tile objects); the game wants the bottom
            // edge counted up from the map's bottom.
            const float extent = (height && !gid) ? height.as_float() : 0.f;
            // On a map 320 pixels high, an object with y 64 and height 32 has its bottom edge at
            // 320 - 64 - 32 = 224, or 112 at scale 2. A tile object with the same y skips the
            // height: 256, or 128.
            values.emplace("y", Value((_pixelHeight - y.as_float() - extent) / _scale));
        }
        if (pugi::xml_attribute rotation = object.attribute("rotation")) {
            // An angle, so it is not divided by the scale.
            values.emplace("rotation", Value(rotation.as_float()));
        }
        if (pugi::xml_attribute visible = object.attribute("visible")) {
            values.emplace("visible", Value(visible.as_int(1) != 0));
        }

        ValueMap properties;
        if (!readProperties(object, properties, what, 0)) return false;
        // The object's own attributes win over a property of the same name.
        for (auto& [key, value] : properties) values.emplace(key, std::move(value));
        objects.emplace_back(std::move(values));
    }
    // y is negated because the file counts down and the game counts up. Missing offsets read as 0.
    const Vec2 offset(node.attribute("offsetx").as_float() / _scale, -node.attribute("offsety").as_float() / _scale);
    TMXObjectGroup* group = TMXObjectGroup::create(name, std::move(groupProperties), std::move(objects), offset);
    if (!group) return fail(what + " could not be built");
    _map._objectGroups.pushBack(group);
    return true;
}

// Adds the owner's properties to out, calling itself for class properties, whose members become a
// nested map. depth is 0 for a map, layer, group or object and grows by one per class.
bool TMXMapParser::readProperties(const pugi::xml_node& owner, ValueMap& out, const std::string& what, int depth)
{
    if (depth > MAX_PROPERTY_DEPTH) {
        return fail(what + " has class properties nested deeper than " + std::to_string(MAX_PROPERTY_DEPTH) +
                    " levels");
    }
    for (pugi::xml_node list = owner.child("properties"); list; list = list.next_sibling("properties")) {
        for (pugi::xml_node property = list.first_child(); property; property = property.next_sibling()) {
            if (!nameIs(property.name(), "property")) continue;
            const PropertyAttributes attributes(property);
            if (*attributes.name == '\0') continue;
            if (nameIs(attributes.type, "class")) {
                ValueMap members;
                if (!readProperties(property, members, what, depth + 1)) return false;
                // When a name is repeated, the last one in the file wins.
                out.insert_or_assign(attributes.name, Value(std::move(members)));
                continue;
            }
            int i = 0;
            float f = 0.f;
            bool b = false;
            bool converted = true;
            const auto kind = propertyKind(attributes.type, attributes.text, i, f, b, converted);
            if (!converted) warnProperty(what, attributes.name, attributes.type, attributes.text);
            switch (kind) {
            case TMXTiledMap::PropertyKind::INT: out.insert_or_assign(attributes.name, Value(i)); break;
            case TMXTiledMap::PropertyKind::FLOAT: out.insert_or_assign(attributes.name, Value(f)); break;
            case TMXTiledMap::PropertyKind::BOOL: out.insert_or_assign(attributes.name, Value(b)); break;
            case TMXTiledMap::PropertyKind::STRING:
            // propertyKind does not return VALUE, the kind readTileProperties gives to class
            // properties; it is listed so that the switch covers it.
            case TMXTiledMap::PropertyKind::VALUE:
                out.insert_or_assign(attributes.name, Value(attributes.text));
                break;
            }
        }
    }
    return true;
}

// Stores a tile's properties as flat records in _pendingProperties, and the tile itself as a range
// of them, instead of building a map for each tile.
bool TMXMapParser::readTileProperties(const pugi::xml_node& tile, uint32_t gid, const std::string& what)
{
    TMXTiledMap::PendingTile pending;
    pending.first = static_cast<uint32_t>(_map._pendingProperties.size());
    for (pugi::xml_node list = tile.child("properties"); list; list = list.next_sibling("properties")) {
        for (pugi::xml_node property = list.first_child(); property; property = property.next_sibling()) {
            if (!nameIs(property.name(), "property")) continue;
            const PropertyAttributes attributes(property);
            if (*attributes.name == '\0') continue;
            TMXTiledMap::PendingProperty record;
            if (nameIs(attributes.type, "class")) {
                ValueMap members;
                // Starts at depth 1 because the class property is itself one level, the same count
                // readProperties reaches for other owners. The members go into their own map, so
                // this tile's records stay next to one another.
                if (!readProperties(property, members, what, 1)) return false;
                record.kind = TMXTiledMap::PropertyKind::VALUE;
                // For a class, i is the index of its value in _pendingValues. It is taken before
                // the value is appended: with three stored, the new one is number 3.
                record.i = static_cast<int>(_map._pendingValues.size());
                _map._pendingValues.emplace_back(std::move(members));
            } else {
                bool converted = true;
                record.kind = propertyKind(attributes.type, attributes.text, record.i, record.f, record.b, converted);
                if (!converted) warnProperty(what, attributes.name, attributes.type, attributes.text);
                // The attribute pointers lead into the parsed document, and that of an external
                // tileset is gone once parseTileset returns, so the record refers to text kept by
                // _map.
                if (record.kind == TMXTiledMap::PropertyKind::STRING) record.text = _map.keepText(attributes.text);
            }
            record.name = _map.keepText(attributes.name);
            _map._pendingProperties.push_back(record);
        }
    }
    // One past the tile's last record: first 4 and last 6 mean records 4 and 5, and equal numbers
    // mean no properties.
    pending.last = static_cast<uint32_t>(_map._pendingProperties.size());
    // Kept even when empty, so that a later tile of the same id without
    // properties replaces an earlier one.
    _map._pendingTiles.emplace_back(gid, pending);
    return true;
}

void TMXMapParser::warnProperty(const std::string& what, const char* name, const char* type, const char* text)
{
    // Each bad property is counted, but the message is built only for the first. finishMap logs
    // the result, and clearMap resets the count so that a fallback to the plain parse does not
    // count the same properties twice.
    if (_warningCount++ > 0) return;
    _firstWarning = what + " property \"" + name + "\" is not a valid " + type + " (\"" + text + "\"), kept as text";
}

} // namespace stage
