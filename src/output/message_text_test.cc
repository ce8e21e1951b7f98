#include "reader/reader_state.h"
#include "output/message_text.h"

#include "address/address_test_util.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msgfile.h"
#include "output/output_testing.h"
#include "translate/translate.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

// 2001-03-05 09:07:02 as a DOS stamp (date word high, time word low).
constexpr uint32_t kStamp = (((2001u - 1980u) << 9 | 3u << 5 | 5u) << 16) | (9u << 11 | 7u << 5 | 1u);

class MessageTextTest : public OutputFixture {
 protected:
  AreaPos net_, echo_;
  void SetUp() override {
    OutputFixture::SetUp();
    net_ = addTestArea("Netmail", kAreaNetmail);
    echo_ = addTestArea("Fido Chat", kAreaEcho, 3, "FIDOCHAT");
  }

  // The fixture message: netmail from Joe at 2:280/1 (us) to Alice at 2:280/5, with a MSGID,
  // a REPLY, text lines, an empty line and a PID kludge at the end.
  MsgHeader fixtureHeader() {
    MsgHeader h;
    h.fromName = "Joe";
    h.toName = "Alice Receiver";
    h.subject = "Test subject";
    h.dateText = "05 Mar 01 09:07:03\0\0"s;
    h.origAddr = NetAddress{0, 280, 1, 0};
    h.destAddr = NetAddress{0, 280, 5, 0};
    h.routeTo = h.destAddr;
    h.attributes = kAttrPrivate | kAttrLocal;
    h.writtenStamp = kStamp;
    return h;
  }
  void readFixture(AreaPos area, uint16_t number) {
    writeMessage(area, number, fixtureHeader(),
                 {"\x01MSGID: 2:280/1 1a2b3c4d", "\x01REPLY: 2:280/5 0badcafe", "Hello Alice,",
                  "", "A line of text.", "\x01PID: Test 1.0"});
    ScanArea(area, true);
    ASSERT_EQ(readMessage(area, number, readerState.shown), ReadResult::ok);
  }
  std::string text(AreaPos area, uint16_t number, const ExportOptions& o) {
    std::string out;
    appendMessageText(out, readerState.shown, number, area, o);
    return out;
  }
};

const std::string kDashes59(59, '-');
const std::string kDashes77(77, '-');

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

TEST_F(MessageTextTest, NetmailWithExtendedInfoByteExact) {
  useNodelist(sampleNodelist());
  readFixture(net_, 7);
  ExportOptions o;
  o.extendedInfo = true;
  o.seeKludges = true;
  o.kludgeAt = true;
  EXPECT_EQ(text(net_, 7, o),
            joined({"",
                    "-- Message #    7 " + kDashes59,
                    "Area   : #1 Netmail, ",
                    "From   : Joe                             On: 280/1  Test System",
                    "To     : Alice Receiver                  On: 280/5  Bobs BBS, Utrecht",
                    "Subject: Test subject",
                    "Status : Pvt Local ",
                    "Dated  : 05 Mar 01 09:07:03",
                    kDashes77,
                    "* Extended Message Info *",
                    "From Node    : 2:280/1 Test System",
                    "Route From   : 280/1 Test System",
                    "To Node      : 2:280/5 Bobs BBS, Utrecht",
                    "Route To     : 280/5 Bobs BBS, Utrecht",
                    "Written Date : 05 Mar 01 09:07:02 (Binary Field)",
                    "Arrived Date :  (Binary Field)",
                    "MSGID Node   : 2:280/1 Test System",
                    "MSGID Serial#:1a2b3c4d",
                    "REPLY Node   : 2:280/5 Bobs BBS, Utrecht",
                    "REPLY Serial#:0badcafe",
                    kDashes77,
                    "@MSGID: 2:280/1 1a2b3c4d",
                    "@REPLY: 2:280/5 0badcafe",
                    "Hello Alice,",
                    "",
                    "A line of text.",
                    "@PID: Test 1.0"}));
}

