#include "msgbase/msg_list.h"
#include "msgbase/last_read.h"
#include "msgbase/area_settings.h"
#include "msgbase/area_scan.h"

#include <sys/stat.h>

#include "msgbase/area_files.h"
#include "msgbase/msgbase_test_util.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "core/area_table.h"
#include "core/config.h"
#include "translate/translate.h"
#include "core/header.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

TEST(MessageNumberOfName, TakesOnlyDecimalNamesWithTheMsgExtension) {
  struct Case {
    const char* name;
    int number;  // 0 = not a message file
  } cases[] = {
      {"42.MSG", 42},     {"42.msg", 42},       {"42.Msg", 42},      {"042.msg", 42},
      {"1.msg", 1},       {"65535.MSG", 65535}, {"65536.msg", 0},    {"70000.MSG", 0},
      {"0.MSG", 0},       {"000.msg", 0},       {"README.MSG", 0},   {".msg", 0},
      {"1.2.msg", 0},     {"-1.msg", 0},        {"+1.msg", 0},       {" 1.msg", 0},
      {"42.msgx", 0},     {"42.ms", 0},         {"42", 0},           {"LASTREAD", 0},
      {"99999999999999999999.msg", 0},          {".kavel-12-0.tmp", 0},
  };
  for (const Case& c : cases) {
    std::optional<uint16_t> n = messageNumberOfName(c.name);
    EXPECT_EQ(n.value_or(0), c.number) << c.name;
  }
}

class AreaScanTest : public MsgbaseTest {};

TEST_F(AreaScanTest, CountsUnreadAboveTheLastReadPointerAndSortsTheList) {
  AreaPos a = addTestArea("net", kAreaNetmail);
  putMessages(a, {7, 1, 5, 2});
  put(a, "LASTREAD", "\x02\x00"sv);
  ScanArea(a, true);
  const AreaRecord& r = *areaAt(a);
  EXPECT_TRUE(r.scanned);
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.highest, 7);
  EXPECT_EQ(r.lastRead, 2);
  EXPECT_EQ(r.unread, 2);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 5, 7}));
  EXPECT_EQ(msgList.entries[0].number, 0);
  EXPECT_FALSE(msgList.entries[1].unreadFlag);
  EXPECT_FALSE(msgList.entries[2].unreadFlag);
  EXPECT_TRUE(msgList.entries[3].unreadFlag);
  EXPECT_TRUE(msgList.entries[4].unreadFlag);
}

TEST_F(AreaScanTest, SkipsNamesThatAreNotMessagesAndCountsOneNumberOnce) {
  AreaPos a = addTestArea("echo", kAreaEcho);
  putMessages(a, {3});
  put(a, "README.MSG", "x");
  put(a, "0.MSG", "x");
  put(a, "70000.MSG", "x");
  put(a, "01.msg", "x");  // with 1.MSG below: one message
  put(a, "1.MSG", "x");
  put(a, "12.Msg", "x");
  put(a, ".kavel-1-1.tmp", "half a message");
  put(a, "notes.txt", "x");
  ::mkdir((dirOf(a) + "9.MSG").c_str(), 0755);
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->total, 3);
  EXPECT_EQ(areaAt(a)->highest, 12);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 3, 12}));
  // The plain spelling serves number 1; the odd spelling of 12 is found by its real name.
  EXPECT_EQ(fileNameOf(messageFileName(a, 1)), "1.MSG");
  EXPECT_EQ(fileNameOf(messageFileName(a, 12)), "12.Msg");
}

TEST_F(AreaScanTest, MissingDirectoryOrEmptyAreaGivesZeroCounters) {
  AreaPos missing = addAreaAt(root_ + "/nowhere/", kAreaLocal, "Gone");
  AreaPos empty = addTestArea("empty", kAreaLocal);
  for (AreaPos a : {missing, empty}) {
    AreaRecord& r = *areaAt(a);
    r.highest = r.total = r.unread = r.marked = 9;
    ScanArea(a, true);
    EXPECT_EQ(r.highest, 0);
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(r.unread, 0);
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(msgListCount(), 0);
    uint16_t n = 5;
    SnapToMessage(n, true, a);
    EXPECT_EQ(n, 0);
  }
}

