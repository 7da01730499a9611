/*
 * Builds an autoreleased group that takes over the property map and object list handed to
 * create(), then answers lookups from them by name. Nothing here changes the data once init() has
 * stored it.
 */
#include "engine/tilemap/TMXObjectGroup.h"

namespace stage {

TMXObjectGroup* TMXObjectGroup::create(const std::string& name, ValueMap properties, ValueVector objects,
                                       const Vec2& offset)
{
    TMXObjectGroup* group = new TMXObjectGroup();
    if (group->init(name, std::move(properties), std::move(objects), offset)) {
        group->autorelease();
        return group;
    }
    delete group;
    return nullptr;
}

bool TMXObjectGroup::init(const std::string& name, ValueMap properties, ValueVector objects, const Vec2& offset)
{
    _name = name;
    _properties = std::move(properties);
    _objects = std::move(objects);
    _offset = offset;
    return true;
}

// Scans in stored order. An object without a name is skipped, so an empty objectName does not
// match it. The result is a copy.
ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& object : _objects) {
        const ValueMap& values = object.asValueMap();
        const Value& name = valueForKey(values, "name");
        if (!name.isNull() && name.asString() == objectName) return values;
    }
    return ValueMap();
}

const Value& TMXObjectGroup::getProperty(const std::string& name) const
{
    return valueForKey(_properties, name);
}

} // namespace stage
