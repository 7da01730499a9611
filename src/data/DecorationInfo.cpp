/*
 * Builds a decoration from its five catalog values and returns it autoreleased, so a caller that
 * wants to keep it must retain it or store it in a retaining container.
 */
#include "data/DecorationInfo.h"

DecorationInfo* DecorationInfo::create(const std::string& background, const stage::Vec2& itemPosition, bool hasAnim,
                                       const std::string& animName, const stage::Size& debugSize)
{
    auto* decoration = new DecorationInfo();
    decoration->_background = background;
    decoration->_itemPosition = itemPosition;
    decoration->_hasAnim = hasAnim;
    decoration->_animName = animName;
    decoration->_debugSize = debugSize;
    decoration->autorelease();
    return decoration;
}
