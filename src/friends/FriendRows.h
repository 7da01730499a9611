#pragma once
// The row pieces the messages tables share: the row background, the friend's
// picture and name.
#include <string>

namespace stage {
class Node;
class TableViewCell;
}
class FriendInfo;

namespace FriendRows {

// The background picture at (0, 0), anchored at its lower-left corner;
// null when it is missing.
stage::Node* addBackground(stage::TableViewCell* cell, const char* frame);
// The friend's Facebook picture, its lower-left corner at (x, y), asked at
// the placeholder's size times `scale`.
void addPicture(stage::TableViewCell* cell, const FriendInfo* info, float x, float y, float scale);

} // namespace FriendRows
