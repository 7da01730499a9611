#pragma once
// A named group of map objects (the water areas, for one). Each object is a
// ValueMap: its "name" and "type", the geometry attributes the file gives
// ("x", "y", "width", "height" as floats, in points with the origin at the
// map's bottom left) and its own properties. Geometry the file leaves out is
// absent, never zero.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace stage {

class TMXObjectGroup : public Ref {
public:
    static TMXObjectGroup* create(const std::string& name, ValueMap properties, ValueVector objects,
                                  const Vec2& offset);

    const std::string& getGroupName() const { return _name; }
    const ValueVector& getObjects() const { return _objects; }
    // The first object with that "name", or an empty map.
    ValueMap getObject(const std::string& objectName) const;
    const ValueMap& getProperties() const { return _properties; }
    // Value::Null when the group has no such property.
    const Value& getProperty(const std::string& name) const;
    // The group's drawing offset, in points (y up).
    const Vec2& getPositionOffset() const { return _offset; }

private:
    TMXObjectGroup() = default;
    bool init(const std::string& name, ValueMap properties, ValueVector objects, const Vec2& offset);

    std::string _name;
    ValueMap _properties;
    ValueVector _objects;
    Vec2 _offset;
};

} // namespace stage
