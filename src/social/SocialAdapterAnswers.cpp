// The game-services client's answers: refused, failed or malformed answers
// become the failure message of their request; good ones are merged into the
// records and announced. A member that is missing or of the wrong type reads
// as absent (empty text, 0, empty list). Nothing an answer says lowers what
// the player has earned here.
#include <algorithm>
#include <cstdlib>

#include "data/ConfigInfo.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/net/HttpResponse.h"
#include "game/JsonUtil.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "social/FriendInfo.h"
#include "social/FriendLevel.h"
#include "social/InvitedFriend.h"
#include "social/SocialAdapter.h"

using stage::NotificationCenter;
using stage::RefArray;
using stage::RefString;

namespace {

// The answer status of success.
constexpr int STATUS_OK = 200;

// Wraps the content in a SocialMessage of the given type and posts it under the name. The content
// may be null: successes that carry no data, such as the high-score sync, pass nullptr, so
// listeners to those names must not count on a payload.
void post(const char* name, SOCIAL_MESSAGE_TYPE type, stage::Ref* content)
{
    NotificationCenter::getInstance()->postNotification(name, SocialMessage::create(type, content));
}

// The error content is a RefString even when there is nothing to say. A refusal by the server
// usually passes the server's own "message" text, while a failed exchange passes an empty string,
// so a listener has to cope with an error that has no wording.
void postError(const char* name, const std::string& text)
{
    post(name, SOCIAL_MESSAGE_ERROR, RefString::create(text));
}

// A missing member reads as empty text, which lets the callers build their records without
// checking each member first.
std::string text(const rapidjson::Value& object, const char* key)
{
    return JsonUtil::getString(object, key, "");
}

// Gives null for anything that is not an array, so a caller skips its loop and goes on with an
// empty list instead of failing the whole answer.
const rapidjson::Value* array(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = JsonUtil::getArray(object, key);
    return value && value->IsArray() ? value : nullptr;
}

// One FriendInfo per object of the array `key`.
RefArray* friendInfos(const rapidjson::Value& answer, const char* key)
{
    // The list is created before the array is looked up, so listeners get an empty list rather
    // than null when the answer lacks the member. Entries that are not objects are dropped, but an
    // object with missing members still yields a FriendInfo with empty texts and zeros.
    RefArray* list = RefArray::create();
    if (const rapidjson::Value* entries = array(answer, key)) {
        for (const rapidjson::Value& entry : entries->GetArray()) {
            if (!entry.IsObject()) continue;
            list->addObject(FriendInfo::create(text(entry, "fbId"), text(entry, "fbName"), text(entry, "fbAvatar"),
                                               JsonUtil::getInt(entry, "score", 0), JsonUtil::getInt(entry, "star", 0)));
        }
    }
    return list;
}

// A level number written in decimal digits only ("7"), else 0.
int parseLevelNumber(const rapidjson::Value& entry)
{
    // The level is expected as a JSON string: a bare number 7 gives 0, as do "", "-3" and "7a".
    // Since 0 lies below the first level, the caller's range test rejects all of these without a
    // separate error value.
    const rapidjson::Value* value = JsonUtil::getMember(entry, "level");
    if (!value || !value->IsString()) return 0;
    const char* digits = value->GetString();
    // Nine digits at most keep the result inside an int: 999999999 fits, while a ten-digit text
    // could overflow in atoi, whose result would then be undefined.
    if (value->GetStringLength() == 0 || value->GetStringLength() > 9) return 0;
    for (rapidjson::SizeType i = 0; i < value->GetStringLength(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return 0;
    }
    return std::atoi(digits);
}

} // namespace

// Entry point for each finished game-services request. The checks run from the outside in:
// transport, size, JSON form, and then the operation's own status in handleAnswer. The first three
// end in postTransportFailure, and none of those paths runs the deferred call.
void SocialAdapter::onHttpRequestCompleted(stage::HttpClient*, stage::HttpResponse* response)
{
    stage::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request) return;
    const std::string tag = request->getTag();
    // The cast relies on the request's user data being either null or an AsyncCallBack; a request
    // tagged for this handler must not carry anything else there.
    auto* deferredCall = static_cast<AsyncCallBack*>(request->getUserData());

