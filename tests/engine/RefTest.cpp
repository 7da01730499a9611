/*
 * Checks that an autoreleased object lives until the pool is cleared, and that a retain carries it
 * past that point.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"

namespace {

struct Probe : stage::Ref {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

TEST(AutoreleasePool, UnclaimedObjectDiesAtDrainAndRetainedOneSurvives)
{
    int deaths = 0;
    auto* loose = new Probe(&deaths);
    loose->autorelease();
    auto* kept = new Probe(&deaths);
    kept->autorelease();
    kept->retain();
    EXPECT_EQ(deaths, 0);
    stage::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
    // The count was 2, the pool's reference and the retain; the clear took one.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    // Destruction waits for the drain, so a pointer stays valid for the frame.
    EXPECT_EQ(deaths, 1);
    stage::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 2);
}

} // namespace