TEST_F(AreaScanTest, FindsDirectoryAndFilesWhateverTheirCase) {
  std::string dir = root_ + "/MixedCase";
  ::mkdir(dir.c_str(), 0755);
  AreaPos a = addAreaAt(root_ + "/mixedcase/", kAreaLocal, "Mixed");
  writeBytes(dir + "/4.MSG", messageBytes("A", "B", "C", ""));
  writeBytes(dir + "/lastread", "\x04\x00"sv);
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->total, 1);
  EXPECT_EQ(areaAt(a)->lastRead, 4);
  EXPECT_EQ(areaAt(a)->unread, 0);
  EXPECT_EQ(ReadLastRead(a), 4);
}

TEST_F(AreaScanTest, SnapToMessageMovesOntoExistingMessages) {
  AreaPos a = addTestArea("snap", kAreaLocal);
  putMessages(a, {3, 8, 12});
  ScanArea(a, true);
  struct Case {
    uint16_t from;
    bool forward;
    uint16_t to;
  } cases[] = {
      {9, true, 12}, {13, true, 12}, {1, true, 3},  {0, true, 3},     {8, true, 8},
      {9, false, 8}, {12, false, 12}, {2, false, 3}, {65535, false, 12}, {0, false, 3},
  };
  for (const Case& c : cases) {
    uint16_t n = c.from;
    SnapToMessage(n, c.forward, a);
    EXPECT_EQ(n, c.to) << c.from << (c.forward ? " forward" : " backward");
  }
}

TEST_F(AreaScanTest, LastReadFileCases) {
  AreaPos a = addTestArea("lr", kAreaLocal);
  putMessages(a, {1, 2, 3});
  std::string file = dirOf(a) + "LASTREAD";
  struct Case {
    bool present;
    std::string bytes;
    uint16_t value;
  } cases[] = {
      {false, "", 0},
      {true, "", 0},
      {true, "\x07"s, 0},
      {true, "\x02\x01"s, 0x0102},
      {true, "\x03\x00\xff\xff"s, 3},
      {true, "\xff\xff"s, 65535},
  };
  for (const Case& c : cases) {
    ::unlink(file.c_str());
    if (c.present) writeBytes(file, c.bytes);
    EXPECT_EQ(ReadLastRead(a), c.value) << c.bytes.size();
    ScanArea(a, false);
    EXPECT_EQ(areaAt(a)->lastRead, c.value);
    EXPECT_EQ(areaAt(a)->unread, c.value < 3 ? 3 - c.value : 0);
  }
}

TEST_F(AreaScanTest, PerAreaFilesThatAreNotRegularFilesReadAsMissing) {
  AreaPos a = addTestArea("pipes", kAreaEcho);
  putMessages(a, {1, 2});
  ASSERT_EQ(::mkfifo((dirOf(a) + "LASTREAD").c_str(), 0644), 0);  // must not wait for a writer
  ASSERT_EQ(::mkfifo((dirOf(a) + "ORIGIN").c_str(), 0644), 0);
  ::mkdir((dirOf(a) + "CHARSET").c_str(), 0755);
  EXPECT_EQ(ReadLastRead(a), 0);
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->unread, 2);
  EXPECT_FALSE(LoadAreaOrigin(a));
  setTranslationList({"IBMPC", "LATIN-1"}, {"PC", "Western"});
  LoadAreaCharset(a);
  EXPECT_EQ(translateState.areaIndex, 0);
}

TEST_F(AreaScanTest, ReadingBackwardsMovesThePointerBackAndItIsWrittenSoOnDisk) {
  AreaPos a = addTestArea("back", kAreaLocal);
  putMessages(a, {3, 12});
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->unread, 2);
  MarkRead(a, 12);
  MarkRead(a, 3);
  MarkRead(a, 3);  // read twice: counted once
  EXPECT_EQ(areaAt(a)->lastRead, 3);
  EXPECT_EQ(areaAt(a)->unread, 0);
  WriteLastRead(a);
  EXPECT_EQ(readBytes(dirOf(a) + "LASTREAD"), "\x03\x00"s);

  areaAt(a)->lastRead = 0;
  WriteLastRead(a);
  EXPECT_EQ(readBytes(dirOf(a) + "LASTREAD"), "");
  EXPECT_EQ(ReadLastRead(a), 0);
  // Written by replacing the file: no temporary file is left beside it.
  EXPECT_EQ(dirNames(dirOf(a)), (std::set<std::string>{"3.msg", "12.msg", "LASTREAD"}));
}