    if (!response->isSucceed()) {
        STAGE_LOG_WARN("SocialAdapter: %s failed (HTTP status %ld): %s", tag.c_str(), response->getResponseCode(),
                       response->getErrorBuffer());
        postTransportFailure(tag);
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    // The bound is exclusive: 149999 bytes are still parsed, 150000 are refused. The test comes
    // before parsing, so an oversized answer never builds a document.
    if (body.size() >= MAX_ANSWER_BYTES) {
        STAGE_LOG_ERROR("SocialAdapter: %s answer of %zu bytes refused (the limit is under %zu)", tag.c_str(),
                        body.size(), MAX_ANSWER_BYTES);
        postTransportFailure(tag);
        return;
    }
    rapidjson::Document answer;
    // The length is passed because the vector's bytes carry no terminating zero. An empty body is
    // not parsed at all and is caught by the first test of the next condition.
    if (!body.empty()) answer.Parse(body.data(), body.size());
    if (body.empty() || answer.HasParseError() || !answer.IsObject()) {
        STAGE_LOG_ERROR("SocialAdapter: %s answer is not a JSON object", tag.c_str());
        postTransportFailure(tag);
        return;
    }
    // The deferred call runs only after the answer has been handled, so for a token registration
    // the Facebook id is already stored when the waiting operation starts again and tests for it.
    if (handleAnswer(tag, answer) && deferredCall) runDeferredCall(deferredCall);
}

// Gives each waiting listener the same message name it would get for a refused answer, with empty
// text, since no server message exists here.
void SocialAdapter::postTransportFailure(const std::string& tag)
{
    if (tag == API_GET_LASTEST_ASSET_LINK_TAG) {
        postError(LASTEST_LINK_MESSAGE, "");
    } else if (tag == FACEBOOK_SYNC_HIGH_SCORE_TAG) {
        postError(FACEBOOK_SYNC_HIGHSCORE_MESSAGE, "");
    } else if (tag == API_SHOP_GET_SYNC_INFORMATION_TAG) {
        postError(FACEBOOK_SHOP_SYNC_INFO_MESSAGE, "");
    } else if (tag == FACEBOOK_SYNC_USER_DATA_TAG) {
        postError(FACEBOOK_SYNC_DATA_MESSAGE, "");
    } else if (tag == FACEBOOK_POST_TOKEN_TAG) {
        postError(FACEBOOK_LOGIN_FAIL_MESSAGE, "");
        // Without a completed registration the host would stay logged in while the game has no
        // matching identity, so the host's login is ended as well, just as onTokenAnswer does on a
        // refusal.
        jni_callLogoutFacebook();
    } else if (tag == FACEBOOK_MARK_GIFT_RECEIVED_TAG) {
        // Accepted lives are credited only on the server's word: the messages
        // popup must hear that this one is not coming, so the gifts stay
        // listed for another try.
        postError(FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE, "");
    }
    // The other requests' listeners hear nothing of a failed exchange.
}

void SocialAdapter::runDeferredCall(AsyncCallBack* callback)
{
    // Erasing the callback from the pending list drops the list's reference, which may be the last
    // one. The extra retain keeps the object alive through runCallback, and the release below
    // balances it. Erasing first also means the list no longer holds this call while it runs.
    callback->retain();
    _pendingLoginCalls.eraseObject(callback);
    callback->runCallback();
    callback->release();
}

// Dispatches on the request's tag. The result says whether the deferred call may run, not whether
// the answer was good: refused friend levels, shop sync and asset link still return true.
bool SocialAdapter::handleAnswer(const std::string& tag, const rapidjson::Value& answer)
{
    // This status is a member of the JSON body, separate from the HTTP status checked earlier. An
    // answer without it reads as 0 and counts as refused.
    const int status = JsonUtil::getInt(answer, "status", 0);
    const bool ok = status == STATUS_OK;
    const std::string message = text(answer, "message");
    if (!ok) STAGE_LOG_WARN("SocialAdapter: %s answered status %d: %s", tag.c_str(), status, message.c_str());

    // Handed over before the other branches because success here takes more than the status: the
    // answer must also name a Facebook id.
    if (tag == FACEBOOK_POST_TOKEN_TAG) return onTokenAnswer(answer, status);

    if (tag == FACEBOOK_GET_FRIEND_LIST_TAG) {
        if (!ok) {
            postError(FRIEND_LIST_SUCCESS_MESSAGE, message);
            return false;
        }
        RefArray* list = RefArray::create();
        if (const rapidjson::Value* entries = array(answer, "friend_list")) {
            for (const rapidjson::Value& entry : entries->GetArray()) {
                if (!entry.IsObject()) continue;
                // The uid stays the file-safe form of the id: it names the
                // friend's cached picture.
                list->addObject(InvitedFriend::create(text(entry, "fbId"), text(entry, "fbName"),
                                                      text(entry, "fbAvatar")));
            }
        }
        post(FRIEND_LIST_SUCCESS_MESSAGE, SOCIAL_MESSAGE_SUCCESS, list);
        return true;
    }

    if (tag == FACEBOOK_SYNC_USER_DATA_TAG) {
        if (!ok) {
            postError(FACEBOOK_SYNC_DATA_MESSAGE, message);
            return false;
        }
        // Both merges finish before anything is posted, so a listener that rereads scores or items
        // on the message finds the new values. This answer also opens worlds, which the plain
        // high-score sync does not.
        mergeHighScores(answer, true);
        JsonUtils::syncInfoFromServer(answer);
        // One message for the three listeners.
        SocialMessage* done = SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, RefString::create(""));
        NotificationCenter* center = NotificationCenter::getInstance();
        center->postNotification(FACEBOOK_SYNC_DATA_MESSAGE, done);
        center->postNotification(FACEBOOK_SYNC_HIGHSCORE_MESSAGE, done);
        center->postNotification(FACEBOOK_SHOP_SYNC_INFO_MESSAGE, done);
        return true;
    }

