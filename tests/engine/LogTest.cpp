/*
 * Installs a sink that copies log lines into the fixture, then checks prefixes, level filtering,
 * long lines, logging from several threads and a sink that itself logs. The sink and the minimum
 * level are set through static calls, so the fixture puts both back after a test to keep it from
 * affecting the next.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

using stage::Log;
using stage::LogLevel;

struct Captured {
    LogLevel level;
    std::string tag;
    std::string line;
};

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        Log::setSink([this](LogLevel level, const std::string& tag, const std::string& line) {
            // Worker threads can log at the same moment, so the shared vector needs a lock.
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back({level, tag, line});
        });
    }
    void TearDown() override
    {
        // The sink captured this fixture and must be gone before the fixture is destroyed.
        Log::setSink(nullptr);
        Log::setMinLevel(LogLevel::Debug);
    }

    std::mutex mutex;
    std::vector<Captured> lines;
};

TEST_F(LogTest, TaggedLinesArePrefixedAndTrailingNewlinesDropped)
{
    STAGE_LOG_TAG("main", "%s", "applicationDidFinishLaunching");
    STAGE_LOG_ERROR("DB exist %d\n", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Debug);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].line, "main: applicationDidFinishLaunching");
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_EQ(lines[1].tag, "");
    EXPECT_EQ(lines[1].line, "DB exist 1");
}

TEST_F(LogTest, LinesBelowTheMinimumLevelAreDropped)
{
    Log::setMinLevel(LogLevel::Warn);
    STAGE_LOG("debug");
    STAGE_LOG_INFO("info");
    STAGE_LOG_WARN("warn");
    STAGE_LOG_ERROR("error");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, "warn");
    EXPECT_EQ(lines[1].line, "error");
}

TEST_F(LogTest, LongLinesAreNotCut)
{
    std::string text(3000, 'y');
    STAGE_LOG("%s|", text.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, text + "|");
}

TEST_F(LogTest, WorkerThreadsDeliverWholeLines)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) STAGE_LOG_TAG("http", "worker %d line %d", t, i);
        });
    for (auto& worker : workers) worker.join();

    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    // The 4 x 200 texts differ in worker or line number, so a line delivered twice would leave the
    // set smaller than the vector.
    std::set<std::string> distinct;
    for (const auto& captured : lines) distinct.insert(captured.line);
    EXPECT_EQ(distinct.size(), lines.size());
    EXPECT_EQ(distinct.count("http: worker 3 line 199"), 1u);
}

TEST_F(LogTest, SinkThatLogsDoesNotDeadlock)
{
    Log::setSink([this](LogLevel, const std::string&, const std::string& line) {
        lines.push_back({LogLevel::Info, "", line});
        // This nested line must be dropped: were it delivered here, the sink would call itself
        // without end.
        STAGE_LOG("nested");
    });
    STAGE_LOG_INFO("outer");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "outer");
}

} // namespace
