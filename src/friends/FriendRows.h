#pragma once
// The pieces the messages tables share: the row background, the friend's
// picture and name, and the button for the whole list below the table.
#include <functional>
#include <string>

namespace stage {
class MenuItemSprite;
class Node;
class TableViewCell;
struct Vec2;
}
class FriendInfo;

namespace FriendRows {

// The background picture at (0, 0), anchored at its lower-left corner;
// null when it is missing.
stage::Node* addBackground(stage::TableViewCell* cell, const char* frame);
// The friend's Facebook picture, its lower-left corner at (x, y), asked at
// the placeholder's size times `scale`.
void addPicture(stage::TableViewCell* cell, const FriendInfo* info, float x, float y, float scale);
// The button that acts on every listed friend at once, at `place` on
// `table` above its rows; a tap clicks and calls `onTap`. Null when its
// picture is missing.
stage::MenuItemSprite* addAllButton(stage::Node* table, const char* frame, const stage::Vec2& place,
                                    std::function<void()> onTap);

} // namespace FriendRows