    if (tag == FACEBOOK_SYNC_HIGH_SCORE_TAG) {
        if (!ok) {
            postError(FACEBOOK_SYNC_HIGHSCORE_MESSAGE, message);
            return false;
        }
        mergeHighScores(answer, false);
        post(FACEBOOK_SYNC_HIGHSCORE_MESSAGE, SOCIAL_MESSAGE_SUCCESS, nullptr);
        return true;
    }

    if (tag == FACEBOOK_GET_FRIEND_BY_LEVEL_TAG) {
        if (!ok) {
            postError(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE, message);
            return false;
        }
        post(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE, SOCIAL_MESSAGE_SUCCESS, friendInfos(answer, "friends"));
        return true;
    }

    if (tag == FACEBOOK_GET_FRIEND_LEVEL_TAG) {
        // A refusal is only logged: no message goes out and the list gathered so far stays as it
        // was.
        if (!ok) return true;
        const int lastLevel = getLastLevelId();
        if (const rapidjson::Value* entries = array(answer, "top_users")) {
            for (const rapidjson::Value& entry : entries->GetArray()) {
                if (!entry.IsObject()) continue;
                const int level = JsonUtil::getInt(entry, "level", 0);
                if (level < 1 || level > lastLevel) {
                    STAGE_LOG_WARN("SocialAdapter: friend %s at level %d skipped (levels run 1 to %d)",
                                   text(entry, "fbId").c_str(), level, lastLevel);
                    continue;
                }
                // Entries are added to the member list, which is not emptied here, so the message
                // below carries the friends of earlier answers as well as those of this one.
                _friendLevels->addObject(FriendLevel::create(text(entry, "fbId"), text(entry, "fbAvatar"), level));
            }
        }
        post(FACEBOOK_GET_FRIEND_LEVEL_TAG, SOCIAL_MESSAGE_SUCCESS, _friendLevels);
        return true;
    }