// Multi-user programs keep one word per user in the same file: only the first word is ours.
TEST_F(AreaScanTest, WritingTheLastReadPointerKeepsTheWordsOfOtherPrograms) {
  AreaPos a = addTestArea("lrlong", kAreaEcho);
  putMessages(a, {1, 2, 3});
  struct Case {
    std::string before;
    uint16_t lastRead;
    std::string after;
  } cases[] = {
      {"\x03\x00\x07\x00"s, 2, "\x02\x00\x07\x00"s},
      {"\x03\x00\x07\x00\x09"s, 0, "\x00\x00\x07\x00\x09"s},  // the others' words stay
      {"\x03\x00"s, 0, ""s},
      {"\x03"s, 1, "\x01\x00"s},
  };
  for (const Case& c : cases) {
    writeBytes(dirOf(a) + "LASTREAD", c.before);
    ScanArea(a, true);
    areaAt(a)->lastRead = c.lastRead;
    WriteLastRead(a);
    EXPECT_EQ(readBytes(dirOf(a) + "LASTREAD"), c.after) << c.before.size() << "/" << c.lastRead;
  }
}

TEST_F(AreaScanTest, LastReadKeepsTheCaseOfAnExistingFileAndIsNeverWrittenUnscanned) {
  lastreadFileName = "LASTREAD";
  AreaPos a = addTestArea("lrcase", kAreaLocal);
  putMessages(a, {5});
  put(a, "lastread", "\x05\x00"sv);
  WriteLastRead(a);  // never scanned: the pointer on disk must survive
  EXPECT_EQ(readBytes(dirOf(a) + "lastread"), "\x05\x00"s);
  ScanArea(a, true);
  MarkRead(a, 1);
  WriteLastRead(a);
  EXPECT_EQ(readBytes(dirOf(a) + "lastread"), "\x01\x00"s);
  EXPECT_EQ(dirNames(dirOf(a)).count("LASTREAD"), 0u);
}

TEST_F(AreaScanTest, CountScanOfTheAreaBeingReadSavesItsPointerAndKeepsListAndMarks) {
  AreaPos a = addTestArea("cur", kAreaLocal);
  putMessages(a, {1, 2, 3, 4});
  ScanArea(a, true);
  MarkRead(a, 3);
  msgList.entries[4].markedFlag = true;  // message 4
  areaAt(a)->marked = 1;
  putMessages(a, {6});  // a tosser adds one meanwhile
  ScanArea(a, false);
  const AreaRecord& r = *areaAt(a);
  EXPECT_EQ(r.lastRead, 3);  // not thrown back to the empty file of the first scan
  EXPECT_EQ(r.total, 5);
  EXPECT_EQ(msgListCount(), r.total);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(r.unread, 2);
  EXPECT_EQ(r.marked, 1);
  EXPECT_TRUE(msgList.entries[msgListIndexOf(4)].markedFlag);
  EXPECT_TRUE(msgList.entries[msgListIndexOf(6)].unreadFlag);

  // A count scan of another area leaves this list alone.
  AreaPos b = addTestArea("other", kAreaLocal);
  putMessages(b, {9});
  ScanArea(b, false);
  EXPECT_EQ(msgList.area, a);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 3, 4, 6}));
}

TEST_F(AreaScanTest, ListAddCountAddedAndListRemoveKeepCountersInStep) {
  AreaPos a = addTestArea("cur", kAreaLocal);
  AreaPos b = addTestArea("other", kAreaEcho);
  putMessages(a, {2, 4, 6});
  putMessages(b, {1, 2});
  put(a, "LASTREAD", "\x04\x00"sv);
  ScanArea(b, false);
  ScanArea(a, true);
  AreaRecord& ra = *areaAt(a);
  AreaRecord& rb = *areaAt(b);
  EXPECT_EQ(ra.unread, 1);  // 6

  ListAdd(7, a, false);
  ListAdd(3, a, true);
  ListAdd(7, a, false);  // already there
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2, 3, 4, 6, 7}));
  EXPECT_EQ(ra.total, 5);
  EXPECT_EQ(ra.highest, 7);
  EXPECT_EQ(ra.unread, 2);
  EXPECT_TRUE(ra.written);

  CountAdded(5, b);
  EXPECT_EQ(rb.highest, 5);
  EXPECT_EQ(rb.total, 3);
  EXPECT_EQ(rb.unread, 3);
  EXPECT_TRUE(rb.written);

  // Deleting an unread message lowers unread; a read one does not; a marked one lowers marked.
  msgList.entries[msgListIndexOf(2)].markedFlag = true;
  ra.marked = 1;
  ListRemove(6, a);
  EXPECT_EQ(ra.unread, 1);
  ListRemove(2, a);
  EXPECT_EQ(ra.unread, 1);
  EXPECT_EQ(ra.marked, 0);
  ListRemove(99, a);  // not in the list: nothing taken off
  EXPECT_EQ(ra.total, 3);
  ListRemove(7, a);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(ra.highest, 4);
  ListRemove(3, a);
  ListRemove(4, a);
  EXPECT_EQ(ra.total, 0);
  EXPECT_EQ(ra.highest, 0);
  EXPECT_EQ(ra.unread, 0);
  ListRemove(4, a);
  EXPECT_EQ(ra.total, 0);
  EXPECT_EQ(ra.unread, 0);  // never below 0
}

