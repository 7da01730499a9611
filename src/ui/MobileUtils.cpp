/*
 * Static helpers that walk node trees, compare UTC dates, check and build picture names, and time
 * the refill of lives. The tree helpers recurse over children and accept a null node. The date
 * tests and the countdown read the same replaceable clock through getCurrentTime. The lives timing
 * keeps its step in GamePreferences, and scheduleNotifyFullLife has to store the new step before
 * getRemainSeconds works out the wait from it.
 */
#include "ui/MobileUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <ctime>

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/PlayerInfo.h"
#include "engine/core/Log.h"
#include "engine/core/RefArray.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "map/Lives.h"
#include "platform/JniBridge.h"
#include "social/SocialAdapter.h"

using namespace stage;

namespace {

// Holds the replacement clock; while the function is empty, getCurrentTime reads the system clock.
std::function<double()>& timeSource()
{
    static std::function<double()> source;
    return source;
}

bool utcDate(double time, std::tm& out)
{
    // NaN and infinity are refused before the cast, because converting them to an integer is
    // undefined.
    if (!std::isfinite(time)) return false;
    const std::time_t seconds = static_cast<std::time_t>(time);
    return gmtime_r(&seconds, &out) != nullptr;
}

} // namespace

// The start node itself is not tested. A child's whole subtree is searched before its next
// sibling, so a deep match under the first child wins over a direct second child.
Node* MobileUtils::getChildEx(Node* node, int tag)
{
    if (!node) return nullptr;
    for (Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
        if (Node* found = getChildEx(child, tag)) return found;
    }
    return nullptr;
}

void MobileUtils::setVisibleEx(Node* node, bool visible)
{
    if (!node) return;
    node->setVisible(visible);
    for (Node* child : node->getChildren()) setVisibleEx(child, visible);
}

void MobileUtils::removeChildEx(Node* node)
{
    if (!node) return;
    // Kept alive while its children go: removing the last child may be what
    // releases it.
    node->retain();
    while (node->getChildrenCount() > 0) {
        Node* child = node->getChildren().back();
        // The call also detaches the child from this node, which is what lowers the count and ends
        // the loop.
        removeChildEx(child);
    }
    node->removeFromParentAndCleanup(true);
    node->release();
}

// The search starts afresh after each removal, since the removal changes the child lists being
// walked. The given node stays, even if it carries the tag itself.
void MobileUtils::removeChildByTagEx(Node* node, int tag)
{
    while (Node* found = getChildEx(node, tag)) removeChildEx(found);
}

void MobileUtils::setTimeSource(std::function<double()> source)
{
    timeSource() = std::move(source);
}

double MobileUtils::getCurrentTime()
{
    if (timeSource()) return timeSource()();
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

bool MobileUtils::isToday(double time)
{
    std::tm then{}, now{};
    // A time that has no date gives false here and in isAnotherDay too, so a false from one does
    // not mean a true from the other.
    if (!utcDate(time, then) || !utcDate(getCurrentTime(), now)) return false;
    return then.tm_mday == now.tm_mday && then.tm_mon == now.tm_mon && then.tm_year == now.tm_year;
}

bool MobileUtils::isAnotherDay(double time)
{
    std::tm then{}, now{};
    if (!utcDate(time, then) || !utcDate(getCurrentTime(), now)) return false;
    // The year decides first because the day of the year starts again at 0: 1 January 2024 (day 0)
    // is later than 31 December 2023 (day 364). A time in the future gives false.
    if (now.tm_year != then.tm_year) return now.tm_year > then.tm_year;
    return now.tm_yday > then.tm_yday;
}

std::string MobileUtils::toLowerCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string MobileUtils::safeUrl(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        // Works byte by byte, so a two-byte UTF-8 letter becomes "__". Different texts can meet in
        // one name: "a-b" and "a.b" both give "a_b".
        if (!letter && !digit) c = '_';
    }
    return out;
}

bool MobileUtils::ObjectInArray(Ref* object, RefArray* list)
{
    if (!object || !list) return false;
    for (Ref* each : *list) {
        if (each == object) return true;
    }
    return false;
}

// Refuses where safeUrl replaces: one "/" or "." is enough for false, so an accepted id cannot add
// a directory step to a path.
bool MobileUtils::isSafeFileId(const std::string& id)
{
    if (id.empty()) return false;
    for (char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_') return false;
    }
    return true;
}