TEST_F(MessageTextTest, EchoWithoutExtendedInfoKludgesHiddenAndFormFeed) {
  readFixture(echo_, 12);
  ExportOptions o;
  o.addFormFeed = true;
  EXPECT_EQ(text(echo_, 12, o),
            joined({"",
                    "-- Message #   12 " + kDashes59,
                    "Area   : #3 Fido Chat, FIDOCHAT",
                    "From   : Joe                             ",
                    "To     : Alice Receiver                  ",
                    "Subject: Test subject",
                    "Status : Pvt Local ",
                    "Dated  : 05 Mar 01 09:07:03",
                    kDashes77,
                    "Hello Alice,",
                    "",
                    "A line of text."}) +
                "\x0C");
}

TEST_F(MessageTextTest, KludgesAsTheyAreWithoutNodelist) {
  readFixture(net_, 1);
  ExportOptions o;
  o.seeKludges = true;
  o.extendedInfo = true;
  std::string t = text(net_, 1, o);
  // Without a nodelist a node has no text: the address stands alone.
  EXPECT_NE(t.find("\r\nFrom   : Joe                             On: 280/1  \r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nFrom Node    : 2:280/1 \r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\n\x01MSGID: 2:280/1 1a2b3c4d\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\n\x01PID: Test 1.0\r\n"), std::string::npos);
  EXPECT_EQ(t.find('@'), std::string::npos);
  EXPECT_EQ(t.back(), '\n');  // no form feed
}

TEST_F(MessageTextTest, HeaderFieldsCutAndLabelled) {
  struct Case {
    const char* what;
    uint16_t attributes;
    std::string from;
    std::string subject;
    std::string fromLine;
    std::string subjectLine;
  } cases[] = {
      {"subject cut to 68", 0, "Joe", std::string(60, 's').append("0123456789"),
       "From   : " + std::string("Joe") + std::string(28, ' ') + " ",
       "Subject: " + std::string(60, 's') + "01234567"},
      {"file attach", kAttrFileAttached | kAttrFileRequest, "Joe", "FILE.ZIP", "", "FileAtt: FILE.ZIP"},
      {"file request", kAttrFileRequest, "Joe", "FILES", "", "FileReq: FILES"},
      {"a 36-character name is cut to 31", 0, std::string(36, 'N'), "S",
       "From   : " + std::string(31, 'N') + " ", "Subject: S"},
  };
  for (const Case& c : cases) {
    MsgHeader h = fixtureHeader();
    h.attributes = c.attributes;
    h.fromName = c.from;
    h.subject = c.subject;
    clearMsgLines(readerState.shown.text);
    readerState.shown.header = h;
    std::string out;
    appendMessageText(out, readerState.shown, 2, echo_, ExportOptions{});
    if (!c.fromLine.empty()) {
      EXPECT_NE(out.find("\r\n" + c.fromLine + "\r\n"), std::string::npos) << c.what;
    }
    EXPECT_NE(out.find("\r\n" + c.subjectLine + "\r\n"), std::string::npos) << c.what << "\n" << out;
  }
}

TEST_F(MessageTextTest, TranslatedTextNamesAndSubject) {
  Translation t = identityTranslation();
  t.name = "TEST";
  t.showing['e'] = 'E';
  setCurrentTranslation(t);
  readFixture(echo_, 4);
  ExportOptions o;
  o.seeKludges = true;
  std::string plain = text(echo_, 4, o);
  o.translateText = true;
  std::string shown = text(echo_, 4, o);
  for (const char* l : {"To     : Alice Receiver  ", "Subject: Test subject\r\n",
                        "\r\nHello Alice,\r\n", "\r\n\x01PID: Test 1.0\r\n"}) {
    EXPECT_NE(plain.find(l), std::string::npos) << l;
  }
  for (const char* l : {"To     : AlicE REcEivEr  ", "Subject: TEst subjEct\r\n",
                        "\r\nHEllo AlicE,\r\n", "\r\n\x01PID: TEst 1.0\r\n",
                        "Status : Pvt Local \r\n"}) {
    EXPECT_NE(shown.find(l), std::string::npos) << l;
  }
}

