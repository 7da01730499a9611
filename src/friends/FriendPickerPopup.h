#pragma once
// What the two friend pickers share: a board with the friends' list, a busy
// spinner and an information line, and the friends loaded page by page from
// the host (one page at a time; the next when the list is pulled past its
// end). Errors and a missing network are told only while the list is empty:
// a list already shown stays.
#include <optional>
#include <string>

#include "friends/SendRequestTable.h"
#include "ui/BasePopup.h"

namespace stage {
class Label;
}
class LoadingItem;
class SocialMessage;

class FriendPickerPopup : public BasePopup, public SendRequestTableDelegate {
public:
    static constexpr const char* BOARD = "popup_background_04.png";
    static constexpr const char* SHEET = "popup_sendrequest.plist";
    static constexpr float TABLE_WIDTH = 350.f;
    static constexpr float TABLE_HEIGHT = 175.f;
    static constexpr const char* INFO_FONT = "arial.ttf";
    static constexpr float INFO_FONT_SIZE = 16.f;
    static constexpr const char* ERROR_TEXT =
        "There was a problem while processing your request. Please try again later.";
    static constexpr const char* NO_NETWORK_TEXT = "No internet connection was found. Please try again later.";

    ~FriendPickerPopup() override;

    void createBackgroundPopup() override;
    // Starts loading when nothing is listed or loading, then shows the popup.
    void showDialog(stage::Ref* sender) override;

    // Asks the host for the next page (nothing while one loads or after the last).
    void loadNextFriendsPage();
    void tableDidScrollToBottom() override;
    // The host's page answer: handled on the next frame.
    void runActionOnGetInvitableFriendListFinished(stage::Ref* message);
    void onGetInvitableFriendListFinished(stage::Ref* message);

    // The cursor of the next page: "" asks for the first, none after the last.
    const std::optional<std::string>& getNextPageId() const { return _nextPageId; }
    void setNextPageId(const std::optional<std::string>& id) { _nextPageId = id; }
    bool getIsLoading() const { return _loading; }
    SendRequestTable* getTable() const { return _table; }
    LoadingItem* getSpinner() const { return _spinner; }
    // The information line as shown ("" while hidden).
    std::string getInfoText() const;

protected:
    FriendPickerPopup() = default;
    // Friends a page asks the host for.
    virtual int getPageSize() const = 0;
    virtual SendRequestPopupType getPickerType() const = 0;
    // The title on the board.
    virtual void createTitle() = 0;
    // Extra loading when the popup opens on an empty list.
    virtual void startExtraLoading() {}
    void showInfo(const char* text);

    SendRequestTable* _table = nullptr;
    LoadingItem* _spinner = nullptr;
    stage::Label* _infoLabel = nullptr;
    bool _loading = false;
    std::optional<std::string> _nextPageId = std::string();
    SocialMessage* _pageAnswer = nullptr;
};
