// Scroll view, table view and edit box driven through the event dispatcher
// and the director's frames, as the host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

using namespace stage;

namespace {

// Adds finger gestures, a recording listener and a ready-made scroll view to the running scene of
// the base fixture.
class ViewsTest : public engine_test::RunningSceneTest {
protected:
    void TearDown() override
    {
        // The base goes first, so that objects it leaves in the autorelease pool are released by
        // the clear below and don't reach the next test.
        RunningSceneTest::TearDown();
        AutoreleasePool::getInstance()->clear();
    }

    // A finger from `from` to `to` in `steps` moves, one frame apart; lifted
    // on the last move's frame unless `lift` is false.
    void drag(const Vec2& from, const Vec2& to, int steps, bool lift = true)
    {
        // Drags use touch id 1 and taps use id 2, so the two gestures never share a finger.
        dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, from);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            // The cast avoids integer division, which would give 0 for each step but the last.
            // From x 150 to 100 in 5 steps the finger visits 140, 130, 120, 110 and 100.
            dispatcher->dispatchTouch(TouchPhase::MOVED, 1, from + (to - from) * (static_cast<float>(i) / steps));
        }
        // No frame passes between the last move and the lift, so the view sees a finger that is
        // still in motion.
        if (lift) dispatcher->dispatchTouch(TouchPhase::ENDED, 1, to);
    }

    void tap(const Vec2& at)
    {
        dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, at);
        dispatcher->dispatchTouch(TouchPhase::ENDED, 2, at);
    }

    // A window-sized node under everything else whose listener claims every touch.
    std::vector<std::string>* listenerUnderneath()
    {
        // Shared between the listener callbacks and _journals, so the raw pointer returned stays
        // valid as long as the fixture and a late callback never writes to a dead vector.
        auto journal = std::make_shared<std::vector<std::string>>();
        Node* under = Node::create();
        // Order -10 puts it below the strip, which is added at 1.
        scene->addChild(under, -10);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [journal](Touch*, Event*) {
            journal->push_back("began");
            // Claiming the touch is what makes the dispatcher send this listener the moves and the
            // end as well.
            return true;
        };
        listener->onTouchMoved = [journal](Touch*, Event*) { journal->push_back("moved"); };
        listener->onTouchEnded = [journal](Touch*, Event*) { journal->push_back("ended"); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, under);
        _journals.push_back(journal);
        return journal.get();
    }

    // A 200 x 100 view at the origin on a 600 x 100 horizontal strip.
    ScrollView* strip()
    {
        // The content is 400 points wider than the view, so the offset rests between -400 (far
        // end) and 0 (start).
        ScrollView* view = ScrollView::create(Size(200, 100));
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setContentSize(Size(600, 100));
        scene->addChild(view, 1);
        return view;
    }

    // Frames until the offset stops changing (at most `limit`); the frames taken.
    int settle(ScrollView* view, int limit = 300)
    {
        Vec2 last = view->getContentOffset();
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            Vec2 now = view->getContentOffset();
            // Both conditions are needed: an offset may stand still for one frame while a scroll
            // is still running.
            if (now == last && !view->isScrolling()) return i;
            last = now;
        }
        // One more than the limit, so a view that never settles fails the EXPECT_LE checks of the
        // callers.
        return limit + 1;
    }

    // Keeps the journals alive for the whole test.
    std::vector<std::shared_ptr<std::vector<std::string>>> _journals;
};

// Counts scroll reports and reads the offset back from the view inside the callback, which shows
// that the view is already up to date when it reports.
struct ScrollCounter : ScrollViewDelegate {
    int scrolls = 0;
    Vec2 lastOffset;
    void scrollViewDidScroll(ScrollView* view) override
    {
        ++scrolls;
        lastOffset = view->getContentOffset();
    }
};

