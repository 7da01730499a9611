/*
 * Stores raw pointers in a vector where every slot stands for one retain, taken on insertion and
 * given back by one release on removal. An object added twice is thus retained twice and needs two
 * removals. Lookups compare addresses and return the pointer without retaining it for the caller.
 */
#include "engine/core/RefArray.h"

#include <algorithm>

namespace stage {

RefArray* RefArray::create()
{
    auto* array = new RefArray();
    array->autorelease();
    return array;
}

RefArray::~RefArray()
{
    removeAllObjects();
}

void RefArray::addObject(Ref* object)
{
    if (!object) return;
    object->retain();
    _objects.push_back(object);
}

void RefArray::insertObject(Ref* object, size_t index)
{
    if (!object) return;
    object->retain();
    // Clamping keeps the iterator within the vector: with 3 objects, index 10 becomes 3, which is
    // end(), so the object is appended.
    _objects.insert(_objects.begin() + static_cast<long>(std::min(index, _objects.size())), object);
}

void RefArray::removeObject(Ref* object)
{
    auto it = std::find(_objects.begin(), _objects.end(), object);
    if (it == _objects.end()) return;
    _objects.erase(it);
    object->release();
}

void RefArray::removeObjectAtIndex(size_t index)
{
    if (index >= _objects.size()) return;
    // The pointer is saved because erase drops the slot, and release comes last so that code it
    // triggers finds the array already updated.
    Ref* object = _objects[index];
    _objects.erase(_objects.begin() + static_cast<long>(index));
    object->release();
}

void RefArray::removeLastObject()
{
    if (!_objects.empty()) removeObjectAtIndex(_objects.size() - 1);
}

void RefArray::removeAllObjects()
{
    // Detach first: a release may run code that looks at this array.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
}

Ref* RefArray::getObjectAtIndex(size_t index) const
{
    return index < _objects.size() ? _objects[index] : nullptr;
}

Ref* RefArray::getLastObject() const
{
    return _objects.empty() ? nullptr : _objects.back();
}

bool RefArray::containsObject(const Ref* object) const
{
    return getIndexOfObject(object) >= 0;
}

long RefArray::getIndexOfObject(const Ref* object) const
{
    auto it = std::find(_objects.begin(), _objects.end(), object);
    return it == _objects.end() ? -1 : static_cast<long>(it - _objects.begin());
}

} // namespace stage
