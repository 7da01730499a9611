#pragma once
// Turns skeleton JSON text into SkeletonData: bones, slots, skins (as an
// object of skins or an array of named skins), region attachments matched to
// atlas regions, and bone and slot animation timelines.
#include <string>

namespace stage {

class Atlas;
class SkeletonData;

class SkeletonJsonReader {
public:
    SkeletonJsonReader(Atlas* atlas, float scale, const std::string& nameForLog);

    // Fills `data`; false with a log line naming the file and the key when the
    // text is malformed. Unknown or unsupported parts are skipped with a warning.
    bool read(const std::string& json, SkeletonData& data);

private:
    Atlas* _atlas;
    float _scale;
    std::string _name;
};

} // namespace stage
