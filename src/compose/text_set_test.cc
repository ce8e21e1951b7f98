#include "compose/text_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/change_message.h"
#include "compose/reply_flows.h"
#include "compose/save_series.h"
#include "core/config.h"
#include "editor/editor_state.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_testing.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/text_columns.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Charset set(std::string_view name) { return *charsetByName(name); }

class TextSetTest : public ReaderFixture {
 protected:
  AreaPos local, echo;

  void SetUp() override {
    ReaderFixture::SetUp();
    resetEditorState();
    local = addTestArea("local", kAreaLocal);
    echo = addTestArea("echo", kAreaEcho, -1, "FIDO.TEST");
    config.netmailArea = addTestArea("net", kAreaNetmail);
  }

  // Translations named as given, the first in force.
  static void useTranslations(std::initializer_list<std::string_view> names) {
    std::vector<Translation> loaded;
    for (std::string_view n : names) {
      Translation t = identityTranslation();
      t.name = std::string(n);
      loaded.push_back(t);
    }
    installTranslations(loaded);
    switchTranslation(0);
    translateState.activeIndex = translateState.areaIndex = 0;
  }

  static Message draftOf(const std::string& from, const Lines& lines) {
    Message m;
    m.header = header("Subject");
    m.header.fromName = from;
    m.header.attributes = kAttrLocal;
    for (size_t i = 0; i < lines.size(); ++i) m.text.lines[i + 1] = lines[i];
    return m;
  }

  // The draft saved as the composing flows save it, in ts; the stored file.
  std::string save(Message draft, TextSet ts, AreaPos area) {
    EXPECT_TRUE(encodeDraft(draft, ts, area));
    WritingSet naming(ts, isAsciiOnly(draft));
    SaveSeries series;
    EXPECT_EQ(saveInSeries(series, draft, area, kLogNew, {}, area), 0);
    EXPECT_EQ(series.written.size(), 1u);
    return readBytes(messageFileName(area, series.written.empty() ? 0 : series.written[0].number));
  }

  static std::string body(const std::string& file) { return file.substr(kStoredHeaderSize); }
  static std::string lines(const Lines& l) {
    std::string out;
    for (const std::string& s : l) out += s + "\r\n";
    return out + '\0';
  }
};

TEST_F(TextSetTest, EachSetGetsItsBytesItsChrsLineAndTheCharsetLine) {
  struct Case {
    const char* translation;
    const char* target;
    std::string from, text;  // UTF-8, as the editor gives them
    std::string storedFrom, storedText;
    Lines kludges;
  } cases[] = {
      {"CP866", "CP866", "Жора", "Привет, мир", "\x86\xae\xe0\xa0",
       "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0", {"\x01" "CHRS: CP866 2", "\x01" "CHARSET: CP866"}},
      {"KOI8-R", "KOI8-R", "Жора", "Привет", "\xf6\xcf\xd2\xc1", "\xf0\xd2\xc9\xd7\xc5\xd4",
       {"\x01" "CHRS: KOI8-R 2", "\x01" "CHARSET: KOI8-R"}},
      {"LATIN-1", "LATIN-1", "Jörg", "Käse à la crème", "J\xf6rg", "K\xe4se \xe0 la cr\xe8me",
       {"\x01" "CHRS: LATIN-1 2", "\x01" "CHARSET: LATIN-1"}},
      // An alias of the set keeps its spelling in the CHARSET line.
      {"IBMPC", "CP437", "Jörg", "Käse", "J\x94rg", "K\x84se",
       {"\x01" "CHRS: CP437 2", "\x01" "CHARSET: IBMPC"}},
      // A message in another set than the translation's: the CHARSET line must not contradict.
      {"LATIN-1", "UTF-8", "Жора", "Привет €", "Жора", "Привет €",
       {"\x01" "CHRS: UTF-8 4", "\x01" "CHARSET: UTF-8"}},
      // ASCII alone: no set to name, the CHARSET line as always.
      {"CP866", "CP866", "Joe", "Hello", "Joe", "Hello", {"\x01" "CHARSET: CP866"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.translation) + " / " + c.target + ": " + c.text);
    SetUp();
    useTranslations({c.translation});
    config.setCharset = true;
    const std::string file = save(draftOf(c.from, {c.text}), TextSet{false, set(c.target)}, local);
    Lines expected = c.kludges;
    expected.push_back(c.storedText);
    EXPECT_EQ(body(file), lines(expected));
    EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).fromName, c.storedFrom);
    TearDown();
  }
}

