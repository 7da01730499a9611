// The world map's input: its own tap recogniser over the scrolling strip (a
// touch that travels more than TAP_SLOP_PT is a drag and opens nothing), the
// keys (arrows scroll, Return opens the marked level, back leaves), and the
// "map" section of the state file.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "data/ConfigInfo.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "game/BaseDialog.h"
#include "game/InfoDialog.h"
#include "map/LevelItem.h"
#include "map/LevelLayer.h"
#include "platform/NotificationNames.h"
#include "ui/BasePopup.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

// The key under which the map's section is registered in the run report.
const char* const STATE_KEY = "map";

} // namespace

// Resets the count and the flag only; the touched icon and its hover state are left to the caller.
void LevelLayer::stopRecognising()
{
    _tapCount = 0;
    _recognising = false;
}

bool LevelLayer::onTouchBegan(Touch* touch, Event*)
{
    // A touch that begins while another is being followed, before a tap has been counted, is
    // refused.
    if (_recognising && _tapCount == 0) {
        stopRecognising();
        return false;
    }
    _touchedItem = nullptr;
    _tapStart = touch->getLocation();
    if (!getBoundingBox().containsPoint(_tapStart)) return false;
    // Matters only when more than one tap is required: with 2, the second must begin within 20
    // points of where the first ended, or the count starts again. With 1, no count can meet both
    // tests.
    if (_tapCount >= 1 && _tapCount < _requiredTaps && _tapStart.distance(_tapEnd) > TAP_SLOP_PT) stopRecognising();
    _tapEnd = _tapStart;
    _recognising = true;
    // The first icon under the finger wins and is remembered, so the release is judged against the
    // icon pressed, not whichever lies under the finger later.
    for (LevelItem* item : _levelItems) {
        if (item->isTouchMe(_tapStart)) {
            _touchedItem = item;
            item->hovered();
            break;
        }
    }
    return true;
}

void LevelLayer::onTouchMoved(Touch* touch, Event*)
{
    _tapEnd = touch->getLocation();
    // Dropping the icon here makes the drag final. A finger that goes 25 points away and returns
    // to within 5 still ends inside the slop, but there is no icon left to select.
    if (_touchedItem && _tapEnd.distance(_tapStart) > TAP_SLOP_PT && _touchedItem->getHovered()) {
        _touchedItem->unhovered();
        _touchedItem = nullptr;
    }
    fadeInviteNotice(false);
}

void LevelLayer::onTouchEnded(Touch* touch, Event*)
{
    _tapEnd = touch->getLocation();
    // Held until the end of the frame: selecting may replace the scene.
    LevelItem* item = _touchedItem;
    // A distance of exactly 20 points still counts as a tap, matching the strict comparison in
    // onTouchMoved.
    if (_tapEnd.distance(_tapStart) <= TAP_SLOP_PT) {
        ++_tapCount;
        if (_tapCount >= _requiredTaps) {
            // The release must also fall on the icon, since a small move near its edge can leave
            // it without passing the slop.
            if (item && item->isTouchMe(_tapEnd)) item->selected();
            else if (item && item->getHovered()) item->unhovered();
            stopRecognising();
        }
    } else {
        if (item && item->getHovered()) item->unhovered();
        stopRecognising();
    }
    _touchedItem = nullptr;
    fadeInviteNotice(true);
}

// A cancelled touch never selects, wherever it was; it only takes the hover off and clears the
// recogniser.
void LevelLayer::onTouchCancelled(Touch*, Event*)
{
    if (_touchedItem && _touchedItem->getHovered()) _touchedItem->unhovered();
    _touchedItem = nullptr;
    stopRecognising();
}

void LevelLayer::onKeyPressed(KeyCode code)
{
    // Keys belong to an open dialog or popup first.
    if (BaseDialog::isKeyboardTakenByDialog() || UiStateReport::getTopModal()) return;
    switch (code) {
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_A:
        // The step gives a single press an immediate effect, while _keyScroll records the
        // direction for as long as the key is held.
        _keyScroll = -1;
        scrollBy(-KEY_SCROLL_STEP_PT);
        break;
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_D:
        _keyScroll = 1;
        scrollBy(KEY_SCROLL_STEP_PT);
        break;
    default:
        break;
    }
}

void LevelLayer::onMouseScroll(float notches)
{
    if (BaseDialog::isKeyboardTakenByDialog() || UiStateReport::getTopModal()) return;
    // Positive notches move towards earlier worlds: 2 notches scroll by -240 points.
    scrollBy(-notches * KEY_SCROLL_STEP_PT);
}

