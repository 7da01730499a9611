#pragma once
// What the state file tells about the screen: "ui", every touchable item
// (menu items of running, shown menus) topmost first with its name, its box
// in design points (the coordinates of touch input lines) and whether it
// takes a tap; and "dialogs", the class names of the open dialogs and popups,
// top last. Items under an open dialog's shade are left out: a tap there
// never reaches them. Screens take part simply by using menus and by
// registering their modal layers here; they name each item after its frame
// (UiStateReport::setItemName) unless it shows a label.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {
class MenuItem;
class Node;
}

class UiStateReport {
public:
    struct Item {
        std::string name;
        stage::Rect rect;
        bool enabled = false;
    };

    // Registers the "ui" and "dialogs" sections; the start-up calls it once.
    static void registerSections();

    // A modal layer (dialog or popup) opened: `blocker` is the node whose
    // touch listener swallows every touch below it. Opening it again moves it
    // to the top.
    static void noteModalOpened(stage::Node* modal, stage::Node* blocker);
    // Closed or gone; unknown nodes are ignored. Every modal calls it at the
    // latest when it is destroyed.
    static void noteModalClosed(stage::Node* modal);
    // Open modals, bottom first.
    static std::vector<stage::Node*> getOpenModals();
    static std::vector<std::string> getOpenModalClassNames();
    // The top open modal, or null.
    static stage::Node* getTopModal();

    // A design-point number to a thousandth (whole ones as integers), so
    // equal runs write equal text.
    static void writeNumber(rapidjson::Writer<rapidjson::StringBuffer>& out, float value);

    // The name an item is reported under: its own name when set, else the
    // text of its label, else its class name.
    static std::string getItemName(const stage::MenuItem* item);
    static void setItemName(stage::MenuItem* item, const std::string& name);

    // Touchable areas that are no menu items (a screen's own touch
    // controls): `provider` lists them, topmost first, while `owner` runs in
    // the tree. Setting an owner again replaces its provider.
    static void setTouchAreas(stage::Node* owner, std::function<std::vector<Item>()> provider);
    static void removeTouchAreas(stage::Node* owner);

    // The touchable items of the node's tree (the running scene when null),
    // topmost first.
    static std::vector<Item> collectItems(stage::Node* root = nullptr);

    static std::string makeUiJson(stage::Node* root = nullptr);
    static std::string makeDialogsJson();
};
