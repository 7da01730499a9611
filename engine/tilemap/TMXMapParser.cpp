#include "engine/tilemap/TMXMapParser.h"

#include <zlib.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace stage {

namespace {

// Larger grids are refused rather than allocated: no level comes near it, and
// a corrupt size must not take the machine's memory.
constexpr std::size_t MAX_LAYER_TILES = std::size_t(1) << 26;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A positive integer attribute, or 0 when it is missing or not a number.
int positiveAttribute(const pugi::xml_node& node, const char* name)
{
    const char* text = node.attribute(name).value();
    int value = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
    if (ec != std::errc() || end == text || *end != '\0' || value <= 0) return 0;
    return value;
}

int intAttribute(const pugi::xml_node& node, const char* name, int fallback)
{
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.as_int(fallback) : fallback;
}

std::string directoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Value typedValue(const char* type, const char* text, bool& converted)
{
    converted = true;
    const std::size_t length = std::strlen(text);
    if (std::strcmp(type, "int") == 0 || std::strcmp(type, "object") == 0) {
        int value = 0;
        auto [end, ec] = std::from_chars(text, text + length, value);
        if (ec == std::errc() && end == text + length && length > 0) return Value(value);
    } else if (std::strcmp(type, "float") == 0) {
        float value = 0.f;
        auto [end, ec] = std::from_chars(text, text + length, value);
        if (ec == std::errc() && end == text + length && length > 0) return Value(value);
    } else if (std::strcmp(type, "bool") == 0) {
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) return Value(true);
        if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) return Value(false);
    } else {
        // Untyped, string, color and file properties stay text.
        return Value(text);
    }
    converted = false;
    return Value(text);
}

// Base64 alphabet to six-bit values; 64 marks whitespace, 65 anything else.
struct Base64Table {
    uint8_t code[256];
    constexpr Base64Table() : code()
    {
        for (int i = 0; i < 256; ++i) code[i] = 65;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) code[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
        code[static_cast<unsigned char>(' ')] = 64;
        code[static_cast<unsigned char>('\n')] = 64;
        code[static_cast<unsigned char>('\r')] = 64;
        code[static_cast<unsigned char>('\t')] = 64;
    }
};
constexpr Base64Table BASE64;

// Stored ids are little-endian 32-bit words.
void fixByteOrder(std::vector<uint32_t>& tiles)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (uint32_t& v : tiles) v = __builtin_bswap32(v);
    }
}

} // namespace

bool TMXMapParser::decodeCsv(const char* text, std::size_t length, std::size_t count, std::vector<uint32_t>& out,
                             std::string& error)
{
    out.resize(count);
    uint32_t* slot = out.data();
    std::size_t filled = 0;
    const char* p = text;
    const char* end = text + length;
    while (true) {
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        if (static_cast<unsigned>(*p - '0') > 9) {
            error = "layer data holds a value that is not a tile id";
            return false;
        }
        uint64_t value = 0;
        const char* start = p;
        while (p < end && static_cast<unsigned>(*p - '0') <= 9) {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            ++p;
            if (p - start > 10) break;
        }
        if (value > 0xFFFFFFFFull) {
            error = "layer data holds a tile id out of range";
            return false;
        }
        if (filled == count) {
            error = "layer data is longer than the layer";
            return false;
        }
        slot[filled++] = static_cast<uint32_t>(value);
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        if (*p != ',') {
            error = "layer data holds a value that is not a tile id";
            return false;
        }
        ++p;
    }
    if (filled != count) {
        error = "layer data is shorter than the layer";
        return false;
    }
    return true;
}