TEST_F(AreaScanTest, UnreadNeverWrapsBelowZero) {
  AreaPos a = addTestArea("wrap", kAreaLocal);
  putMessages(a, {1, 2});
  ScanArea(a, true);
  areaAt(a)->unread = 0;  // out of step, as a count scan of another program could leave it
  MarkRead(a, 2);
  ListRemove(1, a);
  EXPECT_EQ(areaAt(a)->unread, 0);
}

TEST_F(AreaScanTest, SortListOrdersEntriesWithTheirFlags) {
  AreaPos a = addTestArea("sort", kAreaLocal);
  ScanArea(a, true);
  msgList.entries = {MsgEntry{}, {9, true, false}, {2, false, true}, {5, false, false}};
  SortList(a);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2, 5, 9}));
  EXPECT_TRUE(msgList.entries[1].markedFlag);
  EXPECT_TRUE(msgList.entries[3].unreadFlag);
  EXPECT_EQ(areaAt(a)->highest, 9);
  EXPECT_EQ(areaAt(a)->total, 3);
}

TEST_F(AreaScanTest, ListHoldsEveryMessageBeyondAThousand) {
  AreaPos a = addTestArea("big", kAreaEcho);
  for (int n = 1; n <= 1500; ++n) put(a, std::to_string(n * 40) + ".msg", "");
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->total, 1500);
  EXPECT_EQ(areaAt(a)->highest, 60000);
  EXPECT_EQ(msgListCount(), 1500);
  EXPECT_EQ(msgList.entries[1500].number, 60000);
  uint16_t n = 59999;
  SnapToMessage(n, true, a);
  EXPECT_EQ(n, 60000);
}

TEST_F(AreaScanTest, OriginFileFirstLineCutTo80AndCachedPerArea) {
  AreaPos a = addTestArea("withorigin", kAreaEcho);
  AreaPos b = addTestArea("without", kAreaEcho);
  put(a, "origin", std::string(100, 'o') + "\r\nsecond line\r\n");
  EXPECT_TRUE(LoadAreaOrigin(a));
  EXPECT_EQ(originState.areaOrigin, std::string(80, 'o'));
  EXPECT_EQ(originState.originArea, a);
  EXPECT_FALSE(LoadAreaOrigin(b));
  EXPECT_EQ(originState.areaOrigin, "");
  EXPECT_EQ(originState.originArea, b);
  put(b, "ORIGIN", "");  // an empty file has no first line
  originState.originArea = kNoArea;
  EXPECT_FALSE(LoadAreaOrigin(b));
  put(a, "origin", "Changed\r\n");
  EXPECT_TRUE(LoadAreaOrigin(a));
  EXPECT_EQ(originState.areaOrigin, "Changed");
  EXPECT_TRUE(LoadAreaOrigin(a));  // same area: not read again
}

TEST_F(AreaScanTest, ScanAllAreasSkipsExcludedAreasAndStopsOnEsc) {
  AreaPos a1 = addTestArea("a1", kAreaNetmail);
  AreaPos a2 = addTestArea("a2", kAreaLocal);
  AreaPos store = addTestArea("store", kAreaNetmail, "KAVEL_STORE");
  AreaPos a4 = addTestArea("a4", kAreaEcho);
  areaAt(a2)->dontScan = true;
  for (AreaPos a : {a1, a2, store, a4}) putMessages(a, {1});
  scriptKeys({'x'});  // any other key is dropped and the scan goes on
  EXPECT_TRUE(ScanAllAreas());
  EXPECT_TRUE(areaAt(a1)->scanned);
  EXPECT_FALSE(areaAt(a2)->scanned);
  EXPECT_FALSE(areaAt(store)->scanned);
  EXPECT_TRUE(areaAt(a4)->scanned);
  EXPECT_EQ(areaAt(a4)->total, 1);
  EXPECT_EQ(msgList.area, 0);  // a count scan builds no list

  resetAreaState();
  AreaPos b1 = addTestArea("a1", kAreaNetmail);
  AreaPos b2 = addTestArea("a4", kAreaEcho);
  scriptKeys({kEsc});
  EXPECT_FALSE(ScanAllAreas());
  EXPECT_TRUE(areaAt(b1)->scanned);
  EXPECT_FALSE(areaAt(b2)->scanned);
}

