/*
 * Builds two JSON texts about the screen: the touchable items from front to back, and the class
 * names of the open modals. Modals and owners of touch areas are noted in two lists of raw node
 * pointers that own nothing, so a node has to be taken out before it is destroyed. Each request
 * walks the node tree afresh, adds the registered areas, drops what the top modal's shade covers,
 * sorts the rest and writes it out. Nothing here locks, so noting and reporting belong on one
 * thread.
 */
#include "ui/UiStateReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/RunReport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/MenuItemLabel.h"

using namespace stage;

namespace {

struct Modal {
    Node* modal;
    Node* blocker;
};

// Bottom first, the top modal last. A static inside the function is built on first use, so callers
// don't depend on the order in which globals are initialised.
std::vector<Modal>& modals()
{
    static std::vector<Modal> open;
    return open;
}

// Where a touch listener of the node stands among the others: front-most
// global z first, then the later drawn.
struct Priority {
    float z = 0.f;
    uint32_t visit = 0;
    bool operator>(const Priority& other) const
    {
        // Global z 1 with visit 3 beats global z 0 with visit 40; at equal z, visit 40 beats visit
        // 3.
        if (z != other.z) return z > other.z;
        return visit > other.visit;
    }
};

Priority priorityOf(const Node* node)
{
    return {node->getGlobalZOrder(), node->getVisitOrder()};
}

bool shownAlongPath(const Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// A node counts as inside itself, so touch areas owned by the modal node itself pass as part of
// that modal.
bool isInside(const Node* node, const Node* ancestor)
{
    for (; node; node = node->getParent())
        if (node == ancestor) return true;
    return false;
}

// An item with what the filter and the sort need: the priority of its menu or area owner, and its
// index there, where a higher index is further in front.
struct Found {
    UiStateReport::Item item;
    Priority menu;
    std::size_t index;
    const Node* owner;
};

struct TouchAreas {
    Node* owner;
    std::function<std::vector<UiStateReport::Item>()> provider;
};

std::vector<TouchAreas>& touchAreas()
{
    static std::vector<TouchAreas> areas;
    return areas;
}

// A hidden node ends the walk for its whole subtree. Disabled items are still collected, marked as
// such.
void collect(Node* node, std::vector<Found>& out)
{
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        // The walk checks visibility only from its root down; a root that sits under a hidden
        // parent needs this look up the whole path.
        if (menu->isRunning() && shownAlongPath(menu)) {
            const auto& children = menu->getChildren();
            for (std::size_t i = 0; i < children.size(); ++i) {
                auto* item = dynamic_cast<MenuItem*>(children.at(i));
                if (!item || !item->isVisible()) continue;
                // A board flown off the screen keeps its items; no finger reaches them.
                const Rect box = item->rect();
                const Vec2 origin = Director::getInstance()->getVisibleOrigin();
                const Size visible = Director::getInstance()->getVisibleSize();
                // Touching the visible area is enough: an item partly on the screen stays in the
                // list.
                if (!box.intersectsRect(Rect(origin, visible))) continue;
                Found found;
                found.item.name = UiStateReport::getItemName(item);
                found.item.rect = box;
                found.item.enabled = item->isEnabled() && menu->isEnabled();
                found.menu = priorityOf(menu);
                found.index = i;
                found.owner = menu;
                out.push_back(found);
            }
        }
    }
    for (Node* child : node->getChildren()) collect(child, out);
}

} // namespace

void UiStateReport::registerSections()
{
    // No root is passed, so each call reports the scene running at that moment.
    RunReport::setSection("ui", [] { return makeUiJson(); });
    RunReport::setSection("dialogs", [] { return makeDialogsJson(); });
}

void UiStateReport::noteModalOpened(Node* modal, Node* blocker)
{
    if (!modal) return;
    // Removing it first keeps a modal from being listed twice: with A and B open, opening A again
    // gives B, A.
    noteModalClosed(modal);
    modals().push_back({modal, blocker ? blocker : modal});
}

// Only compares pointers and never looks into the node, so it can be called from the node's
// destructor.
void UiStateReport::noteModalClosed(Node* modal)
{
    auto& open = modals();
    open.erase(std::remove_if(open.begin(), open.end(), [modal](const Modal& m) { return m.modal == modal; }),
               open.end());
}

std::vector<Node*> UiStateReport::getOpenModals()
{
    std::vector<Node*> out;
    for (const Modal& m : modals()) out.push_back(m.modal);
    return out;
}

std::vector<std::string> UiStateReport::getOpenModalClassNames()
{
    std::vector<std::string> out;
    for (const Modal& m : modals()) out.push_back(RunReport::getClassName(m.modal));
    return out;
}

