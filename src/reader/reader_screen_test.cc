#include "reader/reader_state.h"
#include "reader/reader_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader_testing.h"
#include "core/area_table.h"
#include "core/config.h"
#include "ui/colors.h"
#include "translate/translate.h"
#include "platform/text.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "core/msgtext.h"
#include "core/header.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel {
namespace {

using testing::bodyRow;

uint8_t slotAttr(int fg, int bg) { return makeAttr(colorSlot(fg), colorSlot(bg)); }

class ReaderScreenTest : public testing::ReaderFixture {
 protected:
  AreaPos net, echo, local;

  void SetUp() override {
    ReaderFixture::SetUp();
    net = addTestArea("netmail", kAreaNetmail);
    config.netmailArea = net;
    echo = addTestArea("echo", kAreaEcho);
    local = addTestArea("local", kAreaLocal);
    readerState.currentArea = net;
  }

  // Puts lines into the text buffer as a loaded message would have them.
  static void setLines(const std::vector<std::string>& lines) {
    clearMsgLines(readerState.shown.text);
    for (size_t i = 0; i < lines.size(); ++i) readerState.shown.text.lines[i + 1] = lines[i];
  }
};

TEST_F(ReaderScreenTest, FrameColoursTheBarsAndWritesTheFixedLabels) {
  DrawFrame();
  EXPECT_EQ(textAt(2, 1, 5), "Area:");
  EXPECT_EQ(attrAt(2, 1), slotAttr(2, 3));
  EXPECT_EQ(attrAt(20, 1), slotAttr(1, 3));
  EXPECT_EQ(textAt(43, 1, 5), "Kind:");
  EXPECT_EQ(textAt(59, 1, 10), "Translate:");
  EXPECT_EQ(textAt(70, 1, 4), "None") << "the translation name, each word capitalised";
  EXPECT_EQ(textAt(1, 2, 10), " Msg #  : ");
  EXPECT_EQ(attrAt(1, 2), slotAttr(17, 18));
  EXPECT_EQ(attrAt(30, 3), slotAttr(19, 20));
  EXPECT_EQ(textAt(17, 2, 8), " Reply: ");
  EXPECT_EQ(textAt(50, 2, 10), " Written: ");
  EXPECT_EQ(textAt(1, 3, 10), " From   : ");
  EXPECT_EQ(textAt(1, 4, 10), " To     : ");
  EXPECT_EQ(textAt(1, 5, 10), " Subject: ");
  EXPECT_EQ(textAt(61, 5, 6), "Flags:");
  EXPECT_EQ(attrAt(1, 6), slotAttr(1, 3));
  EXPECT_EQ(attrAt(1, 12), slotAttr(10, 12));
  EXPECT_EQ(textAt(2, 25, 5), "Node:");
  EXPECT_EQ(textAt(8, 25, 20), "2:280/1 Test System ");
  EXPECT_EQ(charAt(71, 25), 0xB3);
  EXPECT_EQ(attrAt(71, 25), slotAttr(2, 3));
  EXPECT_EQ(textAt(73, 25, 7), "F1-Help");
  EXPECT_EQ(textAt(54, 25, 9), "         ") << "no point net configured";
}

TEST_F(ReaderScreenTest, BottomBarCutsTheSystemNameAndShowsThePointNet) {
  config.mainAddress = NetAddress{32767, 32767, 32767, 32767};
  config.systemName = std::string(36, 'S');
  const std::string full = "32767:32767/32767.32767 " + config.systemName;  // 60 characters
  DrawFrame();
  EXPECT_EQ(textAt(8, 25, 60), full.substr(0, 59) + " ");

  config.pointNetAddress.net = 12345;
  DrawBottomBar();
  EXPECT_EQ(textAt(8, 25, 46), full.substr(0, 44) + "  ");
  EXPECT_EQ(textAt(54, 25, 9), "PointNet:");
  EXPECT_EQ(textAt(64, 25, 5), "12345");
  EXPECT_EQ(attrAt(54, 25), slotAttr(2, 3));
  EXPECT_EQ(attrAt(64, 25), slotAttr(1, 3));
  EXPECT_EQ(charAt(71, 25), 0xB3);
}

TEST_F(ReaderScreenTest, SubjectLabelFollowsTheFileBits) {
  struct Case {
    uint16_t attributes;
    const char* label;
  };
  const Case cases[] = {{0, " Subject: "},
                        {kAttrFileAttached, " FileAtt: "},
                        {kAttrFileRequest, " FileReq: "},
                        {kAttrFileAttached | kAttrFileRequest, " FileAtt: "}};
  DrawFrame();
  for (const Case& c : cases) {
    MsgHeader h = header("file.zip");
    h.attributes = c.attributes;
    DrawHeader(h, net, 7);
    EXPECT_EQ(textAt(1, 5, 10), c.label) << c.attributes;
  }
  // A blank panel does not keep the label of the message before it.
  DrawHeader(MsgHeader{}, net, 0);
  EXPECT_EQ(textAt(1, 5, 10), " Subject: ");
}

TEST_F(ReaderScreenTest, HeaderPanelValuesAndTheirWidths) {
  DrawFrame();
  MsgHeader h = header(std::string(60, 'x'));
  h.fromName = std::string(36, 'F');
  h.replyTo = 12;
  h.nextReply = 34;
  h.attributes = kAttrPrivate | kAttrCrash | kAttrReceived | kAttrSent;
  DrawHeader(h, echo, 4711);
  EXPECT_EQ(textAt(11, 2, 6), "4711  ");
  EXPECT_EQ(textAt(25, 2, 6), "12\x1D" "34 ");
  EXPECT_EQ(textAt(60, 2, 20), "05 Mar 01 09:07:03  ");
  EXPECT_EQ(textAt(11, 3, 37), std::string(36, 'F') + " ");
  EXPECT_EQ(textAt(11, 5, 50), std::string(49, 'x') + " ") << "the subject is cut at 49";
  EXPECT_EQ(textAt(68, 5, 13), "P C R S      ");
  EXPECT_EQ(attrAt(11, 3), slotAttr(19, 20));

  // A blank panel clears every value field.
  DrawHeader(h, echo, 0);
  EXPECT_EQ(trimBlanks(textAt(11, 2, 5)), "");
  EXPECT_EQ(trimBlanks(textAt(25, 2, 12)), "");
  EXPECT_EQ(trimBlanks(textAt(60, 2, 20)), "");
  EXPECT_EQ(trimBlanks(textAt(11, 3, 70)), "");
  EXPECT_EQ(trimBlanks(textAt(11, 5, 50)), "");
  EXPECT_EQ(trimBlanks(textAt(67, 5, 14)), "");
}

TEST_F(ReaderScreenTest, AddressesAppearOnlyInNetmailAreas) {
  DrawFrame();
  MsgHeader h = header("hello");
  h.origAddr = NetAddress{1, 105, 6, 0};
  h.destAddr = NetAddress{2, 280, 1, 3};
  DrawHeader(h, net, 1);
  EXPECT_EQ(trimRightChar(textAt(48, 3, 31)), "1:105/6");
  EXPECT_EQ(trimRightChar(textAt(48, 4, 31)), "280/1.3") << "the main zone is left out";
  for (AreaPos area : {echo, local}) {
    DrawHeader(h, area, 1);
    EXPECT_EQ(trimBlanks(textAt(11, 3, 70)), "Alice Sender") << area;
    EXPECT_EQ(trimBlanks(textAt(11, 4, 70)), "Bob Receiver") << area;
  }
}

TEST_F(ReaderScreenTest, MarkedIndicatorFollowsTheMessageList) {
  writeMessage(net, 3);
  writeMessage(net, 5);
  ScanArea(net, true);
  DrawFrame();
  msgList.entries[static_cast<size_t>(msgListIndexOf(5))].markedFlag = true;
  DrawMarkedIndicator(5);
  EXPECT_EQ(textAt(41, 2, 8), "*MARKED*");
  DrawMarkedIndicator(3);
  EXPECT_EQ(textAt(41, 2, 8), "        ");
  DrawHeader(header("s"), net, 5);
  EXPECT_EQ(textAt(41, 2, 8), "*MARKED*");
  DrawMarkedIndicator(4);  // not in the list
  EXPECT_EQ(textAt(41, 2, 8), "        ");
}

TEST_F(ReaderScreenTest, CountersShowTheCurrentArea) {
  writeMessage(net, 3);
  writeMessage(net, 9);
  setLastRead(net, 3);
  ScanArea(net, true);
  areaAt(net)->marked = 1;
  DrawFrame();
  DrawCounters(readerState);
  EXPECT_EQ(textAt(32, 6, 49), "High: 9     Total: 2     Unread: 1    Mark: 1    ");
  EXPECT_EQ(attrAt(32, 6), slotAttr(2, 3));
  EXPECT_EQ(attrAt(38, 6), slotAttr(1, 3));
  EXPECT_EQ(trimRightChar(textAt(8, 1, 35)), "1 netmail");
  EXPECT_EQ(trimRightChar(textAt(49, 1, 6)), "Matrix");
  readerState.currentArea = echo;
  DrawCounters(readerState);
  EXPECT_EQ(trimRightChar(textAt(8, 1, 35)), "2 echo") << "the old name is cleared";
  EXPECT_EQ(trimRightChar(textAt(49, 1, 6)), "Echo");
}

TEST_F(ReaderScreenTest, TextLineColours) {
  struct Case {
    std::string line;
    int fg, bg;
  };
  const Case cases[] = {
      {">quoted", 11, 12},
      {"  ab> quoted", 11, 12},     // ">" at position 5
      {"   abc> not quoted", 10, 12},  // ">" at position 6
      {"plain", 10, 12},
      {"\x01PID: x", 13, 14},
  };
  DrawFrame();
  for (const Case& c : cases) {
    setLines({c.line});
    DrawTextLine(readerState.shown.text, 1, 7, 0, 0, true);
    EXPECT_EQ(attrAt(1, 7), slotAttr(c.fg, c.bg)) << c.line;
    EXPECT_EQ(attrAt(80, 7), slotAttr(c.fg, c.bg)) << "the colour runs to column 80";
  }
  // Without the kludge colour a kludge line is ordinary text; inside a block the block colour.
  setLines({"\x01PID: x", ">q"});
  DrawTextLine(readerState.shown.text, 1, 7, 0, 0, false);
  EXPECT_EQ(attrAt(1, 7), slotAttr(10, 12));
  DrawTextLine(readerState.shown.text, 2, 8, 1, 2, true);
  EXPECT_EQ(attrAt(1, 8), slotAttr(15, 16));
}

TEST_F(ReaderScreenTest, WrappedLinesEndInADownArrowAndControlBytesStayBytes) {
  DrawFrame();
  setLines({"soft broken line ", "\x1b[2J\x07\x0d tail"});
  readerState.shown.text.lineFlags[1] = kSoftBreak;
  DrawTextLine(readerState.shown.text, 1, 7, 0, 0, false);
  DrawTextLine(readerState.shown.text, 2, 8, 0, 0, false);
  EXPECT_EQ(charAt(80, 7), 0x19);
  EXPECT_EQ(charAt(80, 8), ' ');
  // The bytes land in their own cells (shown as CP437 glyphs), nothing is interpreted.
  EXPECT_EQ(textAt(1, 8, 11), std::string("\x1b[2J\x07\x0d tail"));
  EXPECT_EQ(charAt(12, 8), ' ');
}

TEST_F(ReaderScreenTest, BodyViewHidesKludgesAndClampsTheTopLine) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 297; ++i) lines.push_back("Line " + std::to_string(i));
  lines[1] = "\x01Hidden";  // line 2
  setLines(lines);
  readerState.currentMsg = 1;
  DrawFrame();
  int16_t top = 1;
  DrawBody(readerState, top);
  EXPECT_EQ(bodyRow(7), "Line 1");
  EXPECT_EQ(bodyRow(8), "Line 3");
  EXPECT_EQ(bodyRow(24), "Line 19");
  top = 290;
  DrawBody(readerState, top);
  EXPECT_EQ(top, 283);  // the last row shows line 300
  top = -5;
  DrawBody(readerState, top);
  EXPECT_EQ(top, 1);
  readerState.showKludges = true;
  DrawBody(readerState, top);
  EXPECT_EQ(bodyRow(8), "\x01Hidden");
}