TEST_F(ViewsTest, DragMovesTheContentAndLeavesTheTouchToListenersBelow)
{
    std::vector<std::string>* below = listenerUnderneath();
    ScrollView* view = strip();
    ScrollCounter counter;
    view->setDelegate(&counter);

    drag(Vec2(150, 50), Vec2(100, 50), 5);
    // Checked before another frame runs, because a released view may coast on. The finger went
    // from 150 to 100, hence -50.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -50.f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0.f);
    // The moved flag outlives the release, while the dragging flag is cleared by it.
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_FALSE(view->isDragging());
    EXPECT_GT(counter.scrolls, 0);
    EXPECT_EQ(counter.lastOffset, view->getContentOffset());
    ASSERT_FALSE(below->empty());
    EXPECT_EQ(below->front(), "began");
    EXPECT_EQ(below->back(), "ended");
    // One entry for each of the five steps: scrolling must not swallow touches meant for the
    // listener below.
    EXPECT_EQ(std::count(below->begin(), below->end(), "moved"), 5);

    // Outside the view the strip does not move.
    settle(view);
    Vec2 before = view->getContentOffset();
    // The view is 200 wide, so x 300 is outside. The settle before it lets the first drag's
    // coasting end, so any change seen afterwards would come from this drag.
    drag(Vec2(300, 50), Vec2(250, 50), 5);
    settle(view);
    EXPECT_EQ(view->getContentOffset(), before);
}

TEST_F(ViewsTest, SmallWobbleIsATapNotADrag)
{
    ScrollView* view = strip();
    // Four points of travel stay under the drag threshold. The finger is kept down so that
    // isDragging can still be seen as true.
    drag(Vec2(100, 50), Vec2(104, 50), 2, false);
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    // Lifts the finger so that the touch does not stay open after the test.
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(104, 50));
}

// One release past an end: the finger's path, whether the view bounces, and the offset it has to
// come to rest at.
struct EndCase {
    const char* name;
    Vec2 from, to;
    bool bounceable;
    float restX;
};

TEST_F(ViewsTest, ReleasePastAnEndComesBackInside)
{
    const EndCase cases[] = {
        {"pulled past the start", {50, 50}, {130, 50}, true, 0.f},
        {"pulled past the far end", {190, 50}, {10, 50}, true, -400.f},
        {"without bounce it stops at the start", {50, 50}, {130, 50}, false, 0.f},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's view so that only the new one receives the drag.
        scene->removeAllChildren();
        ScrollView* view = strip();
        view->setBounceable(c.bounceable);
        // A negative rest offset marks the far-end case, which starts at -380, only 20 points
        // short of the end at -400. The 180-point drag then pulls well past it.
        if (c.restX < 0.f) view->setContentOffset(Vec2(-380, 0));
        drag(c.from, c.to, 8);
        // Signed distance from the resting place at the moment of release, before any frame can
        // pull the content back.
        const float past = view->getContentOffset().x - c.restX;
        if (c.bounceable) {
            // With bounce the content has to be off its resting place here; how far is left open
            // because only the return matters.
            EXPECT_NE(past, 0.f);
        } else {
            // Without bounce the offset is held at the limit even while the finger pulls on.
            EXPECT_FLOAT_EQ(past, 0.f);
        }
        // The way back may take at most 120 frames.
        EXPECT_LE(settle(view), 120);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.restX);
    }
}

TEST_F(ViewsTest, FlingCoastsOnAndARestingReleaseDoesNot)
{
    ScrollView* view = strip();
    // Covers 30 points per frame and lifts on the last move, so the view is released at speed.
    drag(Vec2(190, 50), Vec2(100, 50), 3);
    const float released = view->getContentOffset().x;
    EXPECT_FLOAT_EQ(released, -90.f);
    frames(10);
    // Moving left makes the offset more negative, so coasting on shows as a smaller x.
    EXPECT_LT(view->getContentOffset().x, released);
    settle(view);
    // However far the fling carries, it must end within the limits of -400 and 0.
    EXPECT_GE(view->getContentOffset().x, -400.f);
    EXPECT_LE(view->getContentOffset().x, 0.f);

    // The finger stops, waits, then lifts: the content stays where it was left.
    view->setContentOffset(Vec2(-200, 0));
    // The same helper without the lift; the ten idle frames that follow let the finger's speed run
    // out before the release.
    drag(Vec2(150, 50), Vec2(120, 50), 3, false);
    frames(10);
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(120, 50));
    const Vec2 left = view->getContentOffset();
    // Starts at -200 and follows the finger 30 points to the left.
    EXPECT_FLOAT_EQ(left.x, -230.f);
    frames(30);
    EXPECT_EQ(view->getContentOffset(), left);
}

