// The pool of threads that draws a headless frame's rows: every block of a
// run exactly once, on a thread of its own slot, and nothing after the run;
// the thread count a back end takes from the machine or the environment.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/RowWorkers.h"

using stage::RowWorkers;

namespace {

struct PoolCase {
    const char* name;
    int threads;
    int rows;
    int block;
};

class RowWorkersTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(RowWorkersTest, EveryRowOnceInEveryRun)
{
    const PoolCase& c = GetParam();
    RowWorkers workers(c.threads);
    ASSERT_EQ(workers.getThreads(), c.threads);
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(c.rows));
    std::atomic<int> badSlot{0};
    std::atomic<int> badBlock{0};
    // Runs close together, as a frame's flushes come: helpers still looking
    // for work from the last run must not take a block twice or late.
    constexpr int RUNS = 300;
    for (int run = 0; run < RUNS; ++run) {
        workers.run(c.rows, c.block, [&](int first, int end, int slot) {
            if (slot < 0 || slot >= c.threads) badSlot.fetch_add(1);
            if (first < 0 || end > c.rows || first >= end || end - first > c.block) badBlock.fetch_add(1);
            for (int row = first; row < end; ++row) done[static_cast<std::size_t>(row)].fetch_add(1);
        });
        // Returned: every row of this run is done, none of the next yet.
        for (int row = 0; row < c.rows; ++row) {
            ASSERT_EQ(done[static_cast<std::size_t>(row)].load(), run + 1) << "row " << row << " in run " << run;
        }
    }
    EXPECT_EQ(badSlot.load(), 0);
    EXPECT_EQ(badBlock.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pools, RowWorkersTest,
                         ::testing::Values(PoolCase{"CallerAlone", 1, 50, 4}, PoolCase{"FourThreads", 4, 1440, 16},
                                           PoolCase{"FewerRowsThanThreads", 4, 3, 1},
                                           PoolCase{"OneBlock", 3, 8, 8}, PoolCase{"UnevenBlocks", 5, 101, 7}),
                         [](const ::testing::TestParamInfo<PoolCase>& param) { return std::string(param.param.name); });

// The environment's count is taken when it is a whole number in range;
// anything else gives the machine's own count.
TEST(RowWorkersThreads, EnvironmentForcesACountItCanRun)
{
    const char* saved = std::getenv("POCKO_RENDER_THREADS");
    const std::string restore = saved ? saved : "";
    ASSERT_EQ(::unsetenv("POCKO_RENDER_THREADS"), 0);
    const int machine = RowWorkers::defaultThreads();
    const unsigned cores = std::thread::hardware_concurrency();
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, 4);
    if (cores >= 1 && cores <= 4) {
        EXPECT_EQ(machine, static_cast<int>(cores));
    }
    struct Forced {
        const char* value;
        int threads;  // 0: the machine's count
    };
    const Forced cases[] = {{"1", 1}, {"3", 3}, {"16", 16}, {"0", 0}, {"17", 0}, {"-2", 0}, {"two", 0}, {"2x", 0},
                            {"", 0}};
    for (const Forced& f : cases) {
        ASSERT_EQ(::setenv("POCKO_RENDER_THREADS", f.value, 1), 0);
        EXPECT_EQ(RowWorkers::defaultThreads(), f.threads ? f.threads : machine) << "\"" << f.value << "\"";
    }
    if (saved) ::setenv("POCKO_RENDER_THREADS", restore.c_str(), 1);
    else ::unsetenv("POCKO_RENDER_THREADS");
}

} // namespace
