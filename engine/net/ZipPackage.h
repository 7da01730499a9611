#pragma once
// Unpacks a downloaded zip package, refusing it whole when any entry would
// land outside the target directory (absolute names, "..", links, devices)
// or does not unpack intact.
#include <string>
#include <vector>

namespace stage {

class ZipPackage {
public:
    // Unpacks every entry of the zip at `zipPath` under `directory`, which
    // must exist. On refusal returns false with the reason; what was written
    // so far stays for the caller to remove.
    static bool unpack(const std::string& zipPath, const std::string& directory, std::string& error);

    // The entry name as a clean relative path ("a/./b//c" gives "a/b/c";
    // a directory entry keeps no trailing slash), or "" when the name is
    // absolute, climbs with "..", or is empty.
    static std::string safeRelativePath(const std::string& entryName);
};

} // namespace stage
