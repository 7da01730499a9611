// The profiles file that stands in for Facebook: tokens, defaults shared with
// the desktop host, and friendship.
#include "ServerFixture.h"

namespace pocko::server::test {
namespace {

// A failed parse is recorded but does not stop the test, and the pointer returned is then null.
std::unique_ptr<ProfilesFile> parse(const std::string& text) {
    setLogQuiet(true);
    std::string error;
    auto file = ProfilesFile::parse(text, "test", error);
    EXPECT_TRUE(file) << error;
    return file;
}

// A set makes the comparison independent of the order in which friends are listed.
std::set<std::string> friendIds(const ProfilesFile& file, const std::string& id) {
    std::set<std::string> ids;
    for (const auto& ref : file.friendsOf(id)) ids.insert(ref.fbId);
    return ids;
}

// Token and application must both match. "token-an" is a prefix of a real token, so a partial
// match would show up here.
TEST(ProfilesFile, TokensNameTheirProfileForTheirApplicationOnly) {
    auto file = parse(DEFAULT_PROFILES);
    ASSERT_EQ(file->size(), 3u);
    auto ann = file->verifyToken("token-ann", "app");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->fbId, "1001");
    EXPECT_EQ(ann->email, "ann@example.org");
    EXPECT_FALSE(file->verifyToken("token-ann", "other-app"));
    EXPECT_FALSE(file->verifyToken("token-an", "app"));
    EXPECT_FALSE(file->verifyToken("", "app"));
}

// The profile gives no id, name, email or token, so what is checked below comes from the defaults.
TEST(ProfilesFile, AHostSettingsFileIsOneProfileWithTheHostsDefaults) {
    auto file = parse(R"({"profiles": [{"network": true, "facebook": {"logged_in": true, "friends": []}}]})");
    auto player = file->verifyToken("desktop-access-token", "000000000000000");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->fbId, "100000000000001");
    EXPECT_EQ(player->name, "Desktop Player");
    EXPECT_EQ(player->email, "player@desktop.invalid");
}

// An id that no profile has yields an empty list, not an error.
TEST(ProfilesFile, FriendshipGoesBothWaysWithTheFriendsOwnName) {
    auto file = parse(DEFAULT_PROFILES);
    EXPECT_EQ(friendIds(*file, "1001"), (std::set<std::string>{"1002"}));
    EXPECT_EQ(friendIds(*file, "1002"), (std::set<std::string>{"1001"}));
    EXPECT_TRUE(friendIds(*file, "1003").empty());
    EXPECT_EQ(file->friendsOf("1001")[0].avatar, "http://pictures.invalid/bob.png");
    EXPECT_TRUE(file->friendsOf("nobody").empty());
}

TEST(ProfilesFile, ProfilesReusingAnIdEmailOrTokenAreLeftOut) {
    auto file = parse(R"({"profiles": [
      {"id": "1", "email": "a@x", "token": "t1"},
      {"id": "1", "email": "b@x", "token": "t2"},
      {"id": "2", "email": "a@x", "token": "t3"},
      {"id": "3", "email": "c@x", "token": "t1"},
      {"id": "", "email": "d@x", "token": "t4"},
      "not a profile",
      {"id": "5", "email": "e@x", "token": "t5", "friends": "nobody"}
    ]})");
    // Two of the seven entries stay. The first claims id "1", "a@x" and "t1"; the next three
    // repeat one of these each, the fifth has an empty id and the sixth is no object. The last is
    // kept although its friends value is not a list.
    EXPECT_EQ(file->size(), 2u);
    // The first holder of "t1" keeps it; the later entry with id "3" does not take it over.
    EXPECT_EQ(file->verifyToken("t1", "000000000000000")->fbId, "1");
    EXPECT_FALSE(file->verifyToken("t2", "000000000000000"));
    EXPECT_TRUE(file->verifyToken("t5", "000000000000000"));
}

TEST(ProfilesFile, WhatIsNoProfilesDocumentIsRefusedWithAReason) {
    for (const char* text : {"", "{", "[]", "{\"profiles\": {}}", "{\"other\": []}"}) {
        // Declared inside the loop, so a message left by one text cannot pass for the next.
        std::string error;
        EXPECT_FALSE(ProfilesFile::parse(text, "test", error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(ProfilesFile::load("/nonexistent/profiles.json", error));
    // The reason has to name the path, so that whoever reads the log knows which file failed.
    EXPECT_NE(error.find("/nonexistent/profiles.json"), std::string::npos);
}

} // namespace
} // namespace pocko::server::test