    if (tag == FACEBOOK_SUBMIT_FRIEND_REQUEST_TAG) {
        if (!ok) {
            postError(FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE, message);
            return false;
        }
        post(FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE, SOCIAL_MESSAGE_SUCCESS, nullptr);
        return true;
    }

    if (tag == FACEBOOK_GET_FRIEND_REQUEST_TAG) {
        if (!ok) {
            postError(FACEBOOK_GET_FRIEND_REQUEST_MESSAGE, message);
            return false;
        }
        // The two lists travel in one dictionary under the server's own member names. Both keys
        // are set even when the answer has neither array, so a listener finds an empty list under
        // each.
        stage::RefDictionary* lists = stage::RefDictionary::create();
        lists->setObject(friendInfos(answer, "help_gifts"), "help_gifts");
        lists->setObject(friendInfos(answer, "request_gifts"), "request_gifts");
        post(FACEBOOK_GET_FRIEND_REQUEST_MESSAGE, SOCIAL_MESSAGE_SUCCESS, lists);
        return true;
    }

    if (tag == FACEBOOK_SEND_GIFT_REQUEST_TAG) {
        if (!ok) {
            postError(FACEBOOK_SEND_FRIEND_GIFT_MESSAGE, message);
            return false;
        }
        RefArray* ids = RefArray::create();
        if (const rapidjson::Value* entries = array(answer, "friends")) {
            for (const rapidjson::Value& entry : entries->GetArray()) {
                // The ids are plain strings, not objects as in the other lists; entries of another
                // type are left out.
                if (entry.IsString()) ids->addObject(RefString::create(std::string(entry.GetString(),
                                                                                   entry.GetStringLength())));
            }
        }
        post(FACEBOOK_SEND_FRIEND_GIFT_MESSAGE, SOCIAL_MESSAGE_SUCCESS, ids);
        return true;
    }

    if (tag == FACEBOOK_MARK_GIFT_RECEIVED_TAG) {
        if (!ok) {
            postError(FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE, message);
            return false;
        }
        post(FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE, SOCIAL_MESSAGE_SUCCESS, nullptr);
        return true;
    }

    if (tag == API_SHOP_GET_SYNC_INFORMATION_TAG) {
        if (!ok) {
            postError(FACEBOOK_SHOP_SYNC_INFO_MESSAGE, message);
            return true;
        }
        JsonUtils::syncInfoFromServer(answer);
        post(FACEBOOK_SHOP_SYNC_INFO_MESSAGE, SOCIAL_MESSAGE_SUCCESS, nullptr);
        return true;
    }

    if (tag == API_GET_LASTEST_ASSET_LINK_TAG) {
        if (ok) post(LASTEST_LINK_MESSAGE, SOCIAL_MESSAGE_SUCCESS, RefString::create(text(answer, "link")));
        else postError(LASTEST_LINK_MESSAGE, message);
        return true;
    }

    STAGE_LOG_WARN("SocialAdapter: answer of an unknown request %s ignored", tag.c_str());
    return true;
}