TEST_F(TextSetTest, WithoutSetcharsetOnlyTheChrsLineIsWrittenAndTheBytePathNamesNoSet) {
  useTranslations({"CP866"});
  EXPECT_EQ(body(save(draftOf("Joe", {"Привет"}), TextSet{false, set("CP866")}, local)),
            lines({"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2"}));
  // A translation of the user's own: its tables between the message's bytes and the screen's
  // code page (CP437 here), no CHRS line.
  useTranslations({"MYOWN"});
  translateState.currentTranslation.typing[0x8F] = 0xC5;  // Å typed gives the byte 0xC5
  translateState.currentTranslation.showing[0xC5] = 0x8F;
  translateState.currentTranslation.typing[0xE0] = 0;  // α cannot be typed
  config.setCharset = true;
  TextSet bytes = composeSet();
  EXPECT_TRUE(bytes.bytes);
  MsgLines t;
  t.lines[1] = "\xc5";
  decodeText(t, bytes);
  EXPECT_EQ(t.lines[1], "Å");
  EXPECT_EQ(body(save(draftOf("Joe", {"Åb"}), bytes, local)),
            lines({"\x01" "CHARSET: MYOWN", "\xc5" "b"}));
  // What the typing table cannot type is asked about like any other set's gap.
  Message m = draftOf("Joe", {"Åα"});
  Unencodable at;
  EXPECT_FALSE(withKeys("E", [&] { return encodeDraft(m, bytes, local, &at); }));
  EXPECT_EQ(at.ch, U'α');
  EXPECT_EQ(at.column, 2u);
  // Replaced, it is named in the box, never dropped: "?" where nothing near can be typed.
  scriptText("R");
  runUntilKeysRunOut([&] { encodeDraft(m, bytes, local); });
  // The screen holds the CP437 byte of α.
  EXPECT_NE(screenDump().find("line 1: \"\xe0\" U+03B1 -> \"?\""), std::string::npos);
  EXPECT_EQ(m.text.lines[1], "\xc5?");
}

TEST_F(TextSetTest, FieldsAreCutToTheirSizeInWholeCharacters) {
  const std::string name = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "Ж";
    return s;
  }();
  const std::string utf8 = encodeField(name, TextSet{false, Charset::utf8()}, kNameMax);
  EXPECT_EQ(utf8.size(), 36u);
  EXPECT_TRUE(isValidUtf8(utf8));
  EXPECT_EQ(encodeField(name, TextSet{false, Charset::utf8()}, 35).size(), 34u);
  EXPECT_EQ(encodeField(name, TextSet{false, set("CP866")}, kNameMax), std::string(36, '\x86'));
  EXPECT_EQ(cutChars(name, 3), "ЖЖЖ");
  // A carbon copy's name from its CC: line, while the saves write UTF-8.
  {
    WritingSet naming(TextSet{false, Charset::utf8()}, false);
    const std::string cut = cutSavedName("A" + name);
    EXPECT_EQ(cut.size(), 35u);
    EXPECT_TRUE(isValidUtf8(cut));
  }
  EXPECT_EQ(cutSavedName("A" + name).size(), kNameMax);
}

TEST_F(TextSetTest, DecodingForTheEditorKeepsEveryCharacterOfTheSet) {
  for (std::string_view name : {"CP866", "KOI8-R", "CP437", "LATIN-1"}) {
    SCOPED_TRACE(name);
    const TextSet ts{false, set(name)};
    MsgLines t;
    std::string all;
    for (int b = 0x20; b < 0x100; ++b)
      if (b != 0x7F && encodeChar(byteTable(ts.set)[static_cast<size_t>(b)], ts.set)) all += static_cast<char>(b);
    t.lines[1] = all;
    decodeText(t, ts);
    EXPECT_TRUE(isValidUtf8(t.lines[1]));
    EXPECT_FALSE(findUnencodable(t, ts).found);
    EXPECT_TRUE(encodeText(t, ts).empty());
    EXPECT_EQ(t.lines[1], all);
  }
}

// ---- The question ----------------------------------------------------------------------

class QuestionTest : public TextSetTest {
 protected:
  const TextSet latin{false, *charsetByName("LATIN-1")};
  Message euro() { return draftOf("Joe", {"Price:", "5 \xe2\x82\xac \xe2\x80\x93 ok"}); }
};

