#pragma once
// The stand-in players' pictures: a server without Facebook draws each
// player a picture of its own, the same one for the same id every time, so
// the game has real pictures to download and cache while nothing leaves the
// machine.
#include <string>

namespace pocko::server {

// Picture sides the server draws; asked-for sizes are kept within them.
constexpr int MIN_PICTURE_SIDE = 1;
constexpr int MAX_PICTURE_SIDE = 1024;

// A JPEG of width x height pixels for the id (sides clamped to the bounds
// above): a disc in a colour of the id's own on a background of another.
// Empty when the encoder fails.
std::string makePicture(const std::string& id, int width, int height);

} // namespace pocko::server
