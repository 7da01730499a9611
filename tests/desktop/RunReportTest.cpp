/*
 * Checks the text that RunReport produces for a run: class names, trace lines, the state JSON and
 * the number format behind them. Everything happens in process on small scene trees, without
 * starting the game. Trace values and state sections come from callbacks that a test registers
 * first and that are called when a line or the JSON is made. Those registrations and the Director
 * outlive a single test, so the fixture resets both after each one.
 */
#include "engine/platform/RunReport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

using stage::RunReport;

namespace fixture {
// Adds no behaviour to Layer: the tests only look at its type name. The named namespace gives that
// name a prefix which the report has to strip.
class WorldMapLayer : public stage::Layer {
public:
    static WorldMapLayer* create()
    {
        auto* layer = new WorldMapLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
};
// A plain scene whose name merely starts like a transition's.
class TransitionsManager : public stage::Scene {
public:
    static TransitionsManager* create()
    {
        auto* scene = new TransitionsManager();
        scene->init();
        scene->autorelease();
        return scene;
    }
};
} // namespace fixture

namespace {

class RunReportTest : public ::testing::Test {
protected:
    // The state test ends with sections still registered, and the transition test leaves a scene
    // on the Director; neither may reach the next test.
    void TearDown() override
    {
        RunReport::clear();
        stage::Director::getInstance()->reset();
    }
};

} // namespace

TEST_F(RunReportTest, ClassNamesAreDemangledWithoutNamespaces)
{
    EXPECT_EQ(RunReport::getClassName(nullptr), "");
    EXPECT_EQ(RunReport::getClassName(stage::Layer::create()), "Layer");
    EXPECT_EQ(RunReport::getClassName(fixture::WorldMapLayer::create()), "WorldMapLayer");
}

TEST_F(RunReportTest, MainLayerIsTheFirstChildInDrawOrder)
{
    stage::Scene* scene = stage::Scene::create();
    EXPECT_EQ(RunReport::getMainLayerClassName(nullptr), "");
    // A scene without children is reported under its own class name.
    EXPECT_EQ(RunReport::getMainLayerClassName(scene), "Scene");
    // The layer added first has the higher order, so an answer based on insertion order would be
    // `Layer` and fail.
    scene->addChild(stage::Layer::create(), 1);
    scene->addChild(fixture::WorldMapLayer::create(), 0);
    EXPECT_EQ(RunReport::getMainLayerClassName(scene), "WorldMapLayer");
}

TEST_F(RunReportTest, TransitionIsReportedAsItself)
{
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* first = stage::Scene::create();
    first->addChild(stage::Layer::create());
    director->runWithScene(first);
    director->mainLoop();
    stage::Scene* next = stage::Scene::create();
    next->addChild(fixture::WorldMapLayer::create());
    stage::TransitionScene* fade = stage::TransitionFade::create(0.5f, next);
    ASSERT_NE(fade, nullptr);
    // The incoming scene already holds a WorldMapLayer, yet the fade's own name is expected. The
    // manager below is the opposite case: its name begins with `Transition`, but it is an ordinary
    // scene, so its layer is named.
    EXPECT_EQ(RunReport::getMainLayerClassName(fade), "TransitionFade");

    stage::Scene* manager = fixture::TransitionsManager::create();
    manager->addChild(fixture::WorldMapLayer::create());
    EXPECT_EQ(RunReport::getMainLayerClassName(manager), "WorldMapLayer");
}

TEST_F(RunReportTest, TraceFieldsComeFromTheProviderWhileItReports)
{
    EXPECT_EQ(RunReport::getTraceHeader(), "frame,scene,x,y,status,map_x,map_y");
    EXPECT_EQ(RunReport::makeTraceLine(3, "Intro"), "3,Intro,,,,,");
    bool inLevel = true;
    // `inLevel` is captured by reference, so flipping it below changes the next line without
    // registering again. When the provider returns false its values are dropped, although it has
    // filled them in.
    RunReport::setTraceProvider([&](stage::TraceFields& f) {
        f.x = 120.5;
        f.y = 64;
        f.status = 7;
        f.mapX = -1.0 / 3.0;
        f.mapY = 0;
        return inLevel;
    });
    EXPECT_EQ(RunReport::makeTraceLine(12, "GameScene"), "12,GameScene,120.5,64,7,-0.333,0");
    inLevel = false;
    EXPECT_EQ(RunReport::makeTraceLine(13, "GameScene"), "13,GameScene,,,,,");
    RunReport::setTraceProvider(nullptr);
    EXPECT_EQ(RunReport::makeTraceLine(14, "GameScene"), "14,GameScene,,,,,");
}

TEST_F(RunReportTest, StateHoldsEverySectionInKeyOrder)
{
    // The names are registered out of order on purpose, so the order checked at the end cannot
    // come from the calls.
    RunReport::setSection("score", [] { return std::string("{\"3\": 240, \"19\": 10}"); });
    RunReport::setSection("level", [] { return std::string("12"); });
    // Text that is not valid JSON must come out as null, so one bad section does not make the
    // whole document unreadable.
    RunReport::setSection("broken", [] { return std::string("{nope"); });
    // Takes the name of a built-in key: the frame passed to makeStateJson, 42, must win over this
    // 999.
    RunReport::setSection("frame", [] { return std::string("999"); });
    // A provider may change the registry while the state is written.
    RunReport::setSection("once", [] {
        RunReport::removeSection("once");
        return std::string("true");
    });
    RunReport::setSection("gone", [] { return std::string("1"); });
    RunReport::removeSection("gone");

    std::string text = RunReport::makeStateJson(42, "GameScene");
    rapidjson::Document state;
    state.Parse(text.c_str());
    ASSERT_FALSE(state.HasParseError()) << text;
    EXPECT_EQ(state["frame"].GetUint64(), 42u);
    EXPECT_STREQ(state["scene"].GetString(), "GameScene");
    EXPECT_EQ(state["level"].GetInt(), 12);
    EXPECT_EQ(state["score"]["3"].GetInt(), 240);
    EXPECT_TRUE(state["broken"].IsNull());
    EXPECT_TRUE(state["once"].GetBool());
    EXPECT_FALSE(state.HasMember("gone"));
    EXPECT_FALSE(RunReport::hasSection("once"));
    // frame, scene, broken, level, once and score make 6; a second `frame` from the section would
    // make 7. `once` is counted because its value was still written in the call that unregistered
    // it.
    EXPECT_EQ(state.MemberCount(), 6u);
    // Sections follow the built-in keys in name order.
    std::string order;
    for (auto it = state.MemberBegin(); it != state.MemberEnd(); ++it) order += std::string(it->name.GetString()) + " ";
    EXPECT_EQ(order, "frame scene broken level once score ");
}

TEST_F(RunReportTest, NumbersHaveAtMostThreeDecimalsAndNoTrailingZeros)
{
    // The cases cover rounding rather than cutting off (12345.6789 gives 12345.679), a tiny
    // negative that must not become `-0`, the binary error in 0.1 + 0.2, and NaN, which gives
    // empty text.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"}, {2.5, "2.5"}, {-0.0001, "0"}, {1.0 / 3.0, "0.333"}, {12345.6789, "12345.679"},
        {-40.0, "-40"}, {0.1 + 0.2, "0.3"}, {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RunReport::formatNumber(c.value), c.text) << c.value;
}
