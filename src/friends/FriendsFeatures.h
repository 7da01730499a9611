#pragma once
// Plugs the friends' features into the screens that lead to them: the
// no-lives popup's ask-friends button, the friends' scores asked for by
// the end-of-level dialogs, and friends' pictures downloaded into the rows.
// The start-up calls it once.
namespace FriendsFeatures {

void install();

} // namespace FriendsFeatures
