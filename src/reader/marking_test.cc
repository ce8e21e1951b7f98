/*
 * Checks marking on real messages written to a test area, both through the functions directly and
 * through the scripted range dialog. A test writes its messages, enters the area so that the list
 * is loaded, sets marks, and then compares the flags in the list with the area's counter. Checking
 * both matters because they are stored apart and could drift. In the dialog tests, an empty script
 * afterwards proves that the expected questions were asked, and a window count of 0 that nothing
 * stayed open.
 */
#include "reader/marking.h"

#include <vector>

#include "reader/reader_testing.h"
#include "ui/keys.h"
#include "core/area_table.h"
#include "ui/headless.h"

namespace kavel::testing {
namespace {

class MarkingTest : public ReaderFixture {
 protected:
  AreaPos area_;
  void SetUp() override {
    ReaderFixture::SetUp();
    area_ = addTestArea("Net");
  }
  // Looks the record up on each call, so it reads the current counter; it relies on SetUp having
  // added the area.
  uint16_t marked() { return areaAt(area_)->marked; }
};

TEST_F(MarkingTest, ToggleMarkTwiceLeavesItUnmarked) {
  writeMessages(area_, {1, 2, 3});
  enter(area_, 2);
  ToggleMark(readerState, 2);
  EXPECT_TRUE(IsMarked(2));
  EXPECT_EQ(marked(), 1);
  ToggleMark(readerState, 3);
  EXPECT_EQ(marked(), 2);
  ToggleMark(readerState, 2);
  EXPECT_FALSE(IsMarked(2));
  EXPECT_EQ(marked(), 1);
  EXPECT_EQ(markedNumbers(), std::vector<uint16_t>{3});
}

// Number 0 is turned away before the lookup and 5 by the lookup itself; neither may touch the
// counter.
TEST_F(MarkingTest, UnknownNumbersAreIgnored) {
  writeMessages(area_, {1, 2});
  enter(area_, 1);
  ToggleMark(readerState, 0);
  ToggleMark(readerState, 5);
  EXPECT_EQ(marked(), 0);
  EXPECT_TRUE(markedNumbers().empty());
  EXPECT_FALSE(IsMarked(0));
  EXPECT_FALSE(IsMarked(5));
  EXPECT_FALSE(IsMarked(1));
}

// Calls the range step without the dialog. In "invert all", 5 and 18 start marked and 12 and 25
// end marked. The 65535 case sits at the limit of the 16-bit numbers: the loop runs over list
// entries, not over numbers, so it ends there as well.
TEST_F(MarkingTest, GroupMarkRanges) {
  struct Case {
    const char* what;
    std::vector<int> messages;
    std::vector<uint16_t> before;
    GroupMarkAction action;
    uint16_t first, last;
    std::vector<uint16_t> after;
  } cases[] = {
      {"mark 10..20", {5, 12, 18, 25}, {}, GroupMarkAction::Mark, 10, 20, {12, 18}},
      {"marks outside stay and count", {5, 12, 18, 25}, {25}, GroupMarkAction::Mark, 10, 20,
       {12, 18, 25}},
      {"unmark", {5, 12, 18, 25}, {5, 12, 25}, GroupMarkAction::UnMark, 1, 12, {25}},
      {"invert all", {5, 12, 18, 25}, {5, 18}, GroupMarkAction::Invert, 1, 25, {12, 25}},
      {"range with no message", {5, 12}, {12}, GroupMarkAction::Mark, 6, 11, {12}},
      {"single number", {5, 12}, {}, GroupMarkAction::Invert, 12, 12, {12}},
      {"top of the range", {65534, 65535}, {}, GroupMarkAction::Mark, 65535, 65535, {65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one area, so the loaded state is dropped and the files are deleted before
    // the next set of messages is written.
    resetMsgbaseState();
    for (const auto& e : std::filesystem::directory_iterator(areaAt(area_)->path))
      std::filesystem::remove(e.path());
    for (int n : c.messages) writeMessage(area_, static_cast<uint16_t>(n));
    enter(area_, static_cast<uint16_t>(c.messages.front()));
    // Starting marks go through ToggleMark so that the counter begins in step with the flags.
    for (uint16_t n : c.before) ToggleMark(readerState, n);
    applyGroupMark(area_, c.action, c.first, c.last);
    EXPECT_EQ(markedNumbers(), c.after);
    EXPECT_EQ(marked(), c.after.size());
  }
}

TEST_F(MarkingTest, MarkOneTo2000Over1500To1600) {
  writeMessageRange(area_, 1500, 1600);
  enter(area_, 1500);
  // Mark, then the fields: FIRST starts as "1" (kept), LAST as the highest, replaced by 2000.
  scriptText("<Enter><Enter><CtrlBackspace>2000<Enter>");
  GroupMark(area_);
  EXPECT_EQ(scriptRemaining(), 0u);
  // 1500 to 1600 inclusive is 101 messages; the wider range 1..2000 adds nothing to the count.
  EXPECT_EQ(marked(), 101);
  EXPECT_EQ(markedNumbers().size(), 101u);
  EXPECT_EQ(markedNumbers().front(), 1500);
  EXPECT_EQ(markedNumbers().back(), 1600);
  EXPECT_EQ(openWindowCount(), 0);
}

// Where a field is only confirmed with Enter its preset counts: 1 for FIRST and 25, the highest
// message, for LAST. Each cancelled or rejected case must leave the mark on 5 as it was.
TEST_F(MarkingTest, GroupMarkDialogChoicesAndFields) {
  writeMessages(area_, {5, 12, 18, 25});
  struct Case {
    const char* keys;
    std::vector<uint16_t> before;
    std::vector<uint16_t> after;
  } cases[] = {
      {"<Enter><CtrlBackspace>10<Enter><CtrlBackspace>20<Enter>", {}, {12, 18}},
      {"M<CtrlBackspace>10<Enter><CtrlBackspace>20<Enter>", {}, {12, 18}},
      {"U<Enter><Enter>", {5, 25}, {}},                 // UnMark over 1..highest
      {"I<Enter><Enter>", {5, 25}, {12, 18}},           // Invert swaps them
      {"<Right><Right><Enter><Enter><Enter>", {5}, {12, 18, 25}},
      {"A", {5}, {5}},                                  // Abort
      {"<Esc>", {5}, {5}},
      {"<Enter><Esc>", {5}, {5}},                       // Esc in FIRST
      {"<Enter><CtrlBackspace>0<Enter>", {5}, {5}},     // FIRST 0
      {"<Enter><CtrlBackspace>x<Enter>", {5}, {5}},     // FIRST not a number
      {"<Enter><CtrlBackspace>99999<Enter>", {5}, {5}}, // not a message number
      {"<Enter><Enter><Esc>", {5}, {5}},                // Esc in LAST
      {"<Enter><CtrlBackspace>20<Enter><CtrlBackspace>10<Enter>", {5}, {5}},  // LAST < FIRST
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The cases rely on this giving a list without marks, because ToggleMark would switch a
    // left-over mark off instead of on.
    enter(area_, 5);
    for (uint16_t n : c.before) ToggleMark(readerState, n);
    scriptText(c.keys);
    GroupMark(area_);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(markedNumbers(), c.after);
    EXPECT_EQ(marked(), c.after.size());
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(MarkingTest, GroupMarkShowsItsFields) {
  writeMessages(area_, {5, 1234});
  enter(area_, 5);
  scriptText("I<Enter>");
  // The script ends after FIRST is confirmed, which leaves the window on screen for the checks
  // below.
  runUntilKeysRunOut([&] { GroupMark(area_); });  // now in the LAST field
  EXPECT_EQ(textAt(35, 14, 5), "First");
  EXPECT_EQ(textAt(42, 14, 4), "Last");
  EXPECT_EQ(textAt(35, 15, 5), "1    ");
  EXPECT_EQ(textAt(42, 15, 4), "1234");
  EXPECT_EQ(charAt(46, 15), 176);  // five places
  const std::string prompt = " Enter LAST Message To Invert ";
  // The prompt has 30 characters, so centred on column 40 it starts at column 25.
  EXPECT_EQ(textAt(40 - static_cast<int>(prompt.size()) / 2, 12, static_cast<int>(prompt.size())),
            prompt);
  // The FIRST prompt is one character longer, so this fails if the row is not cleared between the
  // two prompts.
  EXPECT_EQ(RowText(12).find("FIRST"), std::string::npos);
}

TEST_F(MarkingTest, GroupMarkInAnEmptyAreaAsksNothing) {
  enter(area_, 0);
  GroupMark(area_);  // no key scripted
  EXPECT_EQ(openWindowCount(), 0);
}

// With 3 and 9 marked, 3 leads on to 9, while 9 and 12 both wrap to 3.
TEST_F(MarkingTest, NextMarkedWrapsOnce) {
  writeMessages(area_, {1, 3, 5, 9, 12});
  enter(area_, 1);
  EXPECT_EQ(NextMarked(area_, 1), 1);  // nothing marked
  ToggleMark(readerState, 3);
  ToggleMark(readerState, 9);
  struct Case {
    uint16_t from, want;
  } cases[] = {{9, 3}, {3, 9}, {1, 3}, {5, 9}, {12, 3}, {4, 3}, {100, 3}};
  for (const Case& c : cases) EXPECT_EQ(NextMarked(area_, c.from), c.want) << c.from;

  ToggleMark(readerState, 3);
  // The walk leaves out its starting message, so 9 comes back as the unchanged argument, not as a
  // match.
  EXPECT_EQ(NextMarked(area_, 9), 9);  // only the current one is marked
  EXPECT_EQ(NextMarked(area_, 5), 9);
}

// Marks are set in the order 8, 2, 5 but visited by list position. From 6 the walk gives 8, wraps
// to 2, goes on to 5, and the fourth step returns to 8, closing the circle.
TEST_F(MarkingTest, VisitingMarksInAscendingOrder) {
  writeMessageRange(area_, 1, 10);
  enter(area_, 1);
  for (uint16_t n : {8, 2, 5}) ToggleMark(readerState, n);
  std::vector<uint16_t> visited;
  uint16_t at = 6;
  for (int i = 0; i < 4; ++i) visited.push_back(at = NextMarked(area_, at));
  EXPECT_EQ(visited, (std::vector<uint16_t>{8, 2, 5, 8}));
}

}  // namespace
}  // namespace kavel::testing