// Completes a login. A refusal, or a success status without an id, posts the login failure and
// logs the host out; false then keeps the deferred call from running.
bool SocialAdapter::onTokenAnswer(const rapidjson::Value& answer, int status)
{
    const std::string fbId = text(answer, "fbId");
    if (status != STATUS_OK || fbId.empty()) {
        STAGE_LOG_WARN("SocialAdapter: the Facebook login was refused by the server");
        postError(FACEBOOK_LOGIN_FAIL_MESSAGE, "");
        jni_callLogoutFacebook();
        return false;
    }
    const std::string email = text(answer, "fbEmail");
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        // The identity is stored before the success message and the sync below, because both the
        // listeners and syncUserData depend on a stored id.
        config->setFbId(fbId);
        config->setFbEmail(email);
        config->setFbName(text(answer, "fbName"));
        config->setFbAvatar(text(answer, "fbAvatar"));
        config->updateConfigInfo();
    }
    NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_SUCCESS_MESSAGE);
    // Without an e-mail no sync is sent, so the sync message is posted as an error to give its
    // listeners an end to their wait. The login itself still stands, and true lets the deferred
    // call run.
    if (!email.empty()) syncUserData(true);
    else postError(FACEBOOK_SYNC_DATA_MESSAGE, "");
    return true;
}

// Folds the server's scores into the local records in three steps: the single levels, then the
// highest completed level with the one after it, then, if asked, the worlds. Each step only raises
// or unlocks, so merging the same answer twice changes nothing more.
void SocialAdapter::mergeHighScores(const rapidjson::Value& answer, bool unlockWorlds)
{
    const int lastLevel = getLastLevelId();
    int serverMax = 0;
    if (const rapidjson::Value* entries = array(answer, "high_scores")) {
        for (const rapidjson::Value& entry : entries->GetArray()) {
            if (!entry.IsObject()) continue;
            const int levelId = parseLevelNumber(entry);
            if (levelId < 1 || levelId > lastLevel) {
                STAGE_LOG_WARN("SocialAdapter: high score for level \"%s\" skipped (levels run 1 to %d)",
                               text(entry, "level").c_str(), lastLevel);
                continue;
            }
            const int score = JsonUtil::getInt(entry, "myscore", 0);
            // A level without a positive score does not count as completed: it is neither unlocked
            // here nor counted towards serverMax.
            if (score <= 0) continue;
            const int stars = std::clamp(JsonUtil::getInt(entry, "star", 0), 0, MAX_LEVEL_STARS);
            LevelInfo* level = LevelInfo::create(levelId);
            if (!level) continue;
            level->setUnlocked(true);
            // The larger value wins for score and stars separately. With 500 points and 1 star
            // stored, a server entry of 300 points and 5 stars leaves 500 points and 3 stars, the
            // 5 having been clamped first.
            level->setMaxScore(std::max(level->getMaxScore(), score));
            level->setStar(std::max(level->getStar(), stars));
            level->createOrUpdateLevelInfo();
            serverMax = std::max(serverMax, levelId);
        }
    }

    // The server may know less than this device (a level finished offline):
    // the highest completed level only rises.
    int maxLevel = serverMax;
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        // With 12 stored and 9 from the server the result stays 12 and nothing is written; with 15
        // from the server it becomes 15 and is saved.
        maxLevel = std::max(config->getMaxLevel(), serverMax);
        if (maxLevel != config->getMaxLevel()) {
            config->setMaxLevel(maxLevel);
            config->updateConfigInfo();
        }
    }
    // Completing a level opens the next one, so a maximum of 12 opens level 13, and a maximum of 0
    // opens level 1. At the last level there is no successor and the step is skipped.
    if (maxLevel + 1 <= lastLevel) {
        if (LevelInfo* next = LevelInfo::create(maxLevel + 1)) {
            if (!next->getUnlocked()) {
                next->setUnlocked(true);
                next->createOrUpdateLevelInfo();
            }
        }
    }
    if (!unlockWorlds) return;
    // Integer division counts only full worlds: a maximum of 9 opens none, 10 opens world 1, and
    // 23 opens worlds 1 and 2. Worlds already open are not written again.
    for (int worldId = 1; worldId <= maxLevel / LEVELS_PER_WORLD; ++worldId) {
        WorldInfo* world = WorldInfo::create(worldId);
        if (world && !world->getUnlocked()) {
            world->setUnlocked(true);
            world->createOrUpdateWorldInfo();
        }
    }
}