TEST_F(ViewsTest, CodeSetsOrAnimatesTheOffsetEvenOutsideTheLimits)
{
    ScrollView* view = strip();
    ScrollCounter counter;
    view->setDelegate(&counter);
    view->setContentOffset(Vec2(100, 0));
    frames(30);
    // An offset of 100 is past the start, but one set by code is not pulled back as a drag would
    // be.
    EXPECT_EQ(view->getContentOffset(), Vec2(100, 0));

    view->setContentOffset(Vec2::ZERO);
    // Reset so that only the animation's reports are counted.
    counter.scrolls = 0;
    view->setContentOffsetInDuration(Vec2(-300, 0), 1.f);
    frames(30);
    // At 60 frames a second, 30 frames are half of the one-second animation, so half of -300 is
    // expected, with a point of tolerance.
    EXPECT_NEAR(view->getContentOffset().x, -150.f, 1.f);
    // Makes 61 frames in all, one more than the second needs, so rounding in the frame times can't
    // leave the animation unfinished.
    frames(31);
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, 0));
    // The delegate hears about each animated frame, not just the final position.
    EXPECT_GE(counter.scrolls, 60);
    EXPECT_FALSE(view->isScrolling());

    // The animated form without a duration has to arrive within 20 frames.
    view->setContentOffset(Vec2(-100, 0), true);
    EXPECT_LE(settle(view), 20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, 0));
}

TEST_F(ViewsTest, ScrollViewDrawsOnlyInsideItsView)
{
    ScrollView* view = strip();
    std::vector<uint8_t> red(600 * 100 * 4);
    // Four bytes per pixel: only red and alpha are set, and the rest stay 0 from the vector's
    // construction.
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    Sprite* content = Sprite::createWithTexture(Texture2D::createWithRGBA(red.data(), 600, 100));
    // With the bottom-left corner as anchor, the sprite covers the strip from its origin.
    content->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    view->getContainer()->addChild(content);
    // The view now covers x 20 to 220 and y 10 to 110.
    view->setPosition(20, 10);

    std::vector<uint8_t> pixels = engine_test::drawnPixels(scene, 300, 150, Color4B(0, 0, 0, 255));
    // An assert, because redAt indexes the buffer by this size.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(300 * 150 * 4));
    // Pixel rows run from the top while scene y runs upward, so y 11 is row 138. Only the red byte
    // is sampled, which is 0 in the background.
    auto redAt = [&](int x, int y) { return pixels[(static_cast<std::size_t>(150 - 1 - y) * 300 + x) * 4] > 128; };
    EXPECT_TRUE(redAt(21, 11));
    EXPECT_TRUE(redAt(219, 109));
    // The 600-wide sprite reaches past x 221, so only clipping keeps this pixel black.
    EXPECT_FALSE(redAt(221, 50));
    EXPECT_FALSE(redAt(100, 111));
    EXPECT_FALSE(redAt(19, 50));
}