bool TMXMapParser::decodeBase64(const char* text, std::size_t length, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    out.reserve(length / 4 * 3 + 3);
    uint32_t group = 0;
    int have = 0;
    std::size_t i = 0;
    for (; i < length; ++i) {
        const uint8_t code = BASE64.code[static_cast<unsigned char>(text[i])];
        if (code < 64) {
            group = (group << 6) | code;
            if (++have == 4) {
                out.push_back(static_cast<uint8_t>(group >> 16));
                out.push_back(static_cast<uint8_t>(group >> 8));
                out.push_back(static_cast<uint8_t>(group));
                group = 0;
                have = 0;
            }
        } else if (code == 64) {
            continue;
        } else if (text[i] == '=') {
            break;
        } else {
            error = "layer data is not valid base64";
            return false;
        }
    }
    // Padding: "xx==" ends with one byte, "xxx=" with two; anything after the
    // padding but whitespace and '=' is corrupt.
    int padding = 0;
    for (; i < length; ++i) {
        if (text[i] == '=') {
            ++padding;
        } else if (!isSpace(text[i])) {
            error = "layer data is not valid base64";
            return false;
        }
    }
    if (have == 1 || padding > 2 || (padding > 0 && have + padding != 4)) {
        error = "layer data is not valid base64";
        return false;
    }
    if (have == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (have == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return true;
}

bool TMXMapParser::decodeBase64Tiles(const char* text, std::size_t length, const std::string& compression,
                                     std::size_t count, std::vector<uint32_t>& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!decodeBase64(text, length, bytes, error)) return false;
    const std::size_t expected = count * 4;
    out.resize(count);
    if (compression.empty()) {
        if (bytes.size() < expected) {
            error = "layer data is shorter than the layer";
            return false;
        }
        if (bytes.size() > expected) {
            error = "layer data is longer than the layer";
            return false;
        }
        std::memcpy(out.data(), bytes.data(), expected);
        fixByteOrder(out);
        return true;
    }
    if (compression != "zlib" && compression != "gzip") {
        error = "layer data uses the unsupported compression \"" + compression + "\"";
        return false;
    }
    z_stream stream{};
    // 15 is the largest window; 16 more asks for the gzip wrapper instead.
    if (inflateInit2(&stream, compression == "gzip" ? 15 + 16 : 15) != Z_OK) {
        error = "cannot start the decompressor";
        return false;
    }
    stream.next_in = bytes.data();
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(expected);
    int status = inflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END && stream.avail_out == 0 && (status == Z_OK || status == Z_BUF_ERROR)) {
        // The grid is full; the stream may still have its trailer, or more data.
        Bytef spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0) {
            inflateEnd(&stream);
            error = "layer data is longer than the layer";
            return false;
        }
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        error = "layer data has bad " + compression + " compression";
        return false;
    }
    if (produced < expected) {
        error = "layer data is shorter than the layer";
        return false;
    }
    fixByteOrder(out);
    return true;
}

bool TMXMapParser::fail(std::string reason)
{
    _error = std::move(reason);
    return false;
}

bool TMXMapParser::parseFile(const std::string& fullPath)
{
    _fullPath = fullPath;
    _directory = directoryOf(fullPath);
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (bytes.empty()) return fail("the file is empty or unreadable");

    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return fail(std::string("malformed XML (") + result.description() + " at byte " +
                    std::to_string(result.offset) + ")");
    }
    pugi::xml_node mapNode = document.child("map");
    if (!mapNode) return fail("no <map> element");
    return parseMapNode(mapNode);
}

bool TMXMapParser::parseMapNode(const pugi::xml_node& mapNode)
{
    const char* orientation = mapNode.attribute("orientation").value();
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
    _map._mapSize = Size(static_cast<float>(columns), static_cast<float>(rows));
    _map._tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    _pixelHeight = static_cast<float>(rows) * static_cast<float>(tileHeight);
    _scale = Director::getInstance()->getContentScaleFactor();
    if (!(_scale > 0.f)) _scale = 1.f;
    if (!readProperties(mapNode, _map._properties, "map")) return false;
    return parseChildren(mapNode);
}