TEST_F(QuestionTest, TheQuestionNamesTheCharacterAndItsLine) {
  Message m = euro();
  TextSet ts = latin;
  runUntilKeysRunOut([&] { encodeDraft(m, ts, local); });
  const std::string screen = screenDumpUtf8();
  // The character itself, though the screen's code page has no "€".
  EXPECT_NE(screen.find("Line 2 holds \"\xe2\x82\xac\" U+20AC"), std::string::npos) << screen;
  EXPECT_NE(screen.find("LATIN-1 cannot hold it."), std::string::npos);
  EXPECT_NE(screen.find("UTF-8"), std::string::npos);
  EXPECT_NE(screen.find("Replace"), std::string::npos);
  EXPECT_NE(screen.find("Edit"), std::string::npos);
}

TEST_F(QuestionTest, EachAnswerDoesWhatItSays) {
  {
    SCOPED_TRACE("UTF-8");
    Message m = euro();
    TextSet ts = latin;
    EXPECT_TRUE(withKeys("U", [&] { return encodeDraft(m, ts, local); }));
    EXPECT_TRUE(ts.set.isUtf8());
    EXPECT_EQ(m.text.lines[2], "5 \xe2\x82\xac \xe2\x80\x93 ok");
  }
  {
    SCOPED_TRACE("replace, then the box of what changed");
    Message m = euro();
    TextSet ts = latin;
    scriptText("R");
    runUntilKeysRunOut([&] { encodeDraft(m, ts, local); });
    const std::string screen = screenDumpUtf8();
    EXPECT_NE(screen.find("Replaced by the nearest:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("line 2: \"\xe2\x82\xac\" U+20AC -> \"EUR\""), std::string::npos);
    EXPECT_NE(screen.find("line 2: \"\xe2\x80\x93\" U+2013 -> \"-\""), std::string::npos);
    TearDown();
    SetUp();
    m = euro();
    ts = latin;
    EXPECT_TRUE(withKeys("R<Enter>", [&] { return encodeDraft(m, ts, local); }));
    EXPECT_EQ(ts, latin);
    EXPECT_EQ(m.text.lines[2], "5 EUR - ok");
  }
  for (const char* keys : {"E", "<Esc>"}) {
    SCOPED_TRACE(std::string("back to the editor: ") + keys);
    Message m = euro();
    TextSet ts = latin;
    Unencodable at;
    EXPECT_FALSE(withKeys(keys, [&] { return encodeDraft(m, ts, local, &at); }));
    EXPECT_EQ(at.line, 2);
    EXPECT_EQ(at.column, 3u);
    EXPECT_EQ(at.ch, U'\u20AC');
    EXPECT_EQ(m.text.lines[2], euro().text.lines[2]);  // nothing encoded yet
  }
}

TEST_F(QuestionTest, TheConfiguredChoiceAnswersForAllAreasOrForTheTagsListed) {
  config.unencodable = kUnencodableUtf8;
  Message m = euro();
  TextSet ts = latin;
  EXPECT_TRUE(withKeys("", [&] { return encodeDraft(m, ts, local); }));
  EXPECT_TRUE(ts.set.isUtf8());

  // A later line for the echo area: replace there; every other area keeps the default.
  config.unencodable = kUnencodableAsk;
  config.unencodableAreas = {{"FIDO.TEST", kUnencodableReplace}};
  m = euro();
  ts = latin;
  EXPECT_TRUE(withKeys("<Enter>", [&] { return encodeDraft(m, ts, echo); }));
  EXPECT_EQ(m.text.lines[2], "5 EUR - ok");
  m = euro();
  ts = latin;
  EXPECT_FALSE(withKeys("E", [&] { return encodeDraft(m, ts, local); }));
}

// Lines of a text past the buffer (a long body's rest, the notes): found by line and column
// as in the buffer, an LF beside the CR not counted.
TEST_F(QuestionTest, TheFirstCharacterOfCrEndedLinesIsFoundByLineAndColumn) {
  const Unencodable u = findUnencodable("K\xc3\xa4se\r\n\r\nab \xe2\x82\xac\r\n\xd0\x96\r", latin);
  EXPECT_TRUE(u.found);
  EXPECT_EQ(u.line, 3);
  EXPECT_EQ(u.column, 4u);
  EXPECT_EQ(u.ch, U'\u20ac');
  EXPECT_FALSE(findUnencodable("K\xc3\xa4se\r\nno end", latin).found);
  EXPECT_FALSE(findUnencodable("\xe2\x82\xac\r", TextSet{false, Charset::utf8()}).found);
}