Node* UiStateReport::getTopModal()
{
    return modals().empty() ? nullptr : modals().back().modal;
}

std::string UiStateReport::getItemName(const MenuItem* item)
{
    if (!item) return "";
    if (!item->getName().empty()) return item->getName();
    if (auto* labelled = dynamic_cast<const MenuItemLabel*>(item)) {
        if (auto* label = dynamic_cast<const Label*>(labelled->getLabel())) return label->getString();
    }
    return RunReport::getClassName(item);
}

void UiStateReport::setItemName(MenuItem* item, const std::string& name)
{
    if (item) item->setName(name);
}

// An empty provider just removes the owner's areas. The owner is dereferenced at every collection,
// so removeTouchAreas has to be called before it is destroyed.
void UiStateReport::setTouchAreas(Node* owner, std::function<std::vector<Item>()> provider)
{
    if (!owner) return;
    removeTouchAreas(owner);
    if (provider) touchAreas().push_back({owner, std::move(provider)});
}

void UiStateReport::removeTouchAreas(Node* owner)
{
    std::erase_if(touchAreas(), [owner](const TouchAreas& areas) { return areas.owner == owner; });
}

// Collects menu items and registered areas into one list first, since the shade filter and the
// sort must treat both alike.
std::vector<UiStateReport::Item> UiStateReport::collectItems(Node* root)
{
    if (!root) root = Director::getInstance()->getRunningScene();
    std::vector<Item> items;
    if (!root) return items;
    std::vector<Found> found;
    collect(root, found);
    for (const TouchAreas& areas : touchAreas()) {
        // A provider is asked only while its owner runs, is shown and belongs to the tree asked
        // about. It must not set or remove touch areas itself, as that would change the list under
        // this loop.
        if (!areas.owner->isRunning() || !isInside(areas.owner, root) || !shownAlongPath(areas.owner)) continue;
        const std::vector<Item> listed = areas.provider();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            Found f;
            f.item = listed[i];
            f.menu = priorityOf(areas.owner);
            // Listed topmost first; the sort below puts higher indices first.
            f.index = listed.size() - 1 - i;
            f.owner = areas.owner;
            found.push_back(f);
        }
    }

    // The top modal's shade takes every touch that no listener in front of
    // it claims; what lies behind it is out of reach.
    const Modal* top = nullptr;
    // Searched from the top down. Modals that aren't running or lie outside `root` are passed
    // over, so they hide nothing.
    for (auto it = modals().rbegin(); it != modals().rend(); ++it) {
        if (it->modal->isRunning() && isInside(it->modal, root)) {
            top = &*it;
            break;
        }
    }
    if (top) {
        const Priority shade = priorityOf(top->blocker);
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const Found& f) {
                                       // The modal's own items stay whatever their priority.
                                       // Others stay only when strictly in front of the blocker;
                                       // one at equal priority goes.
                                       return !isInside(f.owner, top->modal) && !(f.menu > shade);
                                   }),
                    found.end());
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.menu > b.menu) return true;
        if (b.menu > a.menu) return false;
        // An index has a meaning only among the items of one owner.
        if (a.owner != b.owner) return false;
        // Within one menu the later child is in front.
        return a.index > b.index;
    });
    for (const Found& f : found) items.push_back(f.item);
    return items;
}

std::string UiStateReport::makeUiJson(Node* root)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartArray();
    for (const Item& item : collectItems(root)) {
        out.StartObject();
        out.Key("name");
        // With the length given, the name is written whole even if it holds a null character.
        out.String(item.name.c_str(), static_cast<rapidjson::SizeType>(item.name.size()));
        out.Key("rect");
        out.StartArray();
        writeNumber(out, item.rect.origin.x);
        writeNumber(out, item.rect.origin.y);
        writeNumber(out, item.rect.size.width);
        writeNumber(out, item.rect.size.height);
        out.EndArray();
        out.Key("enabled");
        out.Bool(item.enabled);
        out.EndObject();
    }
    out.EndArray();
    return buffer.GetString();
}

std::string UiStateReport::makeDialogsJson()
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartArray();
    for (const std::string& name : getOpenModalClassNames()) out.String(name.c_str());
    out.EndArray();
    return buffer.GetString();
}

void UiStateReport::writeNumber(rapidjson::Writer<rapidjson::StringBuffer>& out, float value)
{
    // 12.34567 becomes 12.346 and is written as a double; 479.9999 becomes 480 and is written as
    // an integer. A tiny negative such as -0.0002 rounds to minus zero, which the integer form
    // writes as a plain 0. From 1e9 up, whole values take the double form too.
    const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9) out.Int64(static_cast<int64_t>(rounded));
    else out.Double(rounded);
}
