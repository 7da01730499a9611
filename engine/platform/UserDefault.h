#pragma once
// The per-installation preference store: typed values by key, kept in
// "UserDefault.xml" (an XML property list) in the writable directory.
//
// Every set is written to disk at once, atomically. A file that cannot be
// read or parsed is logged, copied aside as "UserDefault.xml.corrupt" (or
// ".corrupt.N" when that name is taken) and the store starts from defaults;
// the bad file itself is only replaced by the next successful write.
// Safe to use from any thread.
#include <mutex>
#include <string>

#include "engine/core/Value.h"

namespace stage {

class UserDefault {
public:
    // The store of the current writable directory: when that directory has
    // changed since the last call, the store re-reads from the new place.
    static UserDefault* getInstance();
    // Drops the loaded values; the next getInstance() reads the file again.
    static void purgeSharedUserDefault();
    // Where the store lives for the current writable directory.
    static std::string getFilePath();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    bool isKeyPresent(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the values if a previous write failed; true when the file holds them.
    bool flush();

private:
    UserDefault() = default;
    void loadLocked(const std::string& path);
    void setLocked(const std::string& key, Value value);
    bool writeLocked();
    void keepCorruptCopy(const std::string& reason);

    std::mutex _mutex;
    std::string _path;
    ValueMap _values;
    bool _loaded = false;
    bool _dirty = false;
};

} // namespace stage