TEST_F(QuestionTest, AHeaderCharacterIsFoundAndTheTextWithoutOneAsksNothing) {
  Message m = draftOf("Jörg", {"fine"});
  m.header.subject = "Кофе";
  TextSet ts = latin;
  Unencodable at;
  EXPECT_FALSE(withKeys("E", [&] { return encodeDraft(m, ts, local, &at); }));
  EXPECT_EQ(at.line, 0);
  EXPECT_EQ(at.ch, U'К');
  m = draftOf("Jörg", {"Käse"});
  ts = latin;
  EXPECT_TRUE(withKeys("", [&] { return encodeDraft(m, ts, local); }));
  EXPECT_EQ(m.header.fromName, "J\xf6rg");
}

// ---- Through the composing flows -------------------------------------------------------

TEST_F(TextSetTest, AReplyQuotesCp866Koi8AndUtf8MessagesByCharacterAndKeepsTheirSet) {
  // A long paragraph of two-byte characters, as the reader holds it (soft lines), so that
  // quoting re-wraps it.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "Съешь же ещё ";
  words += "конец";
  struct Case {
    const char* chrs;
    const char* setName;
  } cases[] = {{"CP866 2", "CP866"}, {"KOI8-R 2", "KOI8-R"}, {"UTF-8 4", "UTF-8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setName);
    SetUp();
    const TextSet ts{false, set(c.setName)};
    MsgHeader h = header("Тема");
    h.fromName = fromUtf8("Жора Кузнецов", ts);
    h.subject = fromUtf8("Тема", ts);
    writeMessage(echo, 1, h,
                 {"\x01" "CHRS: "s + c.chrs, fromUtf8(" ЖК> Старая цитата", ts), fromUtf8(words, ts),
                  "--- x", " * Origin: x (2:280/5)"});
    enter(echo, 1);
    ASSERT_EQ(readMessage(echo, 1, readerState.shown), ReadResult::ok);
    ComposeOutcome out;
    ASSERT_TRUE(withKeys("P<Enter>N<Esc>S",
                         [&] { return ReplyMessage(readerState, kComposeReply, echo, 1, &out); }));
    ASSERT_TRUE(out.saved);
    const std::string file = readBytes(messageFileName(echo, 2));
    const std::string b = body(file);
    EXPECT_NE(b.find("\x01" "CHRS: "s + c.chrs + "\r\n"), std::string::npos);
    EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).toName, h.fromName);
    EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).subject, fromUtf8("Re: Тема", ts));
    // Every word is kept in order, each quoted line is whole characters of at most 80 columns,
    // and the old quote keeps its Cyrillic initials.
    std::string quoted;
    bool oldQuote = false;
    for (int i = 1; i <= lastLine(out.draft.text); ++i) {
      std::string line = toUtf8(out.draft.text.lines[static_cast<size_t>(i)], ts);
      if (!line.starts_with(" > ")) continue;
      EXPECT_TRUE(isValidUtf8(line)) << line;
      EXPECT_LE(static_cast<size_t>(textColumns(line)), kLineMax) << line;
      if (line.starts_with(" >  ЖК> Старая цитата")) oldQuote = true;
      else quoted += line.substr(3) + (line.back() == ' ' ? "" : " ");
    }
    EXPECT_TRUE(oldQuote);
    EXPECT_EQ(quoted, words + " ");
    TearDown();
  }
}

TEST_F(TextSetTest, AnAnswerInAnotherSetAsksAndTheEditorReopensOnTheCharacter) {
  // A CP866 message answered after switching to the area's Latin-1: the quote holds Cyrillic.
  useTranslations({"CP866", "LATIN-1"});
  translateState.areaIndex = 1;
  writeMessage(echo, 1, header("Hi"),
               {"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2", "--- x", " * Origin: x (2:280/5)"});
  enter(echo, 1);
  ASSERT_EQ(readMessage(echo, 1, readerState.shown), ReadResult::ok);
  ComposeOutcome out;
  // Area's translation, Public, subject, normal quote, save; the question: edit. The editor
  // opens on the character ("X" goes in front of it); save, then UTF-8.
  ASSERT_TRUE(withKeys("LP<Enter>N<Esc>SEX<Esc>SU",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 1, &out); }));
  ASSERT_TRUE(out.saved);
  const std::string b = body(readBytes(messageFileName(echo, 2)));
  EXPECT_NE(b.find("\x01" "CHRS: UTF-8 4\r\n"), std::string::npos) << b;
  EXPECT_NE(b.find(" > XПривет\r\n"), std::string::npos) << b;
}

