#pragma once
// What the level and UI fixtures share: each test's own directory, file
// look-ups pointed where the test says with writes (and so the game database)
// going into that directory, the log kept for the test to read, no audio
// device, and the game's singletons fresh on both sides of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "game/LevelScore.h"
#include "game/WorldConfigInfo.h"

namespace sandbox_test {

namespace fs = std::filesystem;

inline void resetGameSingletons()
{
    ConfigInfo::destroyInstance();
    PlayerInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    WorldConfigInfo::destroyInstance();
    stage::UserDefault::purgeSharedUserDefault();
    stage::FileUtils::getInstance()->purgeCachedEntries();
    stage::AutoreleasePool::getInstance()->clear();
}

class SandboxTest : public testing::Test {
protected:
    // A fresh, empty directory of the running test:
    // <temp>/<prefix>-<pid>/<Suite>.<name>, the slashes of parameterised
    // names folded so that each case has one directory of its own.
    void makeTestDirectory(const std::string& prefix)
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::path(testing::TempDir()) / (prefix + "-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Reads from `resourceRoot` through `searchPaths`, writes into the test's
    // directory, keeps the log lines, silences the audio device, keeps the
    // packaged database out (the game makes its own) and starts the game's
    // singletons and the level score afresh.
    void enterSandbox(const std::string& resourceRoot, const std::vector<std::string>& searchPaths)
    {
        stage::FileUtils* files = stage::FileUtils::getInstance();
        savedRoot = files->getDefaultResourceRootPath();
        savedSearchPaths = files->getSearchPaths();
        savedWritable = files->getWritablePath();
        files->setDefaultResourceRootPath(resourceRoot);
        files->setSearchPaths(searchPaths);
        files->setWritablePath(dir.string());

        savedLevel = stage::Log::getMinLevel();
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            logLines.push_back(line);
        });
        stage::AudioEngine::setDeviceEnabled(false);
        DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
        resetGameSingletons();
        LevelScore::getInstance()->reset();
        stage::Director::getInstance()->setContentScaleFactor(1.f);
    }

    // Undoes enterSandbox and removes the test's directory.
    void leaveSandbox()
    {
        LevelScore::getInstance()->reset();
        resetGameSingletons();
        DatabaseManager::setAssetCopier(nullptr);
        stage::RunReport::clear();
        stage::Log::setSink(nullptr);
        stage::Log::setMinLevel(savedLevel);
        stage::FileUtils* files = stage::FileUtils::getInstance();
        files->setDefaultResourceRootPath(savedRoot);
        files->setSearchPaths(savedSearchPaths);
        files->setWritablePath(savedWritable);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    bool logged(const std::string& part) const
    {
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path dir;
    std::vector<std::string> logLines;

private:
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
    std::string savedWritable;
    stage::LogLevel savedLevel = stage::LogLevel::Info;
};

} // namespace sandbox_test
