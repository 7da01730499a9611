#pragma once
// Texts of hostile tile maps, built in the test that needs them (never files
// of megabytes committed): a map of given size around a body, a Terrain layer
// of CSV data, a tileset of 128-pixel tiles, pieces repeated to any depth.
#include <cstddef>
#include <string>

namespace hostile_tmx {

inline std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// CSV data of `cells` empty cells.
inline std::string csv(std::size_t cells)
{
    std::string text = repeat("0,", cells);
    text.pop_back();
    return text;
}

// A map of `columns` x `rows` with `body` after its map-level properties.
inline std::string mapText(const std::string& columns, const std::string& rows, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"" +
           columns + "\" height=\"" + rows + "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n" + body +
           "</map>\n";
}

inline std::string layer(const std::string& columns, const std::string& rows, const std::string& data)
{
    return " <layer name=\"Terrain\" width=\"" + columns + "\" height=\"" + rows + "\"><data encoding=\"csv\">" +
           data + "</data></layer>\n";
}

inline std::string tileset(const std::string& attributes, const std::string& image, const std::string& tiles = "")
{
    return " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"128\" tileheight=\"128\" " + attributes + ">" + image +
           tiles + "</tileset>\n";
}

} // namespace hostile_tmx