// At start-up the scan of every area also lists the netmail area, which the reader enters
// first; entering it takes that list once, and only while no scan has run since.
TEST_F(AreaScanTest, StartUpScanListsTheNetmailAreaForItsFirstEntry) {
  AreaPos echo = addTestArea("echo", kAreaEcho);
  AreaPos net = addTestArea("net", kAreaNetmail);
  config.netmailArea = net;
  putMessages(echo, {1, 2});
  putMessages(net, {3, 5, 9});
  EXPECT_TRUE(ScanAllAreas());
  EXPECT_EQ(msgList.area, net);
  ASSERT_EQ(msgListCount(), 3);
  EXPECT_EQ(msgList.entries[3].number, 9);
  EXPECT_EQ(areaAt(echo)->total, 2);
  EXPECT_TRUE(takeStartupList(net));
  EXPECT_FALSE(takeStartupList(net));  // once
  resetMsgbaseState();
  EXPECT_TRUE(ScanAllAreas());
  EXPECT_FALSE(takeStartupList(echo));  // the first area entered is another: the list is stale
  EXPECT_FALSE(takeStartupList(net));

  // A scan in between, or a scan of every area while an area is being read (Ctrl-F5): the
  // list must be built anew when the area is entered.
  resetMsgbaseState();
  EXPECT_TRUE(ScanAllAreas());
  ScanArea(echo, false);
  EXPECT_FALSE(takeStartupList(net));
  ScanArea(echo, true);
  EXPECT_TRUE(ScanAllAreas());
  EXPECT_EQ(msgList.area, echo);
  EXPECT_FALSE(takeStartupList(net));
  EXPECT_FALSE(takeStartupList(echo));
}

TEST_F(AreaScanTest, CharsetFilesActOnlyWithTranslationsLoaded) {
  AreaPos a = addTestArea("cs", kAreaEcho);
  put(a, "charset", "LATIN-1 the western one\r\n");
  EXPECT_FALSE(LoadAreaCharset(a));  // only "none" loaded
  EXPECT_EQ(translateState.areaIndex, 0);

  setTranslationList({"IBMPC", "LATIN-1"}, {"PC", "Western"});
  EXPECT_TRUE(LoadAreaCharset(a));
  EXPECT_EQ(translateState.areaIndex, 1);
  EXPECT_EQ(translateState.activeIndex, 0) << "putting it in force is the reader's";

  // A name that is not loaded leaves the configured translation.
  put(a, "charset", "KOI8\r\n");
  EXPECT_TRUE(LoadAreaCharset(a));
  EXPECT_EQ(translateState.areaIndex, 0);
}

// Entering an area reads its CHARSET file by the spelling the scan saw (no second listing of
// the directory); a file given its plain name after the scan is still found, and a stamp
// written since is read back under the name it was written to.
TEST_F(AreaScanTest, CharsetFileIsReadByTheSpellingTheScanSaw) {
  setTranslationList({"IBMPC", "LATIN-1", "KOI8"}, {"PC", "Western", "Cyrillic"});
  AreaPos a = addTestArea("spelled", kAreaEcho);
  putMessages(a, {1});
  put(a, "charset", "LATIN-1\r\n");
  put(a, "chARSET", "KOI8\r\n");  // sorts first: the one a lookup without case picks
  ScanArea(a, true);
  LoadAreaCharset(a);
  EXPECT_EQ(translateState.areaIndex, 2);

  AreaPos b = addTestArea("plain", kAreaEcho);
  putMessages(b, {1});
  ScanArea(b, true);
  put(b, "CHARSET", "LATIN-1\r\n");  // by hand, after the scan
  LoadAreaCharset(b);
  EXPECT_EQ(translateState.areaIndex, 1);

  AreaPos c = addTestArea("stamped", kAreaEcho);
  putMessages(c, {1});
  ScanArea(c, true);
  put(c, "Charset", "IBMPC\r\n");  // another program's, after the scan
  ASSERT_EQ(writeAreaCharset(c, "KOI8"), 0);
  EXPECT_FALSE(fileExists(dirOf(c) + "CHARSET"));  // the file there was written, no second one
  LoadAreaCharset(c);
  EXPECT_EQ(translateState.areaIndex, 2);
}

}  // namespace
}  // namespace kavel::testing
