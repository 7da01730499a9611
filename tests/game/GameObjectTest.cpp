// Map object basics: the name tables of level maps, the default contact
// body, and the save and removal callbacks.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <ostream>

#include "LevelTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/ui/Label.h"
#include "game/GameObject.h"
#include "game/GameObjectTypes.h"

using stage::Vec2;
namespace fs = std::filesystem;

namespace {

// Checks map objects from three sides: the numbers that map names turn into, the physics body an
// object builds for itself, and what it does when saved, removed or scored. The name checks are
// table driven: a NameCase row goes through lookUp to one of six lookup functions, and the number
// returned is compared with the row's. The other tests create objects directly, without loading a
// map. Where a body is made, the test's own b2World holds it, so clearBody has to run before that
// world goes out of scope.
struct NameCase {
    const char* table;
    const char* name;
    int expected;
};

// A table name other than the first five falls through to the treasure lookup, so a misspelt table
// in a row would be checked against treasure numbers instead of being reported.
int lookUp(const NameCase& c)
{
    // Copied into a std::string so that == compares the text and not two pointers.
    const std::string table = c.table;
    if (table == "terrain") return getTerrainType(c.name);
    if (table == "water") return getWaterType(c.name);
    if (table == "waterEnvironment") return getWaterEnvironmentType(c.name);
    if (table == "bonus") return getBonusType(c.name);
    if (table == "enemy") return getEnemyType(c.name);
    return getTreasureType(c.name);
}

// The same name can mean different numbers by table: "Web" is 38 as an enemy and 15 as treasure.
// An unknown name gives 0 except for treasure, where 0 is already Coin and 15 stands for no match.
// Near misses such as "rock", "Bugs" and "RivivalPoint" pin down that the whole name must match,
// case included. Keep each pair of table and name unique, because the pair becomes the test's
// name.
const NameCase NAME_CASES[] = {
    {"terrain", "Rock", 3},          {"terrain", "RockBg", 16},         {"terrain", "WeakRock", 5},
    {"terrain", "TreasureRock", 6},  {"terrain", "TreasureSecret", 7},  {"terrain", "GhostRock", 17},
    {"terrain", "Depth", 8},         {"terrain", "Rope", 9},            {"terrain", "Invisible", 11},
    {"terrain", "RockToJump", 12},   {"terrain", "LockRock", 13},       {"terrain", "StartPoint", 2},
    {"terrain", "Complete", 1},      {"terrain", "Revival", 10},        {"terrain", "Tutorial", 14},
    {"terrain", "SpineRoot", 15},    {"terrain", "RivivalPoint", 0},    {"terrain", "rock", 0},
    {"terrain", "", 0},              {"terrain", "Coin", 0},            {"water", "Water", 46},
    {"water", "water", 0},           {"waterEnvironment", "WaterEnvironment", 18},
    {"waterEnvironment", "Water", 0}, {"bonus", "Coin", 19},            {"bonus", "Kem", 20},
    {"bonus", "Gem", 21},            {"bonus", "Life", 22},             {"bonus", "Blood", 23},
    {"bonus", "Star", 0},            {"bonus", "Heart", 0},             {"enemy", "SpineTurtle", 26},
    {"enemy", "SpineTrap", 39},      {"enemy", "SpineTrap1", 40},       {"enemy", "SpinePorcupine", 27},
    {"enemy", "Bug", 25},            {"enemy", "RedFaceMonkey", 29},    {"enemy", "PoisonButterfly", 28},
    {"enemy", "CanivorousFlower", 30}, {"enemy", "TeethFish", 31},      {"enemy", "Web", 38},
    {"enemy", "BoxTrap", 37},        {"enemy", "LongXayDa", 32},        {"enemy", "BrakkLaoDaiBoss", 33},
    {"enemy", "TeskDaiCaBoss", 34},  {"enemy", "VommSatThuBoss", 35},   {"enemy", "ZuvSieuNhanBoss", 36},
    {"enemy", "ZuvSieuNhan", 0},     {"enemy", "Bugs", 0},              {"treasure", "Coin", 0},
    {"treasure", "Kem", 1},          {"treasure", "Life", 2},           {"treasure", "Blood", 3},
    {"treasure", "Gem", 4},          {"treasure", "SpineTurtle", 9},    {"treasure", "SpinePorcupine", 10},
    {"treasure", "Bug", 11},         {"treasure", "PoisonButterfly", 12}, {"treasure", "BoxTrap", 13},
    {"treasure", "Coins", 15},       {"treasure", "Web", 15},           {"treasure", "", 15},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in NameCase's namespace;
// without it a failing row is printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.table << " \"" << c.name << "\"";
}

class MapNames : public testing::TestWithParam<NameCase> {};

TEST_P(MapNames, NameGivesItsKind)
{
    EXPECT_EQ(lookUp(GetParam()), GetParam().expected) << GetParam().table << " \"" << GetParam().name << "\"";
}

// "enemy_Bug", "treasure_Empty": the table and the name looked up.
INSTANTIATE_TEST_SUITE_P(AllTables, MapNames, testing::ValuesIn(NAME_CASES),
                         [](const testing::TestParamInfo<NameCase>& tested) {
                             // GoogleTest accepts only letters, digits and underscores here, so a
                             // row whose name has a space or a hyphen needs converting first.
                             const std::string name = tested.param.name;
                             return std::string(tested.param.table) + "_" + (name.empty() ? "Empty" : name);
                         });

// Records which node each callback was given.
class Receiver : public stage::Ref {
public:
    void onSave(stage::Node* node) { saved.push_back(node); }
    void onClean(stage::Node* node) { cleaned.push_back(node); }
    // Plain pointers, not retained: they serve only to compare addresses with the objects the test
    // made.
    std::vector<stage::Node*> saved;
    std::vector<stage::Node*> cleaned;
};

class GameObjectTest : public level_test::LevelTest {};

// The numbers follow from 32 points to a metre: position (96, 48) becomes (3, 1.5). A node
// rotation of 90 degrees becomes a body angle of minus half pi, because the two count angles in
// opposite directions.
TEST_F(GameObjectTest, DefaultBodyIsASensorBoxHalfTheSpriteInMetresFollowingTheNode)
{
    b2World world(b2Vec2(0.f, 0.f));
    GameObject* object = GameObject::create();
    object->setContentSize(stage::Size(64.f, 32.f));
    object->setPosition(Vec2(96.f, 48.f));
    object->setRotation(90.f);
    EXPECT_EQ(object->getTag(), nullptr);
    object->createBody(&world);

    b2Body* body = object->getTag();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The body carries its object's address, which is how code holding only a b2Body gets back to
    // the GameObject.
    EXPECT_EQ(reinterpret_cast<GameObject*>(body->GetUserData().pointer), object);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 10.f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    const auto* box = static_cast<const b2PolygonShape*>(fixture->GetShape());
    ASSERT_EQ(box->m_count, 4);
    // The box is centred on the body's origin, so the largest vertex coordinate on an axis is the
    // half extent on that axis.
    float maxX = 0.f;
    float maxY = 0.f;
    for (int i = 0; i < box->m_count; ++i) {
        maxX = std::max(maxX, box->m_vertices[i].x);
        maxY = std::max(maxY, box->m_vertices[i].y);
    }
    // The bounding box of a sprite turned by 90 degrees is 32 x 64.
    EXPECT_FLOAT_EQ(maxX, 0.5f);
    // Half of 64 points is 32, which is one metre; the 32-point width gives half a metre in the
    // same way.
    EXPECT_FLOAT_EQ(maxY, 1.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(body->GetAngle(), -std::numbers::pi_v<float> / 2.f);

    // The body count shows that the body was destroyed in the world, not merely forgotten by the
    // object.
    object->clearBody();
    EXPECT_EQ(object->getTag(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0);
    // The node's own tag is still there beside the body accessor.
    object->setTag(7);
    // The const overload and the base class return the integer tag, while getTag on a non-const
    // GameObject returns the body; hence the casts.
    EXPECT_EQ(static_cast<const GameObject*>(object)->getTag(), 7);
    EXPECT_EQ(static_cast<stage::Node*>(object)->getTag(), 7);
}

// Without rotation the sides stay as they are: 64 / 2 / 32 = 1 and 32 / 2 / 32 = 0.5.
TEST_F(GameObjectTest, UpturnedSpriteGetsAHalfExtentBoxOfOneByAHalfMetre)
{
    b2World world(b2Vec2(0.f, 0.f));
    GameObject* object = GameObject::create();
    object->setContentSize(stage::Size(64.f, 32.f));
    object->createBody(&world);
    const auto* box = static_cast<const b2PolygonShape*>(object->getTag()->GetFixtureList()->GetShape());
    for (int i = 0; i < box->m_count; ++i) {
        EXPECT_FLOAT_EQ(std::abs(box->m_vertices[i].x), 1.0f);
        EXPECT_FLOAT_EQ(std::abs(box->m_vertices[i].y), 0.5f);
    }
    object->clearBody();
}

// Both objects get both callbacks, so a save reported as a removal, or the reverse, would show up
// in the wrong list.
TEST_F(GameObjectTest, SaveAndRemoveReportToTheirCallbackAndLeaveTheParent)
{
    Receiver receiver;
    stage::Node* parent = stage::Node::create();
    GameObject* saved = GameObject::create();
    GameObject* removed = GameObject::create();
    for (GameObject* object : {saved, removed}) {
        parent->addChild(object);
        object->setSaveInstanceCallback(&receiver, callfuncN_selector(Receiver::onSave));
        object->setCleanInstanceCallback(&receiver, callfuncN_selector(Receiver::onClean));
    }
    saved->saveInstaneState();
    removed->removeInstance();
    EXPECT_EQ(receiver.saved, std::vector<stage::Node*>{saved});
    EXPECT_EQ(receiver.cleaned, std::vector<stage::Node*>{removed});
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(GameObjectTest, ScoreLabelRisesOnlyOverKindsThatScore)
{
    // The score font under the name the game asks for.
    const fs::path fonts = dir / "fonts";
    fs::create_directories(fonts);
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The label needs a real font file, so a machine without this one skips the test instead of
    // failing it.
    if (!fs::exists(font)) GTEST_SKIP() << "no TrueType font to stand in for the score font";
    fs::copy_file(font, fonts / "BerlinSansFBDemi-Bold.ttf");
    stage::FileUtils::getInstance()->addSearchPath(fonts.string());

    GameObject* gem = GameObject::create();
    gem->setObjectType(GAME_OBJECT_TYPE_2_GEM);
    gem->runAnimBonusScore();
    EXPECT_EQ(gem->getChildrenCount(), 0u);

    GameObject* bug = GameObject::create();
    bug->setObjectType(GAME_OBJECT_TYPE_2_BUG);
    bug->setContentSize(stage::Size(40.f, 20.f));
    bug->runAnimBonusScore();
    ASSERT_EQ(bug->getChildrenCount(), 1u);
    auto* label = dynamic_cast<stage::Label*>(bug->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "+45");
    // Half the width of 40 and the full height of 20: the label starts at the middle of the top
    // edge.
    EXPECT_EQ(label->getPosition(), Vec2(20.f, 20.f));
    EXPECT_EQ(label->getNumberOfRunningActions(), 2u);
}

} // namespace
