#pragma once
// A reference-counted array of objects that owns (retains) what it holds,
// for records and lists shared between objects.
#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class RefArray : public Ref {
public:
    using iterator = std::vector<Ref*>::const_iterator;

    static RefArray* create();
    ~RefArray() override;

    // Null objects are ignored.
    void addObject(Ref* object);
    // Index 0 puts the object at the front; an index past the end appends.
    void insertObject(Ref* object, size_t index);
    // Removes the first occurrence (by identity).
    void removeObject(Ref* object);
    void removeObjectAtIndex(size_t index);
    void removeLastObject();
    void removeAllObjects();

    size_t count() const { return _objects.size(); }
    // Null for an index out of range.
    Ref* getObjectAtIndex(size_t index) const;
    Ref* getLastObject() const;
    bool containsObject(const Ref* object) const;
    // -1 when the object is not in the array.
    long getIndexOfObject(const Ref* object) const;

    // Iterators stay valid only while the array is left unchanged.
    iterator begin() const { return _objects.begin(); }
    iterator end() const { return _objects.end(); }

private:
    RefArray() = default;
    std::vector<Ref*> _objects;
};

} // namespace stage