// Rows of 60, 58 and 55 points in turn; cells come from the reuse queue
// when it has one.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<float> heights;
    // Holds each distinct cell that had to be created, which tells reuse from new cells.
    std::set<TableViewCell*> made;
    std::vector<ssize_t> touched;
    std::vector<ssize_t> highlighted;
    int scrolls = 0;
    float lastOffsetY = 0.f;

    explicit Rows(int count)
    {
        const float cycle[] = {60.f, 58.f, 55.f};
        for (int i = 0; i < count; ++i) heights.push_back(cycle[i % 3]);
    }
    Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return Size(200, heights[idx]); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        // The queue is asked first; a null answer means no cell is free and a new one is needed.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            made.insert(cell);
        }
        // A reused cell still carries the old row's children.
        cell->removeAllChildren();
        Node* content = Node::create();
        // Tags the content with its row number. The table assigns the cell's own index, so
        // comparing the two later shows whether the cell was built for the row it stands for.
        content->setTag(static_cast<int>(idx));
        cell->addChild(content);
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(heights.size()); }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { highlighted.push_back(cell->getIdx()); }
    void scrollViewDidScroll(ScrollView* view) override
    {
        ++scrolls;
        lastOffsetY = view->getContentOffset().y;
    }
};

class TableViewTest : public ViewsTest {
protected:
    // A 200 x 150 table whose view spans y 100..250.
    TableView* table(Rows& rows)
    {
        TableView* view = TableView::create(&rows, Size(200, 150));
        view->setDelegate(&rows);
        view->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        view->setPosition(0, 100);
        scene->addChild(view);
        // Comes last, so the cells are laid out with the delegate, fill order and position already
        // set.
        view->reloadData();
        return view;
    }

    static std::vector<ssize_t> visibleRows(TableView* view)
    {
        // Returns the rows in the order the table lists its cells.
        std::vector<ssize_t> rows;
        for (TableViewCell* cell : view->getVisibleCells()) {
            rows.push_back(cell->getIdx());
            // Every cell shows what the data source built for its row.
            EXPECT_NE(cell->getChildByTag(static_cast<int>(cell->getIdx())), nullptr);
        }
        return rows;
    }
};

TEST_F(TableViewTest, FillsFromTheTopWithOnlyTheRowsInSight)
{
    Rows rows(30);
    TableView* view = table(rows);
    // Rows 0 and 1 end at 60 and 118 points and row 2 at 173, so the 150-point view needs exactly
    // three.
    EXPECT_EQ(visibleRows(view), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 3u);
    EXPECT_EQ(rows.made.size(), 3u);
    TableViewCell* first = view->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    // A row's local y equal to its height is its top edge: row 0 touches the view's top at 250,
    // and row 1 starts 60 lower at 190.
    EXPECT_FLOAT_EQ(first->convertToWorldSpace(Vec2(0, 60)).y, 250.f);
    EXPECT_FLOAT_EQ(view->cellAtIndex(1)->convertToWorldSpace(Vec2(0, 58)).y, 190.f);
    // Rows out of sight have no cell, so callers must expect null.
    EXPECT_EQ(view->cellAtIndex(3), nullptr);

    // A short list also starts at the top.
    Rows two(2);
    TableView* shortView = table(two);
    EXPECT_EQ(visibleRows(shortView), (std::vector<ssize_t>{0, 1}));
    // Two rows fill only 118 of the 150 points; the gap has to be below them, not above.
    EXPECT_FLOAT_EQ(shortView->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 60)).y, 250.f);
}

TEST_F(TableViewTest, RowsScrolledOutAreReusedForRowsScrolledIn)
{
    Rows rows(30);
    TableView* view = table(rows);
    // A copy, since made would grow if scrolling created more cells.
    std::set<TableViewCell*> firstCells(rows.made);
    // 130 points down the list: rows 2 (118..173), 3 and 4 (233..291).
    view->setContentOffset(view->getContentOffset() + Vec2(0, 130));
    EXPECT_EQ(visibleRows(view), (std::vector<ssize_t>{2, 3, 4}));
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 3u);
    // The same three cells serve the new rows; nothing was created.
    EXPECT_EQ(rows.made, firstCells);
    EXPECT_EQ(view->cellAtIndex(0), nullptr);

    // A reload keeps the distance scrolled.
    view->reloadData();
    EXPECT_EQ(visibleRows(view), (std::vector<ssize_t>{2, 3, 4}));

    // All the way down, then pulled past the bottom: the offset goes above 0.
    view->setContentOffset(Vec2::ZERO);
    // In a top-down list offset 0 shows the bottom, so the last of the 30 rows is in sight.
    EXPECT_EQ(visibleRows(view).back(), 29);
    drag(Vec2(100, 150), Vec2(100, 210), 6);
    EXPECT_GT(rows.lastOffsetY, 0.f);
    EXPECT_LE(settle(view), 120);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0.f);
    // The 150-point view can touch four rows at most, because three full rows already take 173.
    // Five leaves room for one spare cell in a list of 30.
    EXPECT_LE(rows.made.size(), 5u);
}

