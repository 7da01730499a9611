#pragma once
// A reference-counted dictionary from string keys to objects it retains, for
// request and answer tables passed between the game and the host.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class RefDictionary : public Ref {
public:
    static RefDictionary* create();
    ~RefDictionary() override;

    // Retains the new object and releases the one it replaces; setting the
    // same object again changes nothing; a null object removes the key.
    void setObject(Ref* object, const std::string& key);
    // Null for a missing key.
    Ref* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    // Sorted by key.
    std::vector<std::string> allKeys() const;
    size_t count() const { return _objects.size(); }

private:
    RefDictionary() = default;
    std::map<std::string, Ref*> _objects;
};

} // namespace stage