TEST_F(ReaderScreenTest, TallScreenShowsMoreLinesAndKeepsTheEmptyTextOnRow10) {
  testing::resetEverything(50, 50);
  net = addTestArea("netmail50", kAreaNetmail);
  config.netmailArea = net;
  readerState.currentArea = net;
  setLines(numberedLines(100));
  readerState.currentMsg = 1;
  DrawFrame();
  int16_t top = 1;
  DrawBody(readerState, top);
  EXPECT_EQ(bodyRows(), 43);
  EXPECT_EQ(bodyRow(49), "Line 43");
  EXPECT_EQ(textAt(2, 50, 5), "Node:");
  top = 299;
  DrawBody(readerState, top);
  EXPECT_EQ(top, 258);

  readerState.currentMsg = 0;
  DrawBody(readerState, top);
  EXPECT_EQ(textAt(28, 10, 24), " No Messages in area !! ");
  EXPECT_EQ(bodyRow(7), "");
  EXPECT_EQ(bodyRow(49), "");
}

TEST_F(ReaderScreenTest, RowCountToggleNeedsATallTerminal) {
  readerState.currentMsg = 1;
  setLines(numberedLines(60));
  DrawFrame();
  toggleRowCount(readerState);  // a 25-row terminal: nothing happens
  EXPECT_EQ(ScreenRows(), 25);

  testing::resetEverything(25, 50);
  net = addTestArea("netmail2", kAreaNetmail);
  config.netmailArea = net;
  readerState.currentArea = net;
  readerState.currentMsg = 1;
  setLines(numberedLines(60));
  DrawFrame();
  toggleRowCount(readerState);
  EXPECT_EQ(ScreenRows(), 50);
  EXPECT_EQ(textAt(2, 50, 5), "Node:");
  EXPECT_EQ(bodyRow(49), "Line 43");
  EXPECT_FALSE(CursorVisible());
  toggleRowCount(readerState);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(textAt(2, 25, 5), "Node:");
  EXPECT_EQ(bodyRow(24), "Line 18");
}