TEST_F(TextSetTest, ANewMessageTypedInUtf8IsSavedInTheAreasSet) {
  useTranslations({"CP866"});
  ComposeOutcome out;
  ASSERT_TRUE(withKeys("Вася Пупкин<Enter>Тема<Enter>Hi<Esc>S",
                       [&] { return NewMessage(readerState, echo, false, &out); }));
  ASSERT_TRUE(out.saved);
  const TextSet cp866{false, set("CP866")};
  ASSERT_EQ(out.series.written.size(), 1u);
  const std::string file = readBytes(messageFileName(echo, out.series.written[0].number));
  const MsgHeader stored = loadHeader(storedHeaderFromBytes(file));
  EXPECT_EQ(stored.toName, fromUtf8("Вася Пупкин", cp866));
  EXPECT_EQ(stored.subject, fromUtf8("Тема", cp866));
  EXPECT_TRUE(body(file).starts_with("\x01" "CHRS: CP866 2\r\nHi\r\n")) << body(file);

  // An area whose CHARSET file names UTF-8 takes a new message in UTF-8, whatever is in force.
  translateState.areaUtf8 = true;
  ComposeOutcome inUtf8;
  ASSERT_TRUE(withKeys("All<Enter>Тема<Enter>Ёж 漢<Esc>S",
                       [&] { return NewMessage(readerState, echo, false, &inUtf8); }));
  ASSERT_EQ(inUtf8.series.written.size(), 1u);
  const std::string utf8File = readBytes(messageFileName(echo, inUtf8.series.written[0].number));
  EXPECT_EQ(loadHeader(storedHeaderFromBytes(utf8File)).subject, "Тема");
  EXPECT_TRUE(body(utf8File).starts_with("\x01" "CHRS: UTF-8 4\r\nЁж 漢\r\n")) << body(utf8File);
}

TEST_F(TextSetTest, AFailedSaveKeepsTheTextAsTypedInUtf8InTheRecoveryFile) {
  const std::filesystem::path prog = root / "prog";
  std::filesystem::create_directories(prog);
  platformOverrides.recoveryDir = prog.string();
  writeMessage(echo, 1, header("Hi"),
               {"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2", "--- x", " * Origin: x (2:280/5)"});
  enter(echo, 1);
  ASSERT_EQ(readMessage(echo, 1, readerState.shown), ReadResult::ok);
  std::filesystem::remove_all(areaDir(echo));
  ComposeOutcome out;
  withKeys("P<Enter>N<Esc>S<Enter><Enter>",
           [&] { return ReplyMessage(readerState, kComposeReply, echo, 1, &out); });
  EXPECT_FALSE(out.saved);
  const std::string kept = readBytes((prog / "KAVEL.REC").string());
  platformOverrides.recoveryDir.clear();
  EXPECT_NE(kept.find(" > Привет\n"), std::string::npos) << kept;
}

TEST_F(TextSetTest, ChangeMessageOnAKoi8MessageSavesItInKoi8) {
  const TextSet koi{false, set("KOI8-R")};
  MsgHeader h = header("Subject");
  h.fromName = fromUtf8("Жора", koi);
  writeMessage(local, 5, h, {"\x01" "CHRS: KOI8-R 2", fromUtf8("Привет, мир", koi)});
  enter(local, 5);
  // The editor holds the text decoded.
  static std::string seen;
  seen.clear();
  editorHooks.afterCommand = [] {
    if (seen.empty()) seen = editorState.message->text.lines[2];
  };
  // Into the body, "Ok " typed at its start; out, then OK/Save.
  EXPECT_TRUE(withKeys("<F1><Down>Ok <Esc>Q<Enter>",
                       [&] { return ChangeMessage(readerState, local, 5); }));
  clearEditorHooks();
  EXPECT_EQ(seen, "Привет, мир");
  const std::string file = readBytes(messageFileName(local, 5));
  EXPECT_EQ(body(file), lines({"\x01" "CHRS: KOI8-R 2", "Ok " + fromUtf8("Привет, мир", koi)}));
  EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).fromName, fromUtf8("Жора", koi));
}

