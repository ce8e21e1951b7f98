#include "reader/reader_state.h"
#include "reader/translation_commands.h"

#include "msgbase/area_settings.h"
#include "msgbase/msgfile.h"

#include "msgbase/msgfile.h"
#include "reader/reader_screen.h"
#include "reader/reader_testing.h"
#include "ui/keys.h"
#include "ui/ui_state.h"
#include "core/config.h"
#include "ui/colors.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "ui/cp437.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/headless.h"
#include "ui/dialog_box.h"
#include "core/msgtext.h"
#include "core/header.h"

namespace kavel::testing {
namespace {

// What the screen held when the program paused, and for how long it paused.
std::vector<std::string> pausedScreens;
long pausedMs = 0;
void recordPause(int ms) {
  pausedScreens.push_back(screenDump());
  pausedMs += ms;
}

Translation table(const char* name, const char* description) {
  Translation t = identityTranslation();
  t.name = name;
  t.description = description;
  return t;
}

// IBMPC, LATIN-1 (e acute at 0xE9) and KOI8-R (three letters, for an 866 screen).
std::vector<Translation> threeTranslations() {
  Translation latin = table("LATIN-1", "ISO 8859-1");
  latin.showing[0xE9] = 0x82;
  latin.typing[0x82] = 0xE9;
  Translation koi = table("KOI8-R", "Cyrillic");
  const uint8_t koiBytes[] = {0xE1, 0xC1, 0xD2}, pcBytes[] = {0x80, 0xA0, 0xE0};
  for (int i = 0; i < 3; ++i) {
    koi.showing[koiBytes[i]] = pcBytes[i];
    koi.typing[pcBytes[i]] = koiBytes[i];
    koi.showing[pcBytes[i]] = 0;
    koi.typing[koiBytes[i]] = 0;
  }
  return {table("IBMPC", "PC text"), latin, koi};
}

class TranslationCommandsTest : public ReaderFixture {
 protected:
  UiBackend backend_{};
  AreaPos area_;