bool TMXMapParser::parseChildren(const pugi::xml_node& parent)
{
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
            ok = parseChildren(child);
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
    if (path.front() != '/') path = _directory.empty() ? path : _directory + "/" + path;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return fail(std::string("the tileset \"") + source + "\" is missing");
    std::vector<uint8_t> bytes = files->getDataFromFile(path);
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return fail(std::string("the tileset \"") + source + "\" is malformed XML (" + result.description() + ")");
    }
    pugi::xml_node tileset = document.child("tileset");
    if (!tileset) return fail(std::string("the tileset \"") + source + "\" has no <tileset> element");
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
    info.tileCount = node.attribute("tilecount").as_uint(0);
    info.columns = node.attribute("columns").as_uint(0);
    info.imageSource = node.child("image").attribute("source").value();

    const std::string what = "tileset \"" + info.name + "\"";
    for (pugi::xml_node tile = node.child("tile"); tile; tile = tile.next_sibling("tile")) {
        pugi::xml_attribute id = tile.attribute("id");
        if (!id) return fail("a tile of " + what + " has no id");
        ValueMap properties;
        if (!readProperties(tile, properties, what)) return false;
        if (properties.empty()) continue;
        _map._tileProperties[firstGid + id.as_uint()] = Value(std::move(properties));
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
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (count > MAX_LAYER_TILES) return fail(what + " is too large");

    pugi::xml_node data = node.child("data");
    if (!data) return fail(what + " has no data");
    if (data.child("chunk")) return fail(what + " is stored in chunks (an infinite map)");
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();

    std::vector<uint32_t> tiles;
    std::string error;
    bool ok = false;
    if (encoding == "csv") {
        if (!compression.empty()) {
            error = "layer data in CSV cannot be compressed";
        } else {
            const char* text = data.child_value();
            ok = decodeCsv(text, std::strlen(text), count, tiles, error);
        }
    } else if (encoding == "base64") {
        const char* text = data.child_value();
        ok = decodeBase64Tiles(text, std::strlen(text), compression, count, tiles, error);
    } else if (encoding.empty()) {
        // Plain XML: one <tile gid="..."/> per cell.
        tiles.reserve(count);
        ok = true;
        for (pugi::xml_node tile = data.child("tile"); tile; tile = tile.next_sibling("tile")) {
            if (tiles.size() == count) {
                error = "layer data is longer than the layer";
                ok = false;
                break;
            }
            tiles.push_back(tile.attribute("gid").as_uint(0));
        }
        if (ok && tiles.size() != count) {
            error = "layer data is shorter than the layer";
            ok = false;
        }
    } else {
        error = "layer data uses the unknown encoding \"" + encoding + "\"";
    }
    if (!ok) return fail(what + ": " + error);

    ValueMap properties;
    if (!readProperties(node, properties, what)) return false;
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
    if (!readProperties(node, groupProperties, what)) return false;

    ValueVector objects;
    for (pugi::xml_node object = node.child("object"); object; object = object.next_sibling("object")) {
        ValueMap values;
        values.emplace("name", Value(object.attribute("name").value()));
        // Newer editors call the type "class".
        pugi::xml_attribute type = object.attribute("type");
        if (!type) type = object.attribute("class");
        values.emplace("type", Value(type.value()));
        if (pugi::xml_attribute id = object.attribute("id")) values.emplace("id", Value(id.as_int()));
        pugi::xml_attribute gid = object.attribute("gid");
        if (gid) values.emplace("gid", Value(static_cast<int>(gid.as_uint() & TMX_TILE_GID_MASK)));

        pugi::xml_attribute x = object.attribute("x");
        pugi::xml_attribute y = object.attribute("y");
        pugi::xml_attribute width = object.attribute("width");
        pugi::xml_attribute height = object.attribute("height");
        if (x) values.emplace("x", Value(x.as_float() / _scale));
        if (width) values.emplace("width", Value(width.as_float() / _scale));
        if (height) values.emplace("height", Value(height.as_float() / _scale));
        if (y) {
            // The file counts y down from the top to the object's top edge (to
            // its bottom edge for tile objects); the game wants the bottom
            // edge counted up from the map's bottom.
            const float extent = (height && !gid) ? height.as_float() : 0.f;
            values.emplace("y", Value((_pixelHeight - y.as_float() - extent) / _scale));
        }
        if (pugi::xml_attribute rotation = object.attribute("rotation")) {
            values.emplace("rotation", Value(rotation.as_float()));
        }
        if (pugi::xml_attribute visible = object.attribute("visible")) {
            values.emplace("visible", Value(visible.as_int(1) != 0));
        }

        ValueMap properties;
        if (!readProperties(object, properties, what)) return false;
        // The object's own attributes win over a property of the same name.
        for (auto& [key, value] : properties) values.emplace(key, std::move(value));
        objects.emplace_back(std::move(values));
    }
    const Vec2 offset(node.attribute("offsetx").as_float() / _scale, -node.attribute("offsety").as_float() / _scale);
    TMXObjectGroup* group = TMXObjectGroup::create(name, std::move(groupProperties), std::move(objects), offset);
    if (!group) return fail(what + " could not be built");
    _map._objectGroups.pushBack(group);
    return true;
}

bool TMXMapParser::readProperties(const pugi::xml_node& owner, ValueMap& out, const std::string& what)
{
    for (pugi::xml_node list = owner.child("properties"); list; list = list.next_sibling("properties")) {
        for (pugi::xml_node property = list.child("property"); property;
             property = property.next_sibling("property")) {
            const char* name = property.attribute("name").value();
            if (*name == '\0') continue;
            const char* type = property.attribute("type").value();
            if (std::strcmp(type, "class") == 0) {
                ValueMap members;
                if (!readProperties(property, members, what)) return false;
                out[name] = Value(std::move(members));
                continue;
            }
            // Multi-line text is kept as the element's content.
            pugi::xml_attribute valueAttribute = property.attribute("value");
            const char* text = valueAttribute ? valueAttribute.value() : property.child_value();
            bool converted = true;
            Value value = typedValue(type, text, converted);
            if (!converted) {
                STAGE_LOG_WARN("tile map \"%s\": %s property \"%s\" is not a valid %s (\"%s\"), kept as text",
                               _fullPath.c_str(), what.c_str(), name, type, text);
            }
            out[name] = std::move(value);
        }
    }
    return true;
}

} // namespace stage