TEST_F(ReaderScreenTest, HiddenLineSkip) {
  struct Case {
    std::vector<int> hidden;  // hidden line numbers
    int from;
    bool up;
    int to;
  };
  const Case cases[] = {
      {{1, 2, 3}, 1, false, 4},
      {{1, 2, 3}, 3, true, 4},   // nothing visible above: down instead
      {{2, 3}, 3, true, 1},
      {{5}, 5, false, 6},
      {{}, 7, true, 7},
  };
  for (const Case& c : cases) {
    clearMsgLines(readerState.shown.text);
    for (int i = 1; i <= 20; ++i) readerState.shown.text.lines[static_cast<size_t>(i)] = "text";
    for (int h : c.hidden) readerState.shown.text.lines[static_cast<size_t>(h)] = "\x01K";
    int16_t top = static_cast<int16_t>(c.from);
    if (c.up) skipHiddenUp(readerState, top); else skipHiddenDown(readerState, top);
    EXPECT_EQ(top, c.to) << c.from << (c.up ? " up" : " down");
  }
  // Every line hidden: moving down stays where it was.
  for (int i = 1; i <= kMaxLines; ++i) readerState.shown.text.lines[static_cast<size_t>(i)] = "\x01K";
  int16_t top = 10;
  skipHiddenDown(readerState, top);
  EXPECT_EQ(top, 10);
  // With kludges shown nothing is hidden.
  readerState.showKludges = true;
  skipHiddenUp(readerState, top);
  EXPECT_EQ(top, 10);
}

