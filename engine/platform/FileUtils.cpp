/*
 * Finds, reads and writes files through one shared object. A relative name to read is tried in
 * each search directory in order and a hit is cached; a relative name to write, rename or delete
 * goes under the writable directory instead. Contents are read by readWholeFile() once
 * resolveFile() has found the path, and written by the raw writeDataToFile(), which swaps a
 * finished temporary file into place. One mutex guards the root, the writable path, the search
 * list and the cache.
 */
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/PlistParser.h"

namespace stage {

namespace fs = std::filesystem;

namespace {

// Stops at one character so that the root directory survives: "/data//" becomes "/data", and "//"
// becomes "/".
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works on the text alone, without touching the disk or following links: "/app/res/../img/"
// becomes "/app/img". The duplicate checks on search paths rely on this to match different
// spellings of one directory.
std::string normalised(const fs::path& path)
{
    return withoutTrailingSlash(path.lexically_normal().string());
}

std::string workingDirectory()
{
    std::error_code error;
    fs::path cwd = fs::current_path(error);
    return error ? std::string(".") : normalised(cwd);
}

// Relative directories given by the host are taken from the working directory.
std::string absoluteDirectory(const std::string& dir)
{
    if (dir.empty()) return workingDirectory();
    fs::path path(dir);
    if (path.is_absolute()) return normalised(path);
    return normalised(fs::path(workingDirectory()) / path);
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool readWholeFile(const std::string& path, std::string& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out.append(buffer, n);
        // A short count means end of file or an error, and ferror() tells which. A file of exactly
        // 65536 bytes fills the buffer once, then ends on a second read of 0.
        if (n < sizeof buffer) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok;
}

// The property list `filename`, found at `path` (empty when it was not
// found), read and handed to `parse`; an empty result and a warning naming
// the file when it cannot be found or read.
template <typename Result>
Result readPropertyList(const std::string& filename, const std::string& path,
                        Result (*parse)(const std::string& text, const std::string& sourceName))
{
    if (path.empty()) {
        STAGE_LOG_WARN("property list not found: \"%s\"", filename.c_str());
        return Result();
    }
    std::string text;
    if (!readWholeFile(path, text)) {
        STAGE_LOG_WARN("cannot read property list \"%s\": %s", path.c_str(), std::strerror(errno));
        return Result();
    }
    return parse(text, path);
}

// write() may take fewer bytes than asked: if 4 of 10 are accepted, the loop goes on with 6 from
// data + 4. On false, errno holds the reason.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without progress the loop could spin forever, so a zero count is turned into an error.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable: without it a power cut can bring back the
// old directory entry even though the new file's data reached the disk.
void syncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Joined with the process id in temporary names, so that threads writing the same target at once
// do not share a temporary file.
std::atomic<unsigned> g_tempCounter{0};

} // namespace

FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils()
{
    reset();
}

void FileUtils::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _resourceRoot = workingDirectory();
    _writablePath = _resourceRoot;
    _searchPaths = {""};
    _fullPathCache.clear();
}

void FileUtils::setDefaultResourceRootPath(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _resourceRoot = absoluteDirectory(dir);
    _fullPathCache.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _resourceRoot;
}

// The caller must already hold _mutex. With root "/app", "res" gives "/app/res" and "/dl/" gives
// "/dl"; an empty entry gives the root itself.
std::string FileUtils::resolveEntryLocked(const std::string& entry) const
{
    if (entry.empty()) return _resourceRoot;
    fs::path path(entry);
    if (path.is_absolute()) return normalised(path);
    return normalised(fs::path(_resourceRoot) / path);
}

std::vector<std::string> FileUtils::resolvedSearchPathsLocked() const
{
    std::vector<std::string> resolved;
    resolved.reserve(_searchPaths.size());
    for (const std::string& entry : _searchPaths) resolved.push_back(resolveEntryLocked(entry));
    return resolved;
}

// Duplicates are judged by resolved directory, but the entry is stored as given, so a relative one
// follows a later change of root. With root "/app", adding "/app/res" takes out an earlier "res".
void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::string resolved = resolveEntryLocked(path);
    // A directory stands in the list once; adding it again moves it.
    _searchPaths.erase(std::remove_if(_searchPaths.begin(), _searchPaths.end(),
                                      [&](const std::string& entry) { return resolveEntryLocked(entry) == resolved; }),
                       _searchPaths.end());
    if (front)
        _searchPaths.insert(_searchPaths.begin(), path);
    else
        _searchPaths.push_back(path);
    _fullPathCache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    bool namesRoot = false;
    std::vector<std::string> seen;
    for (const std::string& entry : paths) {
        std::string resolved = resolveEntryLocked(entry);
        if (std::find(seen.begin(), seen.end(), resolved) != seen.end()) continue;
        seen.push_back(resolved);
        if (resolved == _resourceRoot) namesRoot = true;
        _searchPaths.push_back(entry);
    }
    if (!namesRoot) _searchPaths.insert(_searchPaths.begin(), "");
    // Downloaded files put in front must win over what was resolved before.
    _fullPathCache.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return resolvedSearchPathsLocked();
}

