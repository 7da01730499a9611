#pragma once
// Finds and reads the packaged assets through an ordered list of search
// paths, and reads and writes the files of the writable (data) directory.
//
// Search order: lookups try exactly the entries of the search path list, in
// order. An empty entry "" names the resource root; other relative entries
// resolve against the resource root; absolute entries are used as they are.
// The list starts as {""}; addSearchPath appends (or prepends) to it; a list
// given to setSearchPaths that names the root neither as "" nor as its
// absolute path gets the root put in front of it; an entry naming a directory
// already in the list is dropped. getSearchPaths returns the
// entries resolved to absolute paths, so the usual "get, insert the writable
// directory at the front, set" keeps the root where it was.
//
// Paths returned by this class never end in a slash; the writable path is
// joined as "<writable>/<name>". Relative paths given to the writing
// operations resolve against the writable directory.
//
// Every call is safe from any thread (downloads run on worker threads).
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"

namespace stage {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Back to the start-up state: root and writable path are the working
    // directory, the search list is {""}, the cache is empty.
    void reset();

    void setDefaultResourceRootPath(const std::string& dir);
    std::string getDefaultResourceRootPath() const;

    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    // Forgets every resolved name; changing the search list does this too, as
    // does every write, rename or removal made through this class.
    void purgeCachedEntries();

    // The absolute path of an existing regular file, or "" (with one log line
    // naming the file). Absolute names are checked as they are.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const;
    // Both take an absolute path or a name looked up through the search paths.
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;

    // Whole-file reads through the search paths. A missing or unreadable file
    // gives an empty result and one log line naming it.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    // Property lists; a missing or malformed file gives an empty container.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path);
    bool writeValueVectorToFile(const ValueVector& vector, const std::string& path);

    std::string getWritablePath() const;
    // Sets (and creates, if needed) the writable directory.
    void setWritablePath(const std::string& dir);

    // Creates the directory and its missing parents; true if it exists after.
    bool createDirectory(const std::string& path);
    // Removes a file (not a directory); false when nothing was removed.
    bool removeFile(const std::string& path);
    // Removes a directory and everything below it.
    bool removeDirectory(const std::string& path);
    // Moves a file, replacing any file already at `newPath`.
    bool renameFile(const std::string& oldPath, const std::string& newPath);

    // Writes go to a temporary file beside the target, are flushed to disk,
    // then renamed over the target: a reader sees the old content or the new,
    // never a part, and a failed write leaves the old file untouched.
    bool writeStringToFile(const std::string& data, const std::string& path);
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    bool writeDataToFile(const void* data, size_t size, const std::string& path);

    // Size in bytes, or -1 for a missing file.
    long long getFileSize(const std::string& path) const;
    // Absolute paths of the entries of a directory (absolute or through the
    // search paths), sorted by name; empty when it does not exist.
    std::vector<std::string> listFiles(const std::string& dir) const;

private:
    FileUtils();
    std::string resolveFile(const std::string& filename) const;
    std::string resolveDirectory(const std::string& dir) const;
    std::vector<std::string> resolvedSearchPathsLocked() const;
    std::string resolveEntryLocked(const std::string& entry) const;
    std::string writableTarget(const std::string& path) const;

    mutable std::mutex _mutex;
    std::string _resourceRoot;
    std::string _writablePath;
    std::vector<std::string> _searchPaths;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
};

} // namespace stage