TEST_F(ReaderScreenTest, NamesAndSubjectGoThroughTheDisplayTranslation) {
  Translation t = identityTranslation();
  t.name = "TEST";
  t.showing[static_cast<uint8_t>('a')] = 'A';
  t.showing[static_cast<uint8_t>('b')] = 0;  // no glyph: a blank
  setCurrentTranslation(t);
  DrawFrame();
  MsgHeader h = header("abc");
  h.fromName = "bab";
  DrawHeader(h, echo, 1);
  EXPECT_EQ(textAt(11, 5, 3), "A c");
  EXPECT_EQ(textAt(11, 3, 3), " A ");
  EXPECT_EQ(textAt(70, 1, 4), "Test");
  setLines({"abc"});
  DrawTextLine(readerState.shown.text, 1, 7, 0, 0, false);
  EXPECT_EQ(textAt(1, 7, 3), "A c");
}


// A row as the terminal shows it, without the blanks at its end.
std::string shownRow(int row) {
  std::string r = rowUtf8(row);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

void putInForce(const std::string& name) {
  Translation t = identityTranslation();
  t.name = name;
  setCurrentTranslation(t);
}

TEST_F(ReaderScreenTest, TextAndNamesShowDecodedByTheSetInForceOrNamed) {
  struct Case {
    std::string inForce;  // the translation in force
    std::string chrs;     // the message's charset line, "" for none
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"CP866", "", "\x8f\xe0\xa8\xa2\xa5\xe2 \xcd\xbb", "Привет ═╗"},
      {"none", "\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2", "Привет"},
      {"KOI8-R", "", "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
      {"CP1251", "", "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
      {"LATIN-1", "", "Gr\xfc\xdf" "e \xa7 \xb6", "Grüße § ¶"},
      {"CP850", "", "\x82t\x82 \xa7", "été º"},
      {"CP437", "", "\xc9\xcd\xbb \xb3 \xc8\xcd\xbc", "╔═╗ │ ╚═╝"},
      {"LATIN-1", "\x01" "CHRS: UTF-8 4", "Grüße 日本 \xf0\x9f\x98\x80",
       "Grüße 日本 \xf0\x9f\x98\x80"},
      {"CP866", "\x01" "CHARSET: UTF-8", "Привет", "Привет"},
      {"none", "", "Grüße", "Grüße"},
      // A translation of the user's own, named after no set KAVEL knows: its showing table,
      // then the glyphs of the screen code page.
      {"MYSET", "\x01" "CHRS: CP866 2", "\x8f\xe0", "Åα"},
  };
  readerState.currentArea = echo;
  readerState.currentMsg = 1;
  for (const Case& c : cases) {
    putInForce(c.inForce);
    if (c.chrs.empty()) setLines({c.bytes}); else setLines({c.chrs, c.bytes});
    MsgHeader h = header(c.bytes);
    h.fromName = c.bytes;
    redrawReaderScreen(readerState);
    EXPECT_EQ(shownRow(7), c.shown) << c.inForce << " " << c.bytes;
    DrawHeader(h, echo, 1, messageDecoding(readerState.shown.text));
    EXPECT_EQ(utf8At(11, 3, 20).substr(0, c.shown.size()), c.shown) << c.inForce;
    EXPECT_EQ(utf8At(11, 5, 20).substr(0, c.shown.size()), c.shown) << c.inForce;
  }
}

TEST_F(ReaderScreenTest, Utf8IsFoundInABodyThatNamesNoSet) {
  struct Case {
    std::vector<std::string> lines;
    bool decoded;
    bool detected;
  };
  const Case cases[] = {
      {{"Grüße", "日本"}, true, true},
      {{"plain ascii", "only"}, false, false},
      {{"Grüße", "Gr\xfc\xdf" "e"}, false, false},          // one line is no UTF-8
      {{"\xc0\xaf over-long"}, false, false},
      {{"\xed\xa0\x80 surrogate"}, false, false},
      {{"\x01" "CHRS: KLINGON 2", "Grüße"}, false, false},  // a set KAVEL does not know
      {{"\x01" "CHRS: UTF-8 9", "\xff"}, true, false},      // the level does not matter
      {{"\x01" "CHARSET: UTF-8", "x"}, true, false},
  };
  for (const Case& c : cases) {
    setLines(c.lines);
    TextDecoding d = messageDecoding(readerState.shown.text);
    EXPECT_EQ(d.decoded, c.decoded) << c.lines.back();
    EXPECT_EQ(d.detected, c.detected) << c.lines.back();
    if (c.decoded) {
      EXPECT_TRUE(d.set.isUtf8()) << c.lines.back();
    }
  }
  readerState.currentArea = echo;
  readerState.currentMsg = 1;
  setLines({"Grüße"});
  redrawReaderScreen(readerState);
  EXPECT_EQ(textAt(70, 1, 5), "UTF-8") << "the Translate field names what was found";
  setLines({"\x01" "CHRS: UTF-8 4", "plain"});
  redrawReaderScreen(readerState);
  EXPECT_EQ(textAt(70, 1, 5), "UTF-8");
  setLines({"plain"});
  redrawReaderScreen(readerState);
  EXPECT_EQ(textAt(70, 1, 5), "None ");
}

TEST_F(ReaderScreenTest, BadUtf8AndHugeLinesKeepTheLayout) {
  std::string marks = "a";
  for (int i = 0; i < 10000; ++i) marks += "\xcc\x81";
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += "日";
  const std::string bodies[] = {
      "\x01" "CHRS: UTF-8 4\r\xc0\xaf\xe0\x80\x80 over-long\r",
      "\x01" "CHRS: UTF-8 4\r\xed\xa0\x80\xed\xbf\xbf surrogates\r",
      "\x01" "CHRS: UTF-8 4\rcut at the end \xe6\x97\rnext\r",
      "\x01" "CHRS: UTF-8 4\rnul \xe6\x00\x97 inside\r",
      "\x01" "CHRS: UTF-8 4\r\x1b[2J\x07\xc2\x9b escapes\r",
      "\x01" "CHRS: UTF-8 4\rends inside \xf0\x9f",
      marks + "\r",
      wide + "\r",
      "\x01" "CHRS: UTF-8 4\r" + wide,
      "\x01" "CHRS: UTF-8 4\r" + std::string(70, 'x') + wide,  // wide ones reach column 77
      "\x01" "CHRS: UTF-8 4\r" + marks + "\x1b\xcc\x81\xe2\x80\xae\xcc\x81 marks on controls\r",
      "\x01" "CHRS: KLINGON 2\r\x1b[2J\x9b\xff unknown set\r",
      "\x01" "CHRS: UTF-8 99\r\xff\x1b unknown level\r",
      "\x01" "CHRS: \r\x01" "CHARSET:\r\x9b no name\r",
      "\x01" "CHRS: CP866\r\x8f\xe0\xa8\xa2\xa5\xe2\x1b no level\r",
  };
  readerState.currentArea = echo;
  readerState.currentMsg = 1;
  for (const std::string& body : bodies) {
    loadBodyFromBytes(body, readerState.shown);
    for (int i = 1; i <= kMaxLines; ++i) {
      const std::string& line = readerState.shown.text.lines[static_cast<size_t>(i)];
      if (body == marks + "\r" || body.find(wide) != std::string::npos) {
        EXPECT_TRUE(isValidUtf8(line)) << "a wrap split a character on line " << i;
      }
    }
    redrawReaderScreen(readerState);
    for (int row = 1; row <= ScreenRows(); ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        // 0 is the right half of a wide character.
        const char32_t c = cellChar(column, row);
        EXPECT_TRUE(c == 0 || (c >= U' ' && c != 0x7F && !(c >= 0x80 && c < 0xA0)))
            << "row " << row << " column " << column;
        // The marks on a character are what the terminal gets with it: none is a control.
        for (char32_t m : cellAt(column, row).marks) {
          EXPECT_TRUE(m == 0 || visibleGlyph(m) == m) << "row " << row << " column " << column;
        }
      }
    }
    EXPECT_EQ(textAt(32, 6, 5), "High:");
    EXPECT_EQ(textAt(70, 6, 5), "Mark:");
    EXPECT_EQ(textAt(59, 1, 10), "Translate:");
    EXPECT_EQ(textAt(2, 25, 5), "Node:");
    EXPECT_EQ(textAt(73, 25, 7), "F1-Help");
  }
  // The wide characters run to column 76 and wrap there (38 of them, not 77 bytes' worth), with
  // the arrow of the wrap in column 80; the frame of the row after is where it was.
  loadBodyFromBytes(wide + "\r", readerState.shown);
  redrawReaderScreen(readerState);
  std::string row38;
  for (int i = 0; i < 38; ++i) row38 += "日";
  EXPECT_EQ(utf8At(1, 7, 76), row38);
  EXPECT_EQ(charAt(80, 7), 0x19);
  EXPECT_EQ(utf8At(1, 8, 76), row38);
  // A Cyrillic line fills the 77 columns as a Latin one does.
  std::string cyrillic;
  for (int i = 0; i < 100; ++i) cyrillic += "Ж";
  loadBodyFromBytes(cyrillic + "\r", readerState.shown);
  redrawReaderScreen(readerState);
  EXPECT_EQ(shownRow(7), cyrillic.substr(0, 77 * 2) + "  \xe2\x86\x93");
}

}  // namespace
}  // namespace kavel