bool MobileUtils::isFileExists(const std::string& path)
{
    if (path.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::string MobileUtils::getAvatarUrl(const std::string& id, const Size& size)
{
    if (!isSafeFileId(id)) {
        STAGE_LOG_WARN("MobileUtils::getAvatarUrl: picture id refused (only letters, digits and _ are allowed)");
        return "";
    }
    return SocialAdapter::getPictureBaseUrl() + "/" + id + "/picture?width=" +
           std::to_string(static_cast<int>(size.width)) + "&height=" + std::to_string(static_cast<int>(size.height));
}

std::string MobileUtils::getFilePath(const std::string& name)
{
    std::string dir = FileUtils::getInstance()->getWritablePath();
    // The files stay inside the writable directory whether or not its path
    // ends with a separator.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "_" + name + ".jpg";
}

void MobileUtils::getAllNodeByTag(Node* node, int tag, std::vector<Node*>& list)
{
    if (!node) return;
    // The duplicate test covers what the caller already had in the list, so several trees can be
    // collected into one. The search goes on below a match.
    if (node->getTag() == tag && std::find(list.begin(), list.end(), node) == list.end()) list.push_back(node);
    for (Node* child : node->getChildren()) getAllNodeByTag(child, tag, list);
}

bool MobileUtils::appearInScene(Node* node)
{
    // Untagged nodes are refused even when they are on screen, because the search goes by tag. The
    // node has to be alive, as its tag is read.
    if (!node || node->getTag() == Node::INVALID_TAG) return false;
    std::vector<Node*> tagged;
    getAllNodeByTag(Director::getInstance()->getRunningScene(), node->getTag(), tagged);
    return std::find(tagged.begin(), tagged.end(), node) != tagged.end();
}

int64_t MobileUtils::getCountdownLength(int step)
{
    if (step < 1) step = 1;
    // Computed as a double, so a huge step grows to infinity and does not wrap. Step 11 gives 60 x
    // 1024 = 61440 s; step 12 would give 122880 and is held at 86400.
    const double length = static_cast<double>(FIRST_COUNTDOWN_SECONDS) * std::pow(2.0, step - 1);
    // Tested before the cast, since a double too large for int64_t must not be converted. The
    // negated comparison sends infinity to the maximum as well.
    if (!(length < static_cast<double>(MAX_COUNTDOWN_SECONDS))) return MAX_COUNTDOWN_SECONDS;
    return static_cast<int64_t>(length);
}

int64_t MobileUtils::getRemainSeconds()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    const int64_t length = getCountdownLength(GamePreferences::getCountDownTimeInDay(1));
    if (!player) return 0;
    const int64_t now = static_cast<int64_t>(getCurrentTime());
    // At step 2 the length is 120: a game over 50 s ago leaves 70, and one 200 s ago gives -80,
    // returned as 0. A clock 30 s before the game over gives 150, held at 120.
    const int64_t remain = length - (now - player->getTimeGameOver());
    // A clock set back before the game over must not stretch the wait past
    // its own length.
    if (remain < 0) return 0;
    return remain > length ? length : remain;
}

void MobileUtils::scheduleNotifyFullLife()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!player || !config) {
        STAGE_LOG_ERROR("MobileUtils::scheduleNotifyFullLife: no player or settings record");
        return;
    }
    // The flag set at the end stops repeated calls from raising the step again for the same game
    // over.
    if (player->getLife() > 0 || player->getHp() != 0 || config->getIsScheduleNotify()) return;
    const int step = GamePreferences::getCountDownTimeInDay(0) + 1;
    // Stored before the wait is computed, because getRemainSeconds reads the step back. With no
    // step stored this writes 1, for a 60 s countdown.
    GamePreferences::setCountDownTimeInDay(step);
    const int64_t remain = getRemainSeconds();
    if (remain > 0) {
        // The cast cannot overflow, as the wait is at most MAX_COUNTDOWN_SECONDS, 86400.
        jni_callScheduleNotifyFullLife(static_cast<int>(remain));
    } else {
        Lives::setLives(Lives::FULL_LIFE_COUNT);
    }
    config->setIsScheduleNotify(true);
}
