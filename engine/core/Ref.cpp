/*
 * Counts owners and puts off destruction: the last release marks an object dead and queues it, and
 * the pool's clear() deletes it later.
 */
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace stage {

Ref::~Ref() = default;

void Ref::retain()
{
    assert(!_dead && "retain on a destroyed object");
    ++_referenceCount;
}

void Ref::release()
{
    assert(_referenceCount > 0 && "release of an object with no owner");
    // With asserts compiled out, a surplus release stops here rather than wrapping the unsigned
    // count.
    if (_referenceCount == 0) return;
    if (--_referenceCount == 0) {
        _dead = true;
        AutoreleasePool::getInstance()->deferDelete(this);
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    _objects.push_back(object);
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

void AutoreleasePool::deferDelete(Ref* object)
{
    _dead.push_back(object);
}

void AutoreleasePool::clear()
{
    // A destructor that calls clear() returns at once; the outer loop handles what it released.
    if (_clearing) return;
    _clearing = true;
    // Objects autoreleased while draining (by destructors) belong to the next frame.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
    // Destructors may queue more objects, so each batch is swapped out before it is walked.
    while (!_dead.empty()) {
        std::vector<Ref*> dead;
        dead.swap(_dead);
        for (Ref* object : dead) delete object;
    }
    _clearing = false;
}

} // namespace stage