void LevelLayer::onKeyReleased(KeyCode code)
{
    // Arrow releases are handled before the dialog test, so a key let go after a dialog opened
    // still stops the strip.
    switch (code) {
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_A:
        // The sign is checked so that only the key in charge stops the movement: press left, then
        // right, and releasing left keeps the strip going right.
        if (_keyScroll < 0) _keyScroll = 0;
        return;
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_D:
        if (_keyScroll > 0) _keyScroll = 0;
        return;
    default:
        break;
    }
    if (BaseDialog::isKeyboardTakenByDialog()) return;
    if (code == KeyCode::KEY_ENTER) {
        // The marked level goes through the same range test as a tapped one.
        if (!UiStateReport::getTopModal()) openLevel(_markerLevel);
        return;
    }
    if (code != KeyCode::KEY_BACK) return;
    // A showing popup closes first, topmost first.
    const auto& children = getChildren();
    // Testing before decrementing lets the unsigned index reach 0 and then end the loop without
    // wrapping round.
    for (size_t i = children.size(); i-- > 0;) {
        auto* popup = dynamic_cast<BasePopup*>(children.at(i));
        if (popup && popup->isPopUpShowing()) {
            popup->closeDialog(nullptr);
            return;
        }
    }
    // Taken before the general dialog search below, which would leave _rateDialog pointing at a
    // removed node and would also post a notification.
    if (_rateDialog) {
        _rateDialog->removeFromParentAndCleanup(true);
        _rateDialog = nullptr;
        return;
    }
    for (Node* child : children) {
        if (auto* dialog = dynamic_cast<InfoDialog*>(child)) {
            dialog->removeFromParentAndCleanup(true);
            NotificationCenter::getInstance()->postNotification(CONFIRM_BEFORE_PLAY_SHOW_MESSAGE);
            // Leaving at once matters, because the removal has just changed the list this loop
            // walks over.
            return;
        }
    }
    onBackClick(nullptr);
}

// ---- state file ----

std::string LevelLayer::makeStateJson()
{
    LevelLayer* layer = getRunningLayer();
    // Without a running map the section is still valid JSON.
    if (!layer) return "null";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("scroll");
    UiStateReport::writeNumber(out, layer->getScroll());
    out.Key("marker_level");
    out.Int(layer->getMarkerLevel());
    out.Key("unlocked_worlds");
    out.StartArray();
    for (int id : layer->getUnlockedWorlds()) out.Int(id);
    out.EndArray();
    out.Key("levels");
    out.StartArray();
    Director* director = Director::getInstance();
    const Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
    ConfigInfo* config = ConfigInfo::getInstance();
    const int max = config ? config->getMaxLevel() : 0;
    // Numbering runs on across the worlds: if the first has 15 levels, the second starts at 16. It
    // advances even for a level without an icon, so later numbers stay right.
    int n = 1;
    for (WorldInfo* world : layer->getWorlds()) {
        for (LevelInfo* level : world->getLevels()) {
            const int tag = n++;
            LevelItem* icon = layer->getLevelIcon(tag);
            if (!icon) continue;
            const Rect box = icon->rect();
            // Only icons at least partly on screen are listed, so the array changes as the strip
            // scrolls.
            if (!box.intersectsRect(visible)) continue;
            out.StartObject();
            out.Key("level");
            out.Int(tag);
            out.Key("rect");
            out.StartArray();
            UiStateReport::writeNumber(out, box.origin.x);
            UiStateReport::writeNumber(out, box.origin.y);
            UiStateReport::writeNumber(out, box.size.width);
            UiStateReport::writeNumber(out, box.size.height);
            out.EndArray();
            out.Key("unlocked");
            // The same one-past-the-maximum rule as openLevel: with 6 completed, level 7 is
            // reported as unlocked.
            out.Bool(tag <= max + 1);
            out.Key("stars");
            // Stars are reported only up to the highest completed level; beyond it the value is 0
            // whatever the record holds.
            out.Int(max >= level->getLevelId() ? level->getStar() : 0);
            out.EndObject();
        }
    }
    out.EndArray();
    out.EndObject();
    return buffer.GetString();
}

void LevelLayer::registerStateSection()
{
    // The callback captures no layer. It looks up the running map each time it is called, so it
    // can outlive any one map.
    RunReport::setSection(STATE_KEY, [] { return makeStateJson(); });
}