  void SetUp() override {
    ReaderFixture::SetUp();
    resetTranslationCommands();
    backend_ = *headlessBackend();
    backend_.pause = recordPause;
    setBackend(&backend_);
    pausedScreens.clear();
    pausedMs = 0;
    installTranslations(threeTranslations());
    ASSERT_EQ(switchTranslation(0), 0);
    area_ = addTestArea("Echo", kAreaEcho, -1, "ECHO");
    writeMessages(area_, {1, 2});
    enter(area_, 1);
  }
  void TearDown() override {
    setBackend(headlessBackend());  // this one goes with the fixture
    resetTranslationCommands();
    ReaderFixture::TearDown();
  }
  void use(uint8_t index) {
    ASSERT_EQ(switchTranslation(index), 0);
    translateState.activeIndex = index;
  }
  std::string charsetFile() {
    for (const auto& e : std::filesystem::directory_iterator(areaDir(area_)))
      if (equalsNoCase(e.path().filename().string(), "CHARSET")) return readBytes(e.path().string());
    return "(none)";
  }
};

TEST_F(TranslationCommandsTest, SwitchShowsItsNoticeForHalfASecond) {
  std::string before = screenDump();
  ASSERT_EQ(switchTranslation(1, true), 0);
  EXPECT_EQ(translateState.currentTranslation.name, "LATIN-1");
  EXPECT_EQ(toScreen("\xE9"), "\x82");
  EXPECT_EQ(translateState.activeIndex, 0) << "the caller sets it";
  ASSERT_EQ(pausedScreens.size(), 1u);
  EXPECT_EQ(pausedMs, 500);
  // The notice window from (11,10) to (70,12), its text centred on row 11.
  std::string row11 = pausedScreens[0].substr(10 * 81, 80);
  std::string text = "Switching to translation LATIN-1";
  EXPECT_EQ(row11.substr(39 - text.size() / 2, text.size()), text);
  EXPECT_EQ(static_cast<uint8_t>(pausedScreens[0][9 * 81 + 10]), 0xDA);   // corner at (11,10)
  EXPECT_EQ(static_cast<uint8_t>(pausedScreens[0][11 * 81 + 69]), 0xD9);  // corner at (70,12)
  EXPECT_EQ(screenDump(), before);
  EXPECT_EQ(openWindowCount(), 0);

  // Without notice, in a batch, or to a translation that is not there: no window, no wait.
  ASSERT_EQ(switchTranslation(2, false), 0);
  EXPECT_EQ(translateState.currentTranslation.name, "KOI8-R");
  beginTranslationBatch();
  ASSERT_EQ(switchTranslation(0, true), 0);
  endTranslationBatch();
  EXPECT_EQ(switchTranslation(7, true), kDosDiskReadError);
  EXPECT_EQ(translateState.currentTranslation.name, "IBMPC");
  EXPECT_EQ(pausedMs, 500);
}

TEST_F(TranslationCommandsTest, MenuListsEveryTranslationAndMovesWithinTheList) {
  scriptKeys({kDown});
  uint8_t index = 0;
  runUntilKeysRunOut([&] { translationMenu(index); });
  EXPECT_EQ(textAt(52, 6, 12), "Translations");
  EXPECT_EQ(textAt(48, 7, 31), "IBMPC      PC text             ");
  EXPECT_EQ(textAt(48, 8, 31), "LATIN-1    ISO 8859-1          ");
  EXPECT_EQ(textAt(48, 9, 31), "KOI8-R     Cyrillic            ");
  EXPECT_EQ(charAt(46, 6), 0xDA);
  EXPECT_EQ(charAt(80, 10), 0xD9);  // three rows and the frame
  EXPECT_EQ(attrAt(48, 8), makeAttr(colorSlot(8), colorSlot(9)));  // moved down one
  EXPECT_EQ(attrAt(48, 7), makeAttr(colorSlot(7), colorSlot(5)));

  struct Case {
    const char* keys;
    uint8_t start;
    bool chosen;
    uint8_t index;
  } cases[] = {
      {"<Enter>", 1, true, 1},          {"<Down><Down><Down><Enter>", 0, true, 2},
      {"<Up><Up><Enter>", 2, true, 0},  {"<End><Enter>", 0, true, 2},
      {"<Home><Enter>", 2, true, 0},    {"<PgDn><Enter>", 0, true, 2},
      {"<PgUp><Enter>", 2, true, 0},    {"<MouseDown><MouseLeftButton>", 0, true, 1},
      {"<Down><Esc>", 0, false, 0},     {"<Down><MouseRightButton>", 2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    resetUiState();
    setBackend(&backend_);
    scriptText(c.keys);
    index = c.start;
    EXPECT_EQ(translationMenu(index), c.chosen);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(TranslationCommandsTest, LongMenuPagesByFiveAndKeepsTheSelectionVisible) {
  std::vector<Translation> many;
  for (int i = 0; i < 31; ++i) many.push_back(table(("T" + std::to_string(i)).c_str(), "d"));
  installTranslations(many);
  struct Case {
    const char* keys;
    uint8_t start;
    uint8_t index;
  } cases[] = {
      {"<PgDn><Enter>", 0, 5},  {"<PgDn><PgDn><Enter>", 0, 10}, {"<PgDn><Enter>", 27, 30},
      {"<PgUp><Enter>", 12, 7}, {"<PgUp><Enter>", 3, 0},        {"<End><Up><Enter>", 0, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    scriptText(c.keys);
    uint8_t index = c.start;
    EXPECT_TRUE(translationMenu(index));
    EXPECT_EQ(index, c.index);
  }
  // 25 rows leave room for 17 entries; the last one scrolls into the last row shown.
  scriptText("<End>");
  uint8_t index = 0;
  runUntilKeysRunOut([&] { translationMenu(index); });
  EXPECT_EQ(charAt(80, 24), 0xD9);
  EXPECT_EQ(textAt(48, 23, 4), "T30 ");
  EXPECT_EQ(attrAt(48, 23), makeAttr(colorSlot(8), colorSlot(9)));
}

TEST_F(TranslationCommandsTest, WithOneTranslationNothingOpens) {
  installTranslations({table("ONLY", "")});
  scriptText("<Enter>");
  uint8_t index = 0;
  EXPECT_FALSE(translationMenu(index));
  changeTranslation(readerState);
  stampTranslation(readerState);
  readerState.shown.charset = 0;
  checkMessageTranslation(readerState.shown.charset);
  readerState.shown.text.lines[1] = "text";
  retranslateLines(readerState.shown.text, 1, 1);
  EXPECT_EQ(scriptRemaining(), 1u) << "no menu and no question took a key";
  EXPECT_EQ(charsetFile(), "(none)");
  EXPECT_FALSE(readerState.redrawScreen);
}

TEST_F(TranslationCommandsTest, ChangeTranslationMakesTheChoiceTheAreasAndRedraws) {
  scriptText("<Down><Enter>");
  changeTranslation(readerState);
  EXPECT_EQ(translateState.activeIndex, 1);
  EXPECT_EQ(translateState.areaIndex, 1);
  EXPECT_EQ(translateState.currentTranslation.name, "LATIN-1");
  EXPECT_TRUE(readerState.redrawScreen);
  EXPECT_EQ(pausedMs, 0) << "no notice";

  // Esc keeps the translation in use, and it becomes the area's.
  use(2);
  readerState.redrawScreen = false;
  scriptText("<Up><Esc>");
  changeTranslation(readerState);
  EXPECT_EQ(translateState.activeIndex, 2);
  EXPECT_EQ(translateState.areaIndex, 2);
  EXPECT_TRUE(readerState.redrawScreen);
}

TEST_F(TranslationCommandsTest, StampWritesTheNameAndEnteringAgainSwitchesToIt) {
  use(1);
  scriptText("<Esc>");
  stampTranslation(readerState);
  EXPECT_EQ(dialogState.dialogText[1], "Wanna stamp the LATIN-1");
  EXPECT_EQ(dialogState.dialogText[2], "translation into this area?");
  EXPECT_EQ(dialogState.dialogButton[1], "    OK    ");
  EXPECT_EQ(dialogState.dialogButton[2], "   Abort  ");
  EXPECT_EQ(charsetFile(), "(none)");
  scriptText("A");
  stampTranslation(readerState);
  EXPECT_EQ(charsetFile(), "(none)");

  writeRaw(area_, "charset", "IBMPC\r\n");  // lower case, as a Unix tool may leave it
  scriptText("<Enter>");
  stampTranslation(readerState);
  EXPECT_EQ(charsetFile(), "LATIN-1\r\n");
  EXPECT_EQ(translateState.areaIndex, 1);
  EXPECT_EQ(dirNames(areaDir(area_).string()).count("CHARSET"), 0u) << "the file kept its name";

  // Back in the area with IBMPC in use: its CHARSET file switches to LATIN-1, with notice.
  use(0);
  translateState.areaIndex = 0;
  useAreaTranslation(area_);
  EXPECT_EQ(translateState.activeIndex, 1);
  EXPECT_EQ(translateState.areaIndex, 1);
  EXPECT_EQ(translateState.currentTranslation.name, "LATIN-1");
  ASSERT_EQ(pausedScreens.size(), 1u);
  EXPECT_NE(pausedScreens[0].find("Switching to translation LATIN-1"), std::string::npos);
  useAreaTranslation(area_);  // already in force: no second switch
  EXPECT_EQ(pausedScreens.size(), 1u);

  // A blank-padded name is written without its blanks.
  Translation padded = table("  KOI8-R ", "");
  installTranslations({table("IBMPC", ""), padded});
  use(1);
  scriptText("<Enter>");
  stampTranslation(readerState);
  EXPECT_EQ(charsetFile(), "KOI8-R\r\n");
}

// While the message shown is UTF-8 the Translate field says UTF-8, and that is what the stamp
// names and writes; entering the area again reads its text that names no set as UTF-8 (a bad
// byte as U+FFFD, not the whole text in the translation in force), until Ctrl-F2 picks one.
TEST_F(TranslationCommandsTest, StampWhileAUtf8MessageShowsWritesUtf8) {
  use(1);  // LATIN-1 in force
  readerState.currentMsg = 1;
  clearMsgLines(readerState.shown.text);
  readerState.shown.text.lines[1] = "Grüße";
  redrawReaderScreen(readerState);
  ASSERT_EQ(textAt(70, 1, 5), "UTF-8");
  scriptText("<Enter>");
  stampTranslation(readerState);
  EXPECT_EQ(dialogState.dialogText[1], "Wanna stamp the UTF-8");
  EXPECT_EQ(charsetFile(), "UTF-8\r\n");
  EXPECT_EQ(translateState.currentTranslation.name, "LATIN-1") << "the translation in force stays";
  EXPECT_EQ(textAt(70, 1, 5), "UTF-8");

  struct Case {
    std::string line1, line2;
    bool utf8;
  };
  const Case cases[] = {
      {"Gr\xfc\xdf" "e", "", true},                      // no set named: UTF-8, bad bytes as U+FFFD
      {"plain", "", true},
      {"\x01" "CHRS: LATIN-1 2", "Gr\xfc\xdf" "e", false},  // a set named wins
  };
  translateState.areaUtf8 = false;
  useAreaTranslation(area_);
  EXPECT_TRUE(translateState.areaUtf8);
  for (const Case& c : cases) {
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = c.line1;
    readerState.shown.text.lines[2] = c.line2;
    const TextDecoding d = messageDecoding(readerState.shown.text);
    EXPECT_EQ(d.decoded && d.set.isUtf8(), c.utf8) << c.line1;
  }
  clearMsgLines(readerState.shown.text);
  readerState.shown.text.lines[1] = "Gr\xfc\xdf" "e";
  redrawReaderScreen(readerState);
  EXPECT_EQ(utf8At(1, 7, 5), "Gr\xef\xbf\xbd\xef\xbf\xbd" "e");
  EXPECT_EQ(textAt(70, 1, 5), "UTF-8");

  // Entering it put the area's translation in force: the default one, as for any name that is
  // no translation. A message not shown as UTF-8 stamps the translation in force, as always.
  EXPECT_EQ(translateState.currentTranslation.name, "IBMPC");
  readerState.shown.text.lines[1] = "plain";
  translateState.areaUtf8 = false;
  scriptText("<Enter>");
  stampTranslation(readerState);
  EXPECT_EQ(charsetFile(), "IBMPC\r\n");
  EXPECT_FALSE(translateState.areaUtf8);

  // Ctrl-F2 puts a translation in force for the area: its text is read in that one again.
  translateState.areaUtf8 = true;
  scriptText("<Enter>");
  changeTranslation(readerState);
  EXPECT_FALSE(translateState.areaUtf8);
}

TEST_F(TranslationCommandsTest, AMessageInAnotherSetSwitchesOrAsks) {
  struct Case {
    const char* what;
    bool force;
    uint8_t asked;    // readerState.shown.charset after the read
    const char* keys;
    uint8_t active;   // afterwards
    long paused;
    bool question;
  } cases[] = {
      {"unknown set", false, kNoCharset, "", 0, 0, false},
      {"the one in use", false, 0, "", 0, 0, false},
      {"FORCE switches with notice", true, 1, "", 1, 500, false},
      {"first button: the message's", false, 1, "<Enter>", 1, 0, true},
      {"hot key of the message's", false, 2, "K", 2, 0, true},
      {"second button keeps", false, 1, "<Right><Enter>", 0, 0, true},
      {"Esc keeps", false, 1, "<Esc>", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(0);
    resetDialogState();
    pausedMs = 0;
    config.readCharsetForce = c.force;
    readerState.shown.charset = c.asked;
    scriptText(c.keys);
    checkMessageTranslation(readerState.shown.charset);
    EXPECT_EQ(translateState.activeIndex, c.active);
    EXPECT_EQ(translateState.currentTranslation.name, translateState.translations[c.active].name);
    EXPECT_EQ(pausedMs, c.paused);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(!dialogState.dialogText[1].empty(), c.question);
    if (c.question) {
      std::string theirs = padRight(translateState.translations[c.asked].name, 10);
      EXPECT_EQ(dialogState.dialogText[1], "This message uses  :" + theirs);
      EXPECT_EQ(dialogState.dialogText[2], "And you are using :IBMPC     ");
      EXPECT_EQ(dialogState.dialogButton[1], theirs);
      EXPECT_EQ(dialogState.dialogButton[2], "IBMPC     ");
    }
  }
}

// The whole road: a message with a CHARSET line read from its file, the charset it names put
// in force.
TEST_F(TranslationCommandsTest, ReadingAMessageWithACharsetLineSwitches) {
  config.readCharset = true;
  config.readCharsetForce = true;
  writeMessage(area_, 2, header("Caf\xE9"), {"\x01" "CHARSET: LATIN-1", "Caf\xE9 au lait"});
  ASSERT_EQ(readMessage(area_, 2, readerState.shown), ReadResult::ok);
  checkMessageTranslation(readerState.shown.charset);
  EXPECT_EQ(translateState.activeIndex, 1);
  EXPECT_EQ(toScreen(readerState.shown.text.lines[2]), "Caf\x82 au lait");
  ASSERT_EQ(pausedScreens.size(), 1u);
  EXPECT_NE(pausedScreens[0].find("Switching to translation LATIN-1"), std::string::npos);

  // Without a CHARSET line the message is in the area's set: asked to go back to it.
  config.readCharsetForce = false;
  scriptText("<Enter>");
  ASSERT_EQ(readMessage(area_, 1, readerState.shown), ReadResult::ok);
  checkMessageTranslation(readerState.shown.charset);
  EXPECT_EQ(dialogState.dialogText[1], "This message uses  :IBMPC     ");
  EXPECT_EQ(translateState.activeIndex, 0);
}

TEST_F(TranslationCommandsTest, ABatchAsksOnceAndKeepsTheAnswer) {
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    use(0);
    scriptText(follow ? "<Enter>" : "<Esc>");
    beginTranslationBatch();
    readerState.shown.charset = 1;
    checkMessageTranslation(readerState.shown.charset);
    EXPECT_EQ(translateState.activeIndex, follow ? 1 : 0);
    readerState.shown.charset = 2;
    checkMessageTranslation(readerState.shown.charset);  // no key left: asking again would throw
    EXPECT_EQ(translateState.activeIndex, follow ? 2 : 0);
    readerState.shown.charset = 0;
    checkMessageTranslation(readerState.shown.charset);
    EXPECT_EQ(translateState.activeIndex, 0);
    endTranslationBatch();
    EXPECT_EQ(pausedMs, 0);
  }
  // After the batch the question is asked again.
  use(0);
  readerState.shown.charset = 1;
  scriptText("<Esc>");
  checkMessageTranslation(readerState.shown.charset);
  EXPECT_EQ(scriptRemaining(), 0u);
}

// The screen's characters of bytes (the editor's lines hold what the screen shows, as UTF-8).
std::string onScreen(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    appendUtf8(b < 128 ? b : screenToUnicode(b), out);
  }
  return out;
}

TEST_F(TranslationCommandsTest, RetranslateReadsTheBlockAsTheChosenSet) {
  // KOI8-R text that arrived while IBMPC was in use; the screen is CP866 in spirit. The
  // editor's lines hold its characters as the screen showed them.
  auto fill = [] {
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = onScreen("before \xE1");
    readerState.shown.text.lines[2] = "\x01" "CHRS: KOI8-R 2";
    readerState.shown.text.lines[3] = onScreen("\xE1\xC1\xD2 and \x80") + "€";
    readerState.shown.text.lines[4] = onScreen("after \xE1");
  };
  fill();
  translateState.areaIndex = 1;
  scriptText("<Down><Enter>");  // the menu starts on the area's LATIN-1; down to KOI8-R
  retranslateLines(readerState.shown.text, 2, 3);
  EXPECT_EQ(readerState.shown.text.lines[1], onScreen("before \xE1"));
  EXPECT_EQ(readerState.shown.text.lines[2], "\x01" "CHRS: KOI8-R 2");
  // KOI8-R shows 0x80 as nothing; the euro sign has no screen byte and stays.
  EXPECT_EQ(readerState.shown.text.lines[3], onScreen("\x80\xA0\xE0 and  ") + "€");
  EXPECT_EQ(readerState.shown.text.lines[4], onScreen("after \xE1"));
  EXPECT_EQ(translateState.currentTranslation.name, "IBMPC") << "the tables in use stay";

  struct Case {
    const char* keys;
    int first, last;
  } unchanged[] = {
      {"<Esc>", 2, 3},          // Esc changes nothing
      {"<Up><Enter>", 2, 3},    // the one in use
      {"", 3, 2},               // an empty block: no menu
  };
  for (const Case& c : unchanged) {
    SCOPED_TRACE(c.keys);
    fill();
    scriptText(c.keys);
    retranslateLines(readerState.shown.text, c.first, c.last);
    EXPECT_EQ(readerState.shown.text.lines[3], onScreen("\xE1\xC1\xD2 and \x80") + "€");
    EXPECT_EQ(scriptRemaining(), 0u);
  }
  // A block beyond the buffer is cut to it.
  fill();
  scriptText("<Down><Enter>");
  retranslateLines(readerState.shown.text, -5, 1000);
  EXPECT_EQ(readerState.shown.text.lines[1], onScreen("before \x80"));
}

}  // namespace
}  // namespace kavel::testing
