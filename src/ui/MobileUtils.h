#pragma once
// Small static helpers shared by the screens: searches and visibility over a
// node's descendants, calendar-day tests in UTC, text clean-up for file names,
// and the lives timing (how long until the lives are full again, and the
// countdown started after a game over).
#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "engine/core/Geometry.h"

namespace stage {
class Node;
class Ref;
class RefArray;
}

class MobileUtils {
public:
    // The longest full-life countdown: the doubling step stops growing here,
    // so a long run of game overs never wraps the length round to nothing
    // (which would hand out the lives at once).
    static constexpr int64_t MAX_COUNTDOWN_SECONDS = 24 * 60 * 60;
    // Length of the first countdown; each later one doubles it.
    static constexpr int64_t FIRST_COUNTDOWN_SECONDS = 60;

    // The first descendant with the tag, depth first; null when none.
    static stage::Node* getChildEx(stage::Node* node, int tag);
    // Visibility of the node and every descendant.
    static void setVisibleEx(stage::Node* node, bool visible);
    // Removes every descendant depth first, then the node itself, with clean-up.
    static void removeChildEx(stage::Node* node);
    // Removes (as removeChildEx) every descendant with the tag.
    static void removeChildByTagEx(stage::Node* node, int tag);

    // The clock the day tests and the lives timing read, in seconds since the
    // epoch; null restores the system clock (tests set their own).
    static void setTimeSource(std::function<double()> source);
    static double getCurrentTime();

    // The time (seconds since the epoch, truncated) falls on today's UTC date.
    static bool isToday(double time);
    // Today's UTC date is later than the time's UTC date.
    static bool isAnotherDay(double time);

    // ASCII upper-case letters lowered; every other byte kept.
    static std::string toLowerCase(const std::string& text);
    // Every byte that is neither an ASCII letter nor a digit becomes "_", so
    // the text can name a file; digits stay, or two ids differing only in
    // their digits would share a file.
    static std::string safeUrl(const std::string& text);
    // Whether the list holds that very object.
    static bool ObjectInArray(stage::Ref* object, stage::RefArray* list);

    // Pictures. A file id (a Facebook id or a friend's uid) comes from the
    // server or the host and becomes part of a file name and of an address,
    // so only ASCII letters, digits and "_" are allowed, and it is not empty.
    static bool isSafeFileId(const std::string& id);
    // A file that can be opened for reading.
    static bool isFileExists(const std::string& path);
    // The picture address of `id` at `size` (truncated to whole pixels): the
    // picture base URL, "/", the id, "/picture?width=W&height=H". "" (logged)
    // for an id that is not safe.
    static std::string getAvatarUrl(const std::string& id, const stage::Size& size);
    // The cache file of a picture name in the writable directory:
    // "<writable directory>/_<name>.jpg".
    static std::string getFilePath(const std::string& name);
    // The node carries a tag and is among the running scene's nodes of that
    // tag, so it is on screen (or could be) rather than left behind.
    static bool appearInScene(stage::Node* node);
    // Every node under `node` (itself included) with the tag, depth first,
    // each once, appended to `list`.
    static void getAllNodeByTag(stage::Node* node, int tag, std::vector<stage::Node*>& list);

    // Seconds of the countdown with step k (1, 2, 3 ... give 60, 120, 240 ...),
    // at most MAX_COUNTDOWN_SECONDS; steps below 1 count as 1.
    static int64_t getCountdownLength(int step);
    // Seconds left until the lives are full: the countdown of the stored step
    // (default 1) less the time since the last game over, kept in
    // 0..countdown length.
    static int64_t getRemainSeconds();
    // After a game over with no lives and no hearts, once per run: counts the
    // step up and asks for the full-lives reminder; when nothing is left to
    // wait the player gets the full lives at once.
    static void scheduleNotifyFullLife();
};