void FileUtils::purgeCachedEntries()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

// Gives an empty string when nothing is found and leaves logging to the callers. An absolute name
// skips both the search list and the cache. The mutex is locked here and is not recursive, so
// callers must not hold it.
std::string FileUtils::resolveFile(const std::string& filename) const
{
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : "";

    std::lock_guard<std::mutex> lock(_mutex);
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        // A file removed behind our back is looked up afresh.
        if (isRegularFile(cached->second)) return cached->second;
        _fullPathCache.erase(cached);
    }
    // The first directory that has the file wins, so list order is priority. Only hits are cached;
    // a name that failed is searched again next time and is found once the file appears.
    for (const std::string& dir : resolvedSearchPathsLocked()) {
        std::string candidate = normalised(fs::path(dir) / filename);
        if (isRegularFile(candidate)) {
            _fullPathCache[filename] = candidate;
            return candidate;
        }
    }
    return "";
}

std::string FileUtils::resolveDirectory(const std::string& dir) const
{
    if (dir.empty()) return "";
    if (isAbsolutePath(dir)) return isDirectory(dir) ? withoutTrailingSlash(dir) : "";
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& base : resolvedSearchPathsLocked()) {
        std::string candidate = normalised(fs::path(base) / dir);
        if (isDirectory(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    std::string path = resolveFile(filename);
    if (path.empty()) STAGE_LOG_WARN("file not found: \"%s\"", filename.c_str());
    return path;
}

bool FileUtils::isFileExist(const std::string& path) const
{
    return !resolveFile(path).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    return !resolveDirectory(path).empty();
}

// A missing file, a failed read and a file of no length all give an empty string; getFileSize()
// tells a missing file (-1) from an empty one (0).
std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::string path = resolveFile(filename);
    if (path.empty()) {
        STAGE_LOG_WARN("file not found: \"%s\"", filename.c_str());
        return "";
    }
    std::string text;
    if (!readWholeFile(path, text)) {
        STAGE_LOG_WARN("cannot read file \"%s\": %s", path.c_str(), std::strerror(errno));
        return "";
    }
    return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const
{
    std::string text = getStringFromFile(filename);
    return std::vector<uint8_t>(text.begin(), text.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const
{
    return readPropertyList(filename, resolveFile(filename), &PlistParser::parseValueMap);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const
{
    return readPropertyList(filename, resolveFile(filename), &PlistParser::parseValueVector);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path)
{
    return writeStringToFile(PlistParser::writeValueMap(map), path);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& path)
{
    return writeStringToFile(PlistParser::writeValueVector(vector), path);
}

std::string FileUtils::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _writablePath;
}

// A relative directory is taken from the working directory, not from the resource root. The disk
// work comes before the lock, so lookups on other threads do not wait for it.
void FileUtils::setWritablePath(const std::string& dir)
{
    std::string path = absoluteDirectory(dir);
    std::error_code error;
    fs::create_directories(path, error);
    if (!isDirectory(path)) STAGE_LOG_ERROR("cannot create the writable directory \"%s\"", path.c_str());
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = path;
}

// An absolute path is used unchanged. getWritablePath() takes the mutex, so this must be called
// without holding it.
std::string FileUtils::writableTarget(const std::string& path) const
{
    if (isAbsolutePath(path)) return path;
    return joinPath(getWritablePath(), path);
}

bool FileUtils::createDirectory(const std::string& path)
{
    if (path.empty()) return false;
    std::string target = writableTarget(path);
    std::error_code error;
    fs::create_directories(target, error);
    // Success is judged by what is on disk, so a directory that already existed counts.
    if (!isDirectory(target)) {
        STAGE_LOG_WARN("cannot create directory \"%s\": %s", target.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path)
{
    if (path.empty()) return false;
    std::string target = writableTarget(path);
    if (isDirectory(target)) {
        STAGE_LOG_WARN("not removing \"%s\": it is a directory", target.c_str());
        return false;
    }
    bool removed = ::unlink(target.c_str()) == 0;
    purgeCachedEntries();
    return removed;
}

bool FileUtils::removeDirectory(const std::string& path)
{
    if (path.empty()) return false;
    std::string target = writableTarget(path);
    if (!isDirectory(target)) return false;
    std::error_code error;
    fs::remove_all(target, error);
    // Done even on failure, as remove_all() may have deleted part of the tree before it stopped.
    purgeCachedEntries();
    if (error) {
        STAGE_LOG_WARN("cannot remove directory \"%s\": %s", target.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath)
{
    if (oldPath.empty() || newPath.empty()) return false;
    std::string from = writableTarget(oldPath);
    std::string to = writableTarget(newPath);
    bool ok = ::rename(from.c_str(), to.c_str()) == 0;
    if (!ok) STAGE_LOG_WARN("cannot rename \"%s\" to \"%s\": %s", from.c_str(), to.c_str(), std::strerror(errno));
    purgeCachedEntries();
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path)
{
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path)
{
    return writeDataToFile(data.data(), data.size(), path);
}

// Writes a temporary file beside the target, syncs it, then renames it over the target. Readers
// see either the old contents or the new, and a write that fails part-way leaves the old file as
// it was. The parent directory must already exist.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path)
{
    if (path.empty()) {
        STAGE_LOG_WARN("cannot write a file with an empty name");
        return false;
    }
    std::string target = writableTarget(path);
    std::string dir = fs::path(target).parent_path().string();
    if (dir.empty()) dir = ".";
    if (isDirectory(target)) {
        STAGE_LOG_WARN("cannot write \"%s\": it is a directory", target.c_str());
        return false;
    }

    // It stands in the target's own directory because rename() cannot cross file systems. For
    // "/save/a.plist" in process 42 the first name is "/save/a.plist.tmp-42-0"; O_EXCL refuses a
    // name already taken.
    std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        STAGE_LOG_WARN("cannot write \"%s\": %s", target.c_str(), std::strerror(errno));
        return false;
    }
    // The data has to reach the disk before the rename, or a power cut could leave the target's
    // name on an incomplete file.
    bool ok = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    // close() can report a late write error, so its failure also prevents the rename. Testing `ok`
    // keeps the first reason, saved because later calls may overwrite errno.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        STAGE_LOG_WARN("cannot write \"%s\": %s", target.c_str(), std::strerror(savedErrno));
        return false;
    }
    syncDirectory(dir);
    // The new file may stand in a search directory ahead of the one a cached path points to, and
    // that older path would still pass the check in resolveFile().
    purgeCachedEntries();
    return true;
}

long long FileUtils::getFileSize(const std::string& path) const
{
    std::string full = resolveFile(path);
    if (full.empty()) return -1;
    struct stat info;
    if (::stat(full.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const
{
    std::vector<std::string> entries;
    std::string full = resolveDirectory(dir);
    if (full.empty()) {
        STAGE_LOG_WARN("directory not found: \"%s\"", dir.c_str());
        return entries;
    }
    std::error_code error;
    // The error_code forms keep a failing directory from throwing; entries listed before the error
    // are still returned. Subdirectories are listed but not entered.
    for (fs::directory_iterator it(full, error), end; !error && it != end; it.increment(error))
        entries.push_back(joinPath(full, it->path().filename().string()));
    // Directory iteration has no specified order, so sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace stage
