/*
 * Keeps a table from group number to member buttons and uses it to let one toggled button clear
 * the others. A press goes through setTogled, which untoggles the other members, sets its own flag
 * and swaps its picture. The table holds bare pointers, so a button must be taken out before it
 * dies or changes group, which the destructor and setGroup do.
 */
#include "shop/SimpleTogleButton.h"

#include <algorithm>
#include <map>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// Group number (> 0) to its buttons; buttons are not retained (they leave on
// destruction).
std::map<int, std::vector<SimpleTogleButton*>>& groups()
{
    static std::map<int, std::vector<SimpleTogleButton*>> table;
    return table;
}

void leave(int group, SimpleTogleButton* button)
{
    auto found = groups().find(group);
    if (found == groups().end()) return;
    auto& members = found->second;
    // remove shifts the kept pointers forward in joining order and erase cuts off the leftover
    // tail.
    members.erase(std::remove(members.begin(), members.end(), button), members.end());
    if (members.empty()) groups().erase(found);
}

} // namespace

SimpleTogleButton* SimpleTogleButton::create(const std::string& normal, const std::string& selected,
                                             const Callback& callback)
{
    auto* button = new SimpleTogleButton();
    if (button->selfInit(normal, selected, callback)) {
        button->_normalFrame = normal;
        button->_selectedFrame = selected;
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

SimpleTogleButton::~SimpleTogleButton()
{
    if (_group > 0) leave(_group, this);
}

std::vector<SimpleTogleButton*> SimpleTogleButton::getGroupMembers(int group)
{
    auto found = groups().find(group);
    // The result is a copy, so a caller's loop keeps valid iterators if the group changes
    // meanwhile.
    return found == groups().end() ? std::vector<SimpleTogleButton*>() : found->second;
}

void SimpleTogleButton::setGroup(int group)
{
    if (group == _group) return;
    if (_group > 0) leave(_group, this);
    // Zero and negative numbers both mean no group: setGroup(-3) from group 2 leaves 2 and stores
    // 0.
    _group = group > 0 ? group : 0;
    if (_group > 0) groups()[_group].push_back(this);
}

void SimpleTogleButton::showFrame(bool selectedFrame)
{
    auto* picture = dynamic_cast<Sprite*>(getNormalImage());
    // Without a selected name the normal one is used; if the cache lacks the frame, the picture
    // stays as it was.
    const std::string& name = selectedFrame && !_selectedFrame.empty() ? _selectedFrame : _normalFrame;
    if (!picture) return;
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) picture->setSpriteFrame(frame);
}

void SimpleTogleButton::untoggle()
{
    _togled = false;
    showFrame(false);
}

void SimpleTogleButton::setTogled()
{
    if (_group > 0) {
        for (SimpleTogleButton* other : getGroupMembers(_group))
            if (other != this) other->untoggle();
    }
    _togled = true;
    showFrame(true);
}

void SimpleTogleButton::selected()
{
    setTogled();
    SimpleMenuItem::selected();
}
