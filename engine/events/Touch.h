#pragma once
// One finger on the screen, from the moment it lands until it lifts: the same
// object is handed to every listener for the whole gesture, so listeners may
// store it and compare by identity. Locations are design points, origin
// bottom left.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace stage {

class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previousLocation; }
    Vec2 getStartLocation() const { return _startLocation; }
    // Movement since the previous location.
    Vec2 getDelta() const { return _location - _previousLocation; }

    // Starts a gesture: every location is `location`.
    void start(int id, const Vec2& location);
    // The finger moved: the current location becomes the previous one.
    void moveTo(const Vec2& location);

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previousLocation;
    Vec2 _startLocation;
};

} // namespace stage