TEST_F(TableViewTest, TapReportsTheRowUnderTheFingerAndADragDoesNot)
{
    Rows rows(30);
    TableView* view = table(rows);
    // Row 1 spans y 132..190 on screen.
    tap(Vec2(50, 180));
    // One tap gives one highlight and one touch for the same row.
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{1}));
    EXPECT_EQ(rows.highlighted, (std::vector<ssize_t>{1}));

    // Starts on the same row as the tap, so only the movement keeps it from being reported.
    drag(Vec2(50, 180), Vec2(50, 220), 4);
    settle(view);
    EXPECT_EQ(rows.touched.size(), 1u);

    // Scrolled 130 down, row 3 (173..233 from the top) is under y 177.
    view->setContentOffset(Vec2(0, view->minContainerOffset().y + 130));
    // y 177 is 73 below the view's top at 250; with 130 scrolled away that is 203 from the top of
    // the list, inside row 3.
    tap(Vec2(50, 177));
    EXPECT_EQ(rows.touched.back(), 3);
    // Outside the view nothing is reported.
    tap(Vec2(50, 260));
    EXPECT_EQ(rows.touched.size(), 2u);
}

// Records the callbacks in order, each text change with the whole new text, so one comparison
// checks both content and sequence.
struct Journal : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public ViewsTest {
protected:
    // 200 x 40 centred on (320, 200).
    EditBox* box(Journal& journal)
    {
        // Centred on its position, the box covers x 220 to 420 and y 180 to 220, which the taps
        // below rely on.
        EditBox* field = EditBox::create(Size(200, 40), nullptr);
        field->setPosition(320, 200);
        field->setDelegate(&journal);
        scene->addChild(field);
        return field;
    }
};

TEST_F(EditBoxTest, TypedAndSetTextReachTheDelegate)
{
    Journal journal;
    EditBox* field = box(journal);
    field->setReturnType(EditBox::KeyboardReturnType::SEARCH);
    field->openKeyboard();
    EXPECT_EQ(EditBox::getFocused(), field);
    EXPECT_TRUE(field->handleTextInput("ab"));
    // A control character is refused: the call returns false and no change is reported.
    EXPECT_FALSE(field->handleTextInput("\x01"));
    EXPECT_TRUE(field->handleTextInput("\xc3\xa9"));
    // The é just typed takes two bytes in UTF-8; one backspace must remove both and leave "ab".
    EXPECT_TRUE(field->handleBackspace());
    field->setText("xyz");
    // Setting the same text again reports nothing, so "changed:xyz" appears once below.
    field->setText("xyz");
    field->setText("");
    // With nothing left to delete the call returns false and stays silent.
    EXPECT_FALSE(field->handleBackspace());
    // Return also ends the editing: "end" is reported before "return", and the focus is given up.
    field->handleReturn();
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    const std::vector<std::string> expected = {"begin",       "changed:ab", "changed:ab\xc3\xa9", "changed:ab",
                                               "changed:xyz", "changed:",   "end",                "return"};
    EXPECT_EQ(journal.events, expected);
}

