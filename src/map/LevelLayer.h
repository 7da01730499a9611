#pragma once
// The world map: every world side by side on one horizontally scrolling
// strip, the level icons at their catalogue places with numbers, diamonds and
// stars, the player's marker on the next level (walking there after a new
// completion), friends on the levels they reached, the wallet counters, and
// the back, invite and store buttons. A tap on a playable level opens the
// pre-level popup. Building the map also unlocks a world whose gate level was
// just completed, refills an empty lives stock, and now and then asks for a
// store rating.
//
// The screens around it are joined through hooks so that the map works on
// its own: the pre-level popup, the shop, the invitation, the first scene,
// and the avatar pictures.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

namespace stage {
class Event;
class EventListenerKeyboard;
class EventListenerMouse;
class EventListenerTouchOneByOne;
class Label;
class Scene;
class ScrollView;
class Sprite;
class Touch;
enum class KeyCode : int;
}

class CloudSprite;
class InfoDialog;
class LevelItem;
class WorldInfo;

class LevelLayer : public stage::Layer {
public:
    // Tags of the strip's nodes.
    static constexpr int WORLD_NODE_TAG_BASE = 800;
    static constexpr int LEVEL_NODE_TAG = 42;
    static constexpr int PLAYER_AVATAR_TAG = 14;
    static constexpr int FRIEND_AVATAR_TAG = 27;
    // The border of a friend's avatar (removed before the next answer's).
    static constexpr int FRIEND_MARKER_TAG = 26;
    // The z order of the popups over the map.
    static constexpr int POPUP_Z = 99;
    // The hidden popups the map holds, and the messages popup once opened.
    static constexpr int INVITE_POPUP_TAG = 33;
    static constexpr int ASK_LIVES_POPUP_TAG = 34;
    static constexpr int MESSAGES_POPUP_TAG = 35;

    // A touch that moves farther than this is a drag, never a tap.
    static constexpr float TAP_SLOP_PT = 20.f;
    static constexpr int REQUIRED_TAPS = 1;

    // The marker stands this far below its level's place.
    static constexpr float MARKER_DROP_PT = 20.f;
    static constexpr float MARKER_WALK_DELAY_S = 0.2f;
    static constexpr float MARKER_WALK_SECONDS = 1.5f;
    // Opening on a level: the strip starts with the level this far from the
    // left edge and glides until it is SCROLL_REST_X_PT from it.
    static constexpr float SCROLL_START_X_PT = 400.f;
    static constexpr float SCROLL_REST_X_PT = 300.f;
    static constexpr float SCROLL_SECONDS = 1.f;
    // The world index that never shows a lock.
    static constexpr int LOCKLESS_WORLD_INDEX = 5;
    static constexpr float UNLOCK_DELAY_S = 0.5f;
    static constexpr float LOCK_GROW_SCALE = 1.3f;
    static constexpr float LOCK_GROW_SECONDS = 1.f;
    static constexpr float LOCK_FADE_SECONDS = 0.5f;

    static constexpr int CLOUD_COUNT = 10;
    // A cloud that drifts past this x comes back beyond the strip's end.
    static constexpr float CLOUD_EXIT_X_PT = -200.f;
    static constexpr float CLOUD_REENTRY_MARGIN_PT = 200.f;
    static constexpr int CLOUD_SPEED_KINDS = 4;

    static constexpr float NOTICE_FADE_SECONDS = 0.3f;
    static constexpr float REWARD_FLY_SECONDS = 1.f;
    static constexpr int INVITE_REWARD_GEMS = 10;

    // Keyboard scrolling: a press moves the strip by a step, holding keeps
    // it moving (points per frame).
    static constexpr float KEY_SCROLL_STEP_PT = 120.f;
    static constexpr float KEY_SCROLL_SPEED_PT = 12.f;

