#pragma once
// What the UI tests share: the sandbox of SandboxTestSupport.h over the
// packaged asset tree (sheets, fonts, cards) with a database made afresh,
// frames run by the director, taps in design points, and the desktop host
// when a test needs the host's answers (videos, toasts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SandboxTestSupport.h"
#include "desktop/JavaHost.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "ui/MobileUtils.h"
#include "ui/UiStateReport.h"

namespace ui_test {

namespace fs = std::filesystem;

// A target for notification observers.
class Observer : public stage::Ref {
public:
    Observer() = default;
};

using sandbox_test::resetGameSingletons;
inline void resetSingletons() { resetGameSingletons(); }

class UiTest : public sandbox_test::SandboxTest {
protected:
    void SetUp() override
    {
        makeTestDirectory("ui");
        enterSandbox(POCKO_ASSETS, {"", "sd", "font_ttf"});
        DatabaseManager::getInstance()->prepareDatabase();
        MobileUtils::setTimeSource([this] { return now; });

        scene = stage::Scene::create();
        scene->retain();
        stage::Director::getInstance()->runWithScene(scene);
        stage::Director::getInstance()->mainLoop();
    }

    void TearDown() override
    {
        if (host.isRunning()) host.stop();
        stage::Director::getInstance()->reset();
        STAGE_SAFE_RELEASE_NULL(scene);
        stage::NotificationCenter::getInstance()->removeAllObserversOfAllTargets();
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        MobileUtils::setTimeSource(nullptr);
        leaveSandbox();
    }

    // The desktop host with these settings; its calls go to host-calls.jsonl.
    void startHost(const std::string& settingsJson)
    {
        std::ofstream(dir / "host.json") << settingsJson;
        pocko::JavaHostSettings settings;
        settings.classPath = POCKO_HOST_JAR;
        settings.configFile = (dir / "host.json").string();
        settings.dataDir = dir.string();
        settings.assetRoot = POCKO_ASSETS;
        ASSERT_TRUE(host.start(settings));
    }

    // How often the host was asked for `method`.
    int hostCalls(const std::string& method) const
    {
        std::ifstream in(dir / "host-calls.jsonl");
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"method\": \"" + method + "\"") != std::string::npos) ++count;
        return count;
    }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (host.isRunning()) host.tick(stage::Director::getInstance()->getTotalFrames() + 1);
            stage::Director::getInstance()->mainLoop();
        }
    }
    void runSeconds(float seconds) { runFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    // A finger down and up at the point, in design points.
    void tap(const stage::Vec2& point)
    {
        stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(stage::TouchPhase::BEGAN, 1, point);
        events->dispatchTouch(stage::TouchPhase::ENDED, 1, point);
    }
    // Taps the centre of the first reported item of that name; false when
    // none is reported.
    bool tapItem(const std::string& name)
    {
        for (const UiStateReport::Item& item : UiStateReport::collectItems()) {
            if (item.name != name) continue;
            tap(stage::Vec2(item.rect.getMidX(), item.rect.getMidY()));
            return true;
        }
        return false;
    }
    std::vector<std::string> itemNames()
    {
        std::vector<std::string> names;
        for (const UiStateReport::Item& item : UiStateReport::collectItems()) names.push_back(item.name);
        return names;
    }
    void key(stage::KeyCode code)
    {
        stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
        events->dispatchKey(code, true);
        events->dispatchKey(code, false);
    }

    stage::Scene* scene = nullptr;
    pocko::JavaHost host;
    double now = 1700000000.0;
};

// Cases that start the Java host; the sanitizer run knows them by the name.
class UiWithHost : public UiTest {};

} // namespace ui_test
