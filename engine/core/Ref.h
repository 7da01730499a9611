#pragma once
// Reference-counted base of every engine and game object, and the per-frame
// autorelease pool that drops the references nobody claimed.
#include <cstddef>
#include <vector>

namespace stage {

class Ref {
public:
    // Adds one owner.
    void retain();
    // Drops one owner; at zero the object is destroyed at the next pool drain
    // (never inside the call), so raw pointers held for the rest of the frame
    // stay valid and a node removed twice in one frame is harmless.
    void release();
    // Hands the creator's reference to the pool, which releases it at the end
    // of the frame.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    friend class AutoreleasePool;
    unsigned _referenceCount = 1;
    bool _dead = false;
};

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    bool contains(const Ref* object) const;
    std::size_t getObjectCount() const { return _objects.size(); }
    std::size_t getPendingDeleteCount() const { return _dead.size(); }
    // Releases every pooled reference once, then destroys every object whose
    // count reached zero (looping while destructors release more).
    void clear();

private:
    friend class Ref;
    void deferDelete(Ref* object);
    std::vector<Ref*> _objects;
    std::vector<Ref*> _dead;
    bool _clearing = false;
};

// Shared helper of the static create() factories: construct, init, autorelease;
// a failed init deletes the object and yields null.
template <class T, class... Args>
T* createAutoreleased(bool (T::*init)(Args...), Args... args)
{
    T* object = new T();
    if (object && (object->*init)(args...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Retains the new value and releases the old; setting the same object again is a no-op.
template <class T>
inline void assignRetained(T*& slot, T* value)
{
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

} // namespace stage

#define STAGE_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define STAGE_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)
#define STAGE_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)

// Declares `static T* create()` for a class with a `bool init()`.
#define STAGE_CREATE_FUNC(T)                                    \
    static T* create()                                          \
    {                                                           \
        T* object = new T();                                    \
        if (object->init()) { object->autorelease(); return object; } \
        delete object;                                          \
        return nullptr;                                         \
    }