    // The rating question: after this many map visits without it, and never
    // once it was shown this many times (a Yes counts as all of them).
    static constexpr int RATE_VISITS_BETWEEN = 4;
    static constexpr int RATE_MAX_SHOWN = 3;
    static constexpr int RATE_MIN_MAX_LEVEL = 3;
    static constexpr const char* RATE_STORE_URL = "market://details?id=zq.quillfen.mossvale";

    static constexpr const char* MUSIC = "sync_assets/sound/menu_bg.ogg";
    static constexpr const char* UNLOCK_SOUND = "sync_assets/sound/UnlockWorld.ogg";
    static constexpr const char* MARKER_FRAME = "level/avata_border.png";
    static constexpr const char* PLAYER_AVATAR_PICTURE = "raws/player_avatar.png";
    static constexpr const char* FRIEND_AVATAR_PICTURE = "raws/avatar_notify.png";
    static constexpr const char* BACK_FRAME = "level/level_back_icon.png";
    static constexpr const char* INVITE_FRAME = "level/friend_add_icon.png";
    static constexpr const char* STORE_FRAME = "level/store_icon.png";
    static constexpr const char* MAP_CATEGORY = "MapCategory";

    // What the hooks receive and give.
    using LevelPopupOpener = std::function<void(stage::Node* parent, int level)>;
    using SceneFactory = std::function<stage::Scene*()>;

    // A new scene holding an initialised map; null when the map cannot be built.
    static stage::Scene* scene();
    static LevelLayer* create();
    // The map of the running scene, or null.
    static LevelLayer* getRunningLayer();

    // A tap on a playable level: the pre-level popup, added to `parent`.
    // Unset, the loading scene opens towards the level directly.
    static void setLevelPopupOpener(LevelPopupOpener opener);
    // The store button's shop; unset, the button logs and the map stays.
    static void setShopSceneFactory(SceneFactory factory);
    // Where the back button and key go; unset, they log and the map stays.
    static void setBackSceneFactory(SceneFactory factory);
    // Every hook back to its default.
    static void resetHooks();

    // The "map" section of the state file for the running map, or null.
    static std::string makeStateJson();
    static void registerStateSection();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Buttons and icons.
    void onLevelIconClick(stage::Ref* sender);
    void onStoreClick(stage::Ref* sender);
    void onBackClick(stage::Ref* sender);
    void onFacebookTouch(stage::Ref* sender);
    // What a tap on level n does once it is known to be the level's icon.
    void openLevel(int level);

    // Building and refreshing.
    void scrollMaxLevel();
    void createLevelLayout();
    void updateLevelLayout();
    void updateLevelLayoutExtension();
    void createInfoMenu();
    void updateInfoMenu();
    void createActionButton();
    void createDialogs();
    void setListeners();
    void checkToShowRateMe();
    void rateMe();
    void rateMeLater();
    void UnlockAnima();
    void animLifeFacebookReward();
    void animGemFacebookReward();
    void finishAnimReward(stage::Node* icon);
    // Friends' avatars from the list of FriendLevel records; levels outside
    // the catalogue are skipped.
    void showFriendLevels(stage::Ref* friendLevels);

    // The tap recogniser and the keys.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    void onTouchMoved(stage::Touch* touch, stage::Event* event);
    void onTouchEnded(stage::Touch* touch, stage::Event* event);
    void onTouchCancelled(stage::Touch* touch, stage::Event* event);
    void onKeyPressed(stage::KeyCode code);
    void onKeyReleased(stage::KeyCode code);

    // The place of level n on the strip (content-node points, the marker's
    // drop included); false for a level the catalogue does not have.
    bool getLevelPoint(int level, stage::Vec2& point) const;
    // The number of the catalogue's last level (0 without worlds).
    int getLastLevel() const;
    // The level the marker stands on (or walks to).
    int getMarkerLevel() const { return _markerLevel; }
    // The strip's horizontal offset (0 at its start, negative further on).
    float getScroll() const;
    // Scrolls by `dx` points (positive shows later worlds), within the strip.
    void scrollBy(float dx);
    void onMouseScroll(float notches);
    std::vector<int> getUnlockedWorlds() const;

