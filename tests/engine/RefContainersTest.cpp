/*
 * Checks how the array and dictionary keep reference-counted objects alive, and how the string
 * object formats, compares and parses. A new object's first reference goes to the autorelease
 * pool; draining the pool drops it, and a Probe's death counter then shows whether a container
 * still held the object. Containers that must outlive a drain are retained first and released at
 * the end. Destruction also waits for a drain, so deaths are counted after one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"

namespace {

using stage::AutoreleasePool;
using stage::Ref;
using stage::RefArray;
using stage::RefDictionary;
using stage::RefString;

// The counter is a local of the test, so each Probe must die before the test body returns; the
// drain in TearDown comes too late for that.
struct Probe : Ref {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

void drain() { AutoreleasePool::getInstance()->clear(); }

class RefContainersTest : public testing::Test {
protected:
    void TearDown() override { drain(); }
};

TEST_F(RefContainersTest, ArrayKeepsItsElementsAliveUntilRemoved)
{
    int deaths = 0;
    RefArray* array = RefArray::create();
    // Without this reference the drains below would destroy the array along with the pool's claim
    // on it.
    array->retain();
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    a->autorelease();
    b->autorelease();
    array->addObject(a);
    array->addObject(b);
    // A null is ignored, so the count stays at 2.
    array->addObject(nullptr);
    EXPECT_EQ(array->count(), 2u);
    drain();
    // The pool's references are gone; the array's keep both alive.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // The array held the last reference to a, so the next drain destroys it while b lives on.
    array->removeObject(a);
    drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(array->count(), 1u);

    array->release();
    drain();
    EXPECT_EQ(deaths, 2);
}

TEST_F(RefContainersTest, ArrayInsertsAtTheFrontAndFindsByIdentity)
{
    RefArray* array = RefArray::create();
    RefString* second = RefString::create("second");
    RefString* first = RefString::create("first");
    RefString* lookalike = RefString::create("first");
    array->addObject(second);
    array->insertObject(first, 0);
    // An index past the end appends: with two elements present, 99 puts "last" at index 2.
    array->insertObject(RefString::create("last"), 99);

    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(array->getObjectAtIndex(0), first);
    EXPECT_EQ(array->getObjectAtIndex(1), second);
    EXPECT_EQ(array->getObjectAtIndex(3), nullptr);
    EXPECT_TRUE(array->containsObject(first));
    // Equal text is not the same object.
    EXPECT_FALSE(array->containsObject(lookalike));
    EXPECT_TRUE(first->isEqual(lookalike));
    EXPECT_EQ(array->getIndexOfObject(second), 1);
    EXPECT_EQ(array->getIndexOfObject(lookalike), -1);

    std::vector<std::string> seen;
    for (Ref* object : *array) seen.push_back(static_cast<RefString*>(object)->getString());
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "last"}));

    array->removeObjectAtIndex(0);
    // Two elements are left, so index 7 is out of range and removes nothing.
    array->removeObjectAtIndex(7);
    EXPECT_EQ(array->getObjectAtIndex(0), second);
    array->removeAllObjects();
    EXPECT_EQ(array->count(), 0u);
}

TEST_F(RefContainersTest, DictionaryRetainsReplacesAndReleases)
{
    int deaths = 0;
    RefDictionary* dictionary = RefDictionary::create();
    dictionary->retain();
    auto* help = new Probe(&deaths);
    help->autorelease();

    dictionary->setObject(help, "help_gifts");
    // Setting the same object again must neither add a reference nor drop the last one: the count
    // stays at 2, one for the pool and one for the dictionary.
    dictionary->setObject(help, "help_gifts");
    EXPECT_EQ(help->getReferenceCount(), 2u);
    dictionary->setObject(RefString::create("7"), "request_gifts");
    EXPECT_EQ(dictionary->allKeys(), (std::vector<std::string>{"help_gifts", "request_gifts"}));
    EXPECT_EQ(dictionary->objectForKey("help_gifts"), help);
    EXPECT_EQ(dictionary->objectForKey("missing"), nullptr);
    drain();
    EXPECT_EQ(deaths, 0);

    auto* replacement = new Probe(&deaths);
    replacement->autorelease();
    // Replacing a value releases the old one; the earlier drain left help with the dictionary's
    // reference alone, so it dies here.
    dictionary->setObject(replacement, "help_gifts");
    drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(dictionary->objectForKey("help_gifts"), replacement);

    dictionary->removeObjectForKey("help_gifts");
    // Removing a key that is already gone does nothing, so "request_gifts" remains and the count
    // is 1.
    dictionary->removeObjectForKey("help_gifts");
    drain();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(dictionary->count(), 1u);
    dictionary->release();
}

TEST_F(RefContainersTest, StringFormatsComparesAndReadsNumbers)
{
    RefString* text = RefString::createWithFormat("%s_%d.jpg", "avatar", 42);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getCString(), "avatar_42.jpg");
    EXPECT_EQ(text->length(), 13u);
    EXPECT_EQ(text->compare("avatar_42.jpg"), 0);
    EXPECT_LT(text->compare("b"), 0);
    // Null is accepted and sorts before this text.
    EXPECT_GT(text->compare(nullptr), 0);
    EXPECT_FALSE(text->isEqual(RefArray::create()));
    EXPECT_TRUE(RefString::create("")->empty());

    // Long output is not cut at any fixed buffer size.
    std::string longText(5000, 'x');
    EXPECT_EQ(RefString::createWithFormat("%s!", longText.c_str())->length(), 5001u);

    EXPECT_EQ(RefString::create("12")->intValue(), 12);
    EXPECT_FLOAT_EQ(RefString::create("1.5")->floatValue(), 1.5f);
    EXPECT_TRUE(RefString::create("true")->boolValue());
    EXPECT_FALSE(RefString::create("0")->boolValue());
}

} // namespace
