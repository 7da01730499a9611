/*
 * start makes getDelta zero; moveTo saves the old location before overwriting it, so getDelta
 * spans one move.
 */
#include "engine/events/Touch.h"

namespace stage {

void Touch::start(int id, const Vec2& location)
{
    _id = id;
    _location = location;
    _previousLocation = location;
    _startLocation = location;
}

void Touch::moveTo(const Vec2& location)
{
    _previousLocation = _location;
    _location = location;
}

} // namespace stage