TEST_F(TextSetTest, ChangeMessageWrittenInUtf8NamesItsNewSet) {
  // A KOI8-R line is renamed; a text that named no set gets a CHRS line at the top.
  struct Case {
    const char* what;
    const char* translation;  // nullptr: none loaded
    Lines stored;
    const char* keys;
    Lines saved;
  } cases[] = {
      {"named KOI8-R", nullptr, {"\x01" "CHRS: KOI8-R 2", "\xf0\xd2\xc9\xd7\xc5\xd4"},
       "<F1><Down><End> €<Esc>Q<Enter>U", {"\x01" "CHRS: UTF-8 4", "Привет €"}},
      {"named by nothing, read as LATIN-1", "LATIN-1", {"K\xe4se"}, "<F1><End> €<Esc>Q<Enter>U",
       {"\x01" "CHRS: UTF-8 4", "Käse €"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.translation != nullptr) useTranslations({c.translation});
    writeMessage(local, 5, header("Subject"), c.stored);
    enter(local, 5);
    EXPECT_TRUE(withKeys(c.keys, [&] { return ChangeMessage(readerState, local, 5); }));
    EXPECT_EQ(body(readBytes(messageFileName(local, 5))), lines(c.saved));
    TearDown();
  }
}

TEST_F(TextSetTest, ChangeMessageWritesBackWhatItsSetCouldNotDecodeWhenLeftAlone) {
  // A UTF-8 message with a stray Latin-1 byte: its line and subject are kept byte for byte
  // unless edited; an edited line is saved as it shows (U+FFFD in UTF-8).
  struct Case {
    const char* what;
    const char* keys;
    std::string line3;
  } cases[] = {
      {"left alone", "<F1><Down><End>!<Esc>Q<Enter>", "caf\xe9"},
      {"edited", "<F1><Down><Down><End>!<Esc>Q<Enter>", "caf\xef\xbf\xbd!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MsgHeader h = header("Men\xfc");
    writeMessage(local, 5, h, {"\x01" "CHRS: UTF-8 4", "Grüße", "caf\xe9"});
    enter(local, 5);
    EXPECT_TRUE(withKeys(c.keys, [&] { return ChangeMessage(readerState, local, 5); }));
    const std::string file = readBytes(messageFileName(local, 5));
    const bool edited = c.line3 != "caf\xe9";
    EXPECT_EQ(body(file), lines({"\x01" "CHRS: UTF-8 4", edited ? "Grüße" : "Grüße!", c.line3}));
    EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).subject, "Men\xfc");
    TearDown();
  }
}

TEST_F(TextSetTest, ChangeMessageGoesBackToTheMenuForACharacterOfTheHeader) {
  useTranslations({"LATIN-1"});
  writeMessage(local, 5, header("Subject"), {"K\xe4se"});
  enter(local, 5);
  // A To name the set cannot hold: Edit goes back to the menu, where the name is typed again.
  EXPECT_TRUE(withKeys("<F4><CtrlBackspace>José €<Enter><Enter>E"
                       "<F4><CtrlBackspace>José<Enter><Enter>",
                       [&] { return ChangeMessage(readerState, local, 5); }));
  const std::string file = readBytes(messageFileName(local, 5));
  EXPECT_EQ(loadHeader(storedHeaderFromBytes(file)).toName, "Jos\xe9");
  EXPECT_EQ(body(file), lines({"K\xe4se"}));
}

TEST_F(TextSetTest, TheRestOfALongCp866MessageIsQuotedDecodedLikeTheHeldPart) {
  // 100 control lines and 300 of text: the reader holds 297 lines, so the quote takes its
  // end from the file.
  const TextSet cp866{false, set("CP866")};
  Lines body{"\x01" "CHRS: CP866 2"};
  for (int i = 1; i < 100; ++i) body.push_back("\x01" "NOTE: " + std::to_string(i));
  for (int i = 1; i <= 300; ++i) body.push_back(fromUtf8("Строка " + std::to_string(i), cp866));
  writeMessage(echo, 1, header("Long"), body);
  enter(echo, 1);
  ASSERT_EQ(readMessage(echo, 1, readerState.shown), ReadResult::ok);
  ASSERT_TRUE(readerState.shown.stop.cut);
  ComposeOutcome out;
  ASSERT_TRUE(withKeys("P<Enter>N<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 1, &out); }));
  ASSERT_TRUE(out.saved);
  const std::string b = this->body(readBytes(messageFileName(echo, 2)));
  EXPECT_NE(b.find("\x01" "CHRS: CP866 2\r\n"), std::string::npos);
  for (int n : {1, 197, 198, 240})
    EXPECT_NE(b.find(fromUtf8(" > Строка " + std::to_string(n), cp866) + "\r\n"), std::string::npos)
        << n;
}

}  // namespace
}  // namespace kavel::testing