// A message in its set, exported with UTF-8: the text, names and subject as the reader shows
// them, in UTF-8, whatever set the charset line names; names padded by columns.
TEST_F(MessageTextTest, Utf8ExportDecodesByTheMessagesSet) {
  struct Case {
    const char* what;
    std::string chrs, name, text;  // name and text in the message's set
  } cases[] = {
      {"CP866", "\x01" "CHRS: CP866 2", "\x81\xae\xe0\xa8\xe1", "\x8f\xe0\xa8\xa2\xa5\xe2"},
      {"KOI8-R", "\x01" "CHARSET: KOI8-R", "\xe2\xcf\xd2\xc9\xd3", "\xf0\xd2\xc9\xd7\xc5\xd4"},
      {"UTF-8", "\x01" "CHRS: UTF-8 4", "Борис",
       "Привет"},
  };
  for (const Case& c : cases) {
    MsgHeader h = fixtureHeader();
    h.fromName = c.name;
    h.subject = c.text;
    writeMessage(echo_, 20, h, {c.chrs, c.text, "\x01PID: Test 1.0"});
    ScanArea(echo_, true);
    ASSERT_EQ(readMessage(echo_, 20, readerState.shown), ReadResult::ok) << c.what;
    ExportOptions o;
    o.utf8Text = true;
    const std::string out = text(echo_, 20, o);
    EXPECT_NE(out.find("\r\nFrom   : Борис" + std::string(26, ' ') + " \r\n"),
              std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find("\r\nSubject: Привет\r\n"), std::string::npos) << c.what;
    EXPECT_NE(out.find("\r\nПривет\r\n"), std::string::npos) << c.what;
    EXPECT_EQ(out.find(c.chrs), std::string::npos) << c.what;  // kludges hidden as always
    o.utf8Text = false;
    EXPECT_NE(text(echo_, 20, o).find("\r\n" + c.text + "\r\n"), std::string::npos) << c.what;  // bytes as they are
  }
  // A name of wide characters is padded by the columns it takes, so the lines stay aligned.
  MsgHeader h = fixtureHeader();
  h.toName = "漢字";
  writeMessage(echo_, 21, h, {"\x01" "CHRS: UTF-8 4", "text"});
  ScanArea(echo_, true);
  ASSERT_EQ(readMessage(echo_, 21, readerState.shown), ReadResult::ok);
  ExportOptions o;
  o.utf8Text = true;
  EXPECT_NE(text(echo_, 21, o).find("\r\nTo     : 漢字" + std::string(27, ' ') + " \r\n"),
            std::string::npos);
}

// Translate writes what the reader shows in the screen's code page (CP437 here): a Latin-1
// message by its set, not byte for byte; a character the page lacks (¤) is a blank.
TEST_F(MessageTextTest, TranslateWritesTheDecodedTextInTheScreenCodePage) {
  MsgHeader h = fixtureHeader();
  h.fromName = "J\xfcrgen";
  writeMessage(echo_, 22, h, {"\x01" "CHRS: LATIN-1 2", "Gr\xfc\xdf" "e \xa4 \xb6"});
  ScanArea(echo_, true);
  ASSERT_EQ(readMessage(echo_, 22, readerState.shown), ReadResult::ok);
  ExportOptions o;
  o.translateText = true;
  const std::string out = text(echo_, 22, o);
  // ¶ is a CP437 glyph only below 0x20, where a text file holds a control byte: a blank too.
  EXPECT_NE(out.find("\r\nGr\x81\xe1" "e    \r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("From   : J\x81rgen "), std::string::npos);
}

// The editor's lines are UTF-8 and go as they are, whatever translation is in force (the
// editor holds UTF-8 for every set); a line of 80 Cyrillic letters is 160 bytes and goes whole.
TEST_F(MessageTextTest, BlockLinesAsTheEditorHoldsThem) {
  Translation t = identityTranslation();
  t.name = "MINE";
  t.showing['x'] = 'y';
  setCurrentTranslation(t);
  clearMsgLines(readerState.shown.text);
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "\u0416";
  readerState.shown.text.lines[1] = "one";
  readerState.shown.text.lines[2] = "x \u041f\u0440\u0438\u0432\u0435\u0442 \u6f22";
  readerState.shown.text.lines[3] = "";
  readerState.shown.text.lines[4] = eighty;
  std::string out;
  appendBlockText(out, readerState.shown.text, 2, 4);
  EXPECT_EQ(out, "x \u041f\u0440\u0438\u0432\u0435\u0442 \u6f22\r\n\r\n" + eighty + "\r\n");
  out.clear();
  appendBlockText(out, readerState.shown.text, 0, 1);  // clamped to the buffer
  EXPECT_EQ(out, "one\r\n");
  out.clear();
  appendBlockText(out, readerState.shown.text, 3, 2);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace kavel::testing
