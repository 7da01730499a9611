#pragma once
// Friends' results on one level, best first as the server ranks them. A
// player without a Facebook id sees a login prompt instead: its button logs
// in and then asks for the level's friends; the owner hands the answer to
// setFriends and calls refresh.
#include "friends/BaseTableView.h"

class HighScoreTable : public BaseTableView {
public:
    static constexpr float ROW_HEIGHT = 58.f;
    static constexpr int LOGIN_PROMPT_TAG = 4;
    static constexpr int LOGIN_TEXT_TAG = 5;
    static constexpr const char* SHEET = "table_highscore.plist";
    static constexpr const char* LOGIN_BUTTON = "highscore_face.png";
    static constexpr const char* ROW_BACKGROUND = "highscore_item_bg.png";
    static constexpr const char* SCORE_FONT = "fonts/font_bubble.fnt";

    static HighScoreTable* create(const stage::Size& size);

    void createUI() override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;

    int getLevelID() const { return _levelId; }
    void setLevelID(int level) { _levelId = level; }
    // Rebuilds and shows the table, hiding the login prompt.
    void refresh();
    // The login prompt's button: asks for the level's friends, logging in first.
    void onFBLogin();
    bool getIsLoginPromptShown() const;

protected:
    HighScoreTable() = default;
    void fillCell(stage::TableViewCell* cell, ssize_t idx) override;

private:
    void setLoginPromptVisible(bool visible);
    int _levelId = 0;
    stage::Node* _loginPrompt = nullptr;
    stage::Node* _loginText = nullptr;
};
