/*
 * Maps string keys to raw pointers and holds one retain for each entry. Entries come in through
 * setObject, and both removal paths take them out of the map before releasing, so code run by a
 * release sees the table already updated.
 */
#include "engine/core/RefDictionary.h"

namespace stage {

RefDictionary* RefDictionary::create()
{
    auto* dictionary = new RefDictionary();
    dictionary->autorelease();
    return dictionary;
}

RefDictionary::~RefDictionary()
{
    removeAllObjects();
}

void RefDictionary::setObject(Ref* object, const std::string& key)
{
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    auto it = _objects.find(key);
    if (it == _objects.end()) {
        object->retain();
        _objects.emplace(key, object);
        return;
    }
    // The key already exists, so its pointer is replaced in place; the retain above covers new
    // keys only.
    assignRetained(it->second, object);
}

Ref* RefDictionary::objectForKey(const std::string& key) const
{
    auto it = _objects.find(key);
    return it == _objects.end() ? nullptr : it->second;
}

void RefDictionary::removeObjectForKey(const std::string& key)
{
    auto it = _objects.find(key);
    if (it == _objects.end()) return;
    Ref* object = it->second;
    _objects.erase(it);
    object->release();
}

void RefDictionary::removeAllObjects()
{
    std::map<std::string, Ref*> objects;
    // Entries that a release sets land in the emptied member and do not disturb the loop over the
    // local map.
    objects.swap(_objects);
    for (auto& entry : objects) entry.second->release();
}

std::vector<std::string> RefDictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(_objects.size());
    for (const auto& entry : _objects) keys.push_back(entry.first);
    return keys;
}

} // namespace stage