    stage::ScrollView* getScrollView() const { return _scrollView; }
    stage::Sprite* getContentNode() const { return _contentNode; }
    const stage::Vector<LevelItem*>& getLevelItems() const { return _levelItems; }
    // The icon (not the diamond) of level n, or null.
    LevelItem* getLevelIcon(int level) const;
    const stage::Vector<WorldInfo*>& getWorlds() const { return _worlds; }
    const stage::Vector<CloudSprite*>& getClouds() const { return _clouds; }
    stage::Sprite* getPlayerMarker() const { return _playerMarker; }
    stage::Sprite* getUnlockedWorldLock() const { return _unlockedWorldLock; }
    bool getWorldUnlockedNow() const { return _worldUnlockedNow; }
    InfoDialog* getRateDialog() const { return _rateDialog; }
    stage::Sprite* getInviteNotice() const { return _inviteNotice; }
    std::vector<stage::Node*> getFriendMarkers() const;
    int getHelpGifts() const { return _helpGifts; }
    int getRequestGifts() const { return _requestGifts; }
    float getContentWidth() const { return _contentWidth; }
    // The counters as shown: lives, coins, gems, ice creams.
    std::vector<std::string> getCounterTexts() const;

protected:
    LevelLayer() = default;

private:
    // The sum of the widths of the worlds before world index `worldIndex`.
    float widthBefore(int worldIndex) const;
    // Puts the strip so that `level` starts SCROLL_START_X_PT from the left
    // and glides to SCROLL_REST_X_PT (within the strip's ends).
    void scrollToLevel(int level, bool glide);
    float clampScroll(float offset) const;
    // The level the map was left for, when it is still worth showing.
    int getPlayedLevel() const;
    void fadeInviteNotice(bool in);
    void stopRecognising();
    void showFriendMessages();
    stage::Node* createAvatarPicture(const std::string& fbId, const char* placeholder);
    stage::Sprite* createAvatarBorder(const std::string& fbId, int avatarTag, const char* placeholder);
    void observe(const char* name, const std::function<void(stage::Ref*)>& handler);
    void removeObservers();
    void refreshMap();

    stage::Size _screenSize;
    stage::Vec2 _visibleOrigin;
    stage::Vector<WorldInfo*> _worlds;
    stage::Vector<CloudSprite*> _clouds;
    bool _cloudsMade = false;
    float _contentWidth = 0.f;
    stage::Sprite* _contentNode = nullptr;
    stage::ScrollView* _scrollView = nullptr;
    stage::Vector<LevelItem*> _levelItems;
    LevelItem* _touchedItem = nullptr;
    stage::Vec2 _tapStart;
    stage::Vec2 _tapEnd;
    int _tapCount = 0;
    int _requiredTaps = REQUIRED_TAPS;
    bool _recognising = false;
    stage::Label* _lifeLabel = nullptr;
    stage::Label* _coinLabel = nullptr;
    stage::Label* _gemLabel = nullptr;
    stage::Label* _iceCreamLabel = nullptr;
    InfoDialog* _rateDialog = nullptr;
    stage::Sprite* _unlockedWorldLock = nullptr;
    bool _worldUnlockedNow = false;
    stage::Sprite* _playerMarker = nullptr;
    stage::Sprite* _inviteNotice = nullptr;
    stage::Node* _inviteItem = nullptr;
    int _helpGifts = 0;
    bool _messagesShown = false;
    int _requestGifts = 0;
    int _markerLevel = 1;
    // -1, 0 or 1 while an arrow key holds the strip moving.
    int _keyScroll = 0;
    bool _observing = false;
    stage::EventListenerTouchOneByOne* _touchListener = nullptr;
    stage::EventListenerKeyboard* _keyListener = nullptr;
    stage::EventListenerMouse* _wheelListener = nullptr;
};