TEST_F(EditBoxTest, InputModeAndLengthDecideWhatTypingKeeps)
{
    // What is typed under a mode and length limit, and what should remain. A maxLength of 0 means
    // no limit.
    struct FilterCase {
        EditBox::InputMode mode;
        int maxLength;
        const char* typed;
        const char* kept;
    };
    // The limit counts characters, not bytes: "abé" is three characters in four bytes. Bytes that
    // are not valid UTF-8 are dropped. The literals are split because a following c or b would be
    // read as part of the hex escape.
    const FilterCase cases[] = {
        {EditBox::InputMode::NUMERIC, 0, "a1b2", "12"},
        {EditBox::InputMode::SINGLE_LINE, 0, "a\nb", "ab"},
        {EditBox::InputMode::ANY, 0, "a\nb", "a\nb"},
        {EditBox::InputMode::PHONE_NUMBER, 0, "+1 (2)x", "+1 (2)"},
        {EditBox::InputMode::SINGLE_LINE, 3, "ab\xc3\xa9" "cd", "ab\xc3\xa9"},
        {EditBox::InputMode::SINGLE_LINE, 0, "a\xff\xc3" "b", "ab"},
    };
    Journal journal;
    EditBox* field = box(journal);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the text left by the previous case, since typing adds to what is there.
        field->setText("");
        field->setInputMode(c.mode);
        field->setMaxLength(c.maxLength);
        field->handleTextInput(c.typed);
        EXPECT_EQ(field->getText(), c.kept);
    }
}

TEST_F(EditBoxTest, TapTakesTheFocusAndATapElsewhereGivesItUp)
{
    Journal journal;
    EditBox* field = box(journal);
    Journal otherJournal;
    EditBox* other = box(otherJournal);
    // Both boxes are created at the same spot, so this one is moved up to cover y 380 to 420.
    other->setPosition(320, 400);

    tap(Vec2(320, 200));
    EXPECT_EQ(EditBox::getFocused(), field);
    // Lands in the second box, so the focus passes over without a tap on empty space in between.
    tap(Vec2(330, 405));
    EXPECT_EQ(EditBox::getFocused(), other);
    tap(Vec2(50, 50));
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    // Losing the focus to a tap gives "end" without "return".
    EXPECT_EQ(journal.events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(otherJournal.events, (std::vector<std::string>{"begin", "end"}));

    // A box that leaves the scene while focused stops editing.
    field->openKeyboard();
    // Nothing else closes the keyboard here; leaving the scene has to do it.
    field->removeFromParent();
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    EXPECT_EQ(journal.events.back(), "end");
    // A disabled box ignores taps.
    other->setEnabled(false);
    tap(Vec2(320, 400));
    EXPECT_EQ(EditBox::getFocused(), nullptr);
}

TEST_F(EditBoxTest, PlaceholderShowsWhileTheTextIsEmpty)
{
    std::string font;
    // Tries the usual places of the font and takes the first file that opens; the test is skipped
    // when neither exists.
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            font = path;
            break;
        }
    }
    if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    Journal journal;
    EditBox* field = box(journal);
    field->setFont(font, 18);
    field->setFontColor(Color3B::BLACK);
    field->setPlaceHolder("Search friends");
    // Asserts, because both labels are dereferenced below.
    ASSERT_NE(field->getPlaceholderLabel(), nullptr);
    ASSERT_NE(field->getTextLabel(), nullptr);
    EXPECT_TRUE(field->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(field->getPlaceholderLabel()->getString(), "Search friends");
    // A visible label could still be blank; having glyphs shows that the font was really loaded.
    EXPECT_TRUE(field->getPlaceholderLabel()->hasGlyphs());
    EXPECT_FALSE(field->getTextLabel()->isVisible());
    // The two labels swap visibility as soon as there is text, so they are never drawn over each
    // other.
    field->setText("ann");
    EXPECT_FALSE(field->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(field->getTextLabel()->isVisible());
    EXPECT_EQ(field->getTextLabel()->getString(), "ann");
}

} // namespace
