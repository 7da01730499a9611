/*
 * Keeps preferences as an in-memory map that mirrors one property-list file in the writable
 * directory. getInstance loads the file on first use, after a purge, or when the writable
 * directory has changed; getters then read only the map, while a change rewrites the whole file at
 * once. A failed write sets a dirty flag, and later setters, deletions, flush, a purge or a reload
 * try again. The methods ending in Locked, and keepCorruptCopy, expect the caller to hold the
 * store's mutex, which is not recursive.
 */
#include "engine/platform/UserDefault.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/core/PlistParser.h"
#include "engine/platform/FileUtils.h"

namespace stage {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr int kMaxCorruptCopies = 100;

// Uses lstat, so a symbolic link counts as present even if its target is gone.
bool pathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool readFile(const std::string& path, std::string& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    char buffer[16 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart, so
    // a partial read is not reported as success.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Returns a reference to the pointer so that getInstance can fill it in. Use it only with
// sharedMutex held.
UserDefault*& sharedInstance()
{
    static UserDefault* instance = nullptr;
    return instance;
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::string UserDefault::getFilePath()
{
    // The writable path has no trailing slash, so the separator is added here.
    return FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
}

UserDefault* UserDefault::getInstance()
{
    std::string path = getFilePath();
    UserDefault* store;
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        // The object is never freed, so pointers handed out stay valid across
        // purges and directory changes.
        if (!sharedInstance()) sharedInstance() = new UserDefault();
        store = sharedInstance();
    }
    // The shared mutex is already released, so the file is read under the store's own lock only
    // and the two locks are never held together.
    std::lock_guard<std::mutex> lock(store->_mutex);
    // The path is compared on each call, so once the writable directory moves, the next
    // getInstance switches the same object over to the file there.
    if (!store->_loaded || store->_path != path) store->loadLocked(path);
    return store;
}

void UserDefault::purgeSharedUserDefault()
{
    UserDefault* store;
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        store = sharedInstance();
    }
    if (!store) return;
    std::lock_guard<std::mutex> lock(store->_mutex);
    // Unsaved values get a last write before the map is cleared. With _loaded false, the next
    // getInstance reads the file again.
    if (store->_dirty) store->writeLocked();
    store->_values.clear();
    store->_loaded = false;
    store->_dirty = false;
}

void UserDefault::loadLocked(const std::string& path)
{
    // Pending changes belong to the old file, so they must be written before _path and _values are
    // replaced.
    if (_loaded && _dirty) writeLocked();
    _path = path;
    _values.clear();
    // Set before the early returns below, so a missing or broken file counts as loaded and is not
    // read and logged again on each getInstance.
    _loaded = true;
    _dirty = false;
    // No file yet is the normal first start: the map stays empty, getters return their defaults,
    // and nothing is logged.
    if (!pathExists(path)) return;

    std::string text;
    if (!readFile(path, text)) {
        keepCorruptCopy(std::string("cannot be read: ") + std::strerror(errno));
        return;
    }
    if (text.empty()) {
        keepCorruptCopy("is empty");
        return;
    }
    // The parser logs what is wrong with the document itself.
    ValueMap values;
    // Parsed into a local map first, so a document that fails halfway leaves no stray values in
    // the store.
    if (!PlistParser::readValueMap(text, path, values)) {
        keepCorruptCopy("is not a valid preferences file");
        return;
    }
    _values = std::move(values);
}

void UserDefault::keepCorruptCopy(const std::string& reason)
{
    std::string content;
    bool readable = readFile(_path, content);
    // A file that stays broken across launches is copied aside once, not
    // once a launch: a copy with the same content is reused.
    std::string copyPath;
    bool copied = false;
    // Candidates are UserDefault.xml.corrupt, then .corrupt.1 up to .corrupt.99. The first free
    // name takes the copy, unless an earlier one already has the same content. An unreadable file,
    // a failed write, or a hundred copies that all differ leave copied false, and the second
    // message is logged.
    for (int i = 0; readable && i < kMaxCorruptCopies; ++i) {
        std::string candidate = _path + ".corrupt" + (i == 0 ? std::string() : "." + std::to_string(i));
        if (!pathExists(candidate)) {
            copyPath = candidate;
            copied = FileUtils::getInstance()->writeStringToFile(content, copyPath);
            break;
        }
        std::string existing;
        if (readFile(candidate, existing) && existing == content) {
            copyPath = candidate;
            copied = true;
            break;
        }
    }
    if (copied)
        STAGE_LOG_ERROR("preferences file %s %s; starting from defaults, its content is kept in %s", _path.c_str(),
                        reason.c_str(), copyPath.c_str());
    else
        STAGE_LOG_ERROR("preferences file %s %s; starting from defaults, the file is left as it is until the next "
                        "setting is saved",
                        _path.c_str(), reason.c_str());
}

bool UserDefault::writeLocked()
{
    // Saves the whole map, not just the changed key. The dirty flag follows the result, so it is
    // true exactly when the last attempt failed.
    if (FileUtils::getInstance()->writeStringToFile(PlistParser::writeValueMap(_values), _path)) {
        _dirty = false;
        return true;
    }
    STAGE_LOG_ERROR("cannot save preferences to %s; the values are kept in memory", _path.c_str());
    _dirty = true;
    return false;
}

void UserDefault::setLocked(const std::string& key, Value value)
{
    auto it = _values.find(key);
    // Storing an equal value costs no file write, unless an earlier save failed; then even an
    // unchanged value triggers another attempt.
    if (it != _values.end() && it->second == value && !_dirty) return;
    _values[key] = std::move(value);
    writeLocked();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    // The default applies only when the key is absent. A stored value of another type is converted
    // by Value, and the other getters follow the same pattern.
    return it == _values.end() ? defaultValue : it->second.asBool();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asInt();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asFloat();
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asDouble();
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asString();
}

bool UserDefault::isKeyPresent(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _values.count(key) != 0;
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The lock is taken here and held through the file write, so concurrent setters save one after
    // another and the file matches the latest map.
    setLocked(key, Value(value));
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, Value(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, Value(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, Value(value));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, Value(value));
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Removing an absent key writes nothing unless an earlier save is still pending.
    if (_values.erase(key) == 0 && !_dirty) return;
    writeLocked();
}

bool UserDefault::flush()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A purged store has no values of its own to save, so this counts as success and leaves the
    // file alone.
    if (!_loaded) return true;
    // Setters save at once, so there is work here only after a failed write; the result tells
    // whether the retry succeeded.
    return _dirty ? writeLocked() : true;
}

} // namespace stage
