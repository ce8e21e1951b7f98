#include "reader/reader_state.h"
#include "tools/demo_system.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/area_settings.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "msgbase/activity_log.h"
#include "core/area_table.h"
#include "startup/config_reader.h"
#include "platform/overrides.h"
#include "translate/charset_kludge.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "ui/dialog_box.h"
#include "ui/screen.h"
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using testing::resetProgram;
using testing::TempDir;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file under dir with its contents, by path relative to dir.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readBytes(e.path());
  }
  return files;
}

// The text buffer as a reader's paragraphs: soft-broken lines joined, one entry per hard line.
std::vector<std::string> bufferParagraphs() {
  std::vector<std::string> out;
  std::string cur;
  int last = lastLine(readerState.shown.text);
  for (int i = 1; i <= last; ++i) {
    cur += readerState.shown.text.lines[i];
    if (readerState.shown.text.lineFlags[i] == kHardBreak) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

class DemoSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgram(&console_);
    root_ = tmp_.path.substr(0, tmp_.path.size() - 1);
  }
  void TearDown() override { platformOverrides.consoleCapture = nullptr; }

  // Reads the demo's KAVEL.CFG the way start-up does.
  void loadConfiguration(const DemoSystem& demo) {
    configFileName = demo.configPath;
    ASSERT_EQ(readConfiguration(), 0) << console_;
    ASSERT_EQ(checkConfiguration(), 0);
  }

  AreaPos areaPosition(const DemoSystem& demo, const std::string& key) {
    for (const DemoArea& a : demo.areas) {
      if (a.key != key) continue;
      for (AreaPos p(1); p.value <= areaCount(); ++p.value) {
        std::error_code ec;
        if (fs::equivalent(areaAt(p)->path, a.dir, ec)) return p;
      }
    }
    return kNoArea;
  }

  TempDir tmp_{"kavel-demo"};
  std::string root_;
  std::string console_;
};

TEST_F(DemoSystemTest, ConfigurationGivesEveryAreaWithItsKindTagAndDirectory) {
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_ + "/demo", &demo, &error)) << error;
  loadConfiguration(demo);

  EXPECT_EQ(config.sysopName, kDemoSysop);
  EXPECT_EQ(config.systemName, kDemoSystem);
  EXPECT_EQ(config.mainAddress, parseAddress(kDemoAddress, false));
  EXPECT_TRUE(config.useMsgId);
  EXPECT_TRUE(config.scanAreas);
  EXPECT_FALSE(config.logFile.empty());
  ASSERT_EQ(ownAddresses.size(), 3u);
  EXPECT_EQ(formatAddress(ownAddresses[1]), "21:3/105");
  EXPECT_EQ(formatAddress(ownAddresses[2]), "20555/0");  // the point net

  struct Expected {
    const char* key;
    uint16_t number;
    const char* name;
    const char* tag;
    AreaKind kind;
  } expected[] = {
      {"netmail", 1, "Netmail", "", kAreaNetmail},
      {"local", 2, "Local notes", "", kAreaLocal},
      {"store", 3, "KAVEL_STORE", "", kAreaNetmail},
      {"fidotest", 4, "FIDOTEST", "FIDOTEST", kAreaEcho},
      {"linux", 5, "LINUX.GENERAL", "LINUX.GENERAL", kAreaEcho},
      {"techtalk", 6, "TECH.TALK", "TECH.TALK", kAreaEcho},
      {"euro", 7, "EURO.CHAT", "EURO.CHAT", kAreaEcho},
      {"rusysop", 8, "RU.SYSOP", "RU.SYSOP", kAreaEcho},
      {"utf8", 9, "UTF8.CHAT", "UTF8.CHAT", kAreaEcho},
  };
  ASSERT_EQ(areaCount(), std::size(expected) + 1);  // and the JAM area, last
  for (const Expected& e : expected) {
    AreaPos p = areaPosition(demo, e.key);
    ASSERT_NE(p, 0) << e.key << " is not in the area table (or not at its directory)";
    const AreaRecord& a = *areaAt(p);
    EXPECT_EQ(a.number, e.number) << e.key;
    EXPECT_EQ(a.name, e.name) << e.key;
    EXPECT_EQ(a.echoTag, e.tag) << e.key;
    EXPECT_EQ(a.kind, e.kind) << e.key;
  }
  EXPECT_EQ(config.netmailArea, areaPosition(demo, "netmail"));
  EXPECT_EQ(config.storeArea, areaPosition(demo, "store"));

  // The JAM area: its base, its messages, its thread.
  const AreaPos jamArea = lastAreaPos();
  const AreaRecord& j = *areaAt(jamArea);
  EXPECT_EQ(j.echoTag, kDemoJamTag);
  EXPECT_EQ(j.format, BaseFormat::jam);
  EXPECT_EQ(j.path, demo.root + std::string(kDemoJamBase));
  messageBase(jamArea).scan(jamArea, true);
  EXPECT_EQ(j.total, kDemoJamMessages);
  Message m;
  ASSERT_EQ(messageBase(jamArea).read(jamArea, 1, m), ReadResult::ok);
  EXPECT_EQ(m.header.fromName, "Bob Uplink");
  EXPECT_EQ(m.header.origAddr, (NetAddress{2, 280, 1, 0}));
  EXPECT_EQ(m.header.nextReply, 2);
  EXPECT_EQ(m.msgId, "2:280/1 6b36c001");
}

TEST_F(DemoSystemTest, EveryMessageReadsBackWithItsHeaderKludgesAndText) {
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_, &demo, &error)) << error;
  loadConfiguration(demo);

  for (const DemoArea& a : demo.areas) {
    AreaPos p = areaPosition(demo, a.key);
    ASSERT_NE(p, 0) << a.key;
    ScanArea(p, true);
    std::vector<uint16_t> numbers;
    for (const DemoMessage& m : demo.messages) {
      if (m.areaKey == a.key) numbers.push_back(m.number);
    }
    std::sort(numbers.begin(), numbers.end());
    const AreaRecord& r = *areaAt(p);
    EXPECT_EQ(r.total, numbers.size()) << a.key;
    EXPECT_EQ(r.highest, numbers.empty() ? 0 : numbers.back()) << a.key;
    EXPECT_EQ(r.lastRead, a.lastRead) << a.key;
    EXPECT_EQ(r.unread, std::count_if(numbers.begin(), numbers.end(),
                                      [&](uint16_t n) { return n > a.lastRead; }))
        << a.key;

    for (const DemoMessage& m : demo.messages) {
      if (m.areaKey != a.key) continue;
      SCOPED_TRACE(m.path);
      ASSERT_EQ(readMessage(p, m.number, readerState.shown), ReadResult::ok);
      const MsgHeader& h = readerState.shown.header;
      EXPECT_EQ(h.fromName, m.stored.fromName);
      EXPECT_EQ(h.toName, m.stored.toName);
      EXPECT_EQ(h.subject, m.stored.subject);
      EXPECT_EQ(h.dateText, m.stored.dateText);
      EXPECT_EQ(h.attributes, m.stored.attributes);
      EXPECT_EQ(h.replyTo, m.stored.replyTo);
      EXPECT_EQ(h.nextReply, m.stored.nextReply);
      EXPECT_EQ(h.writtenStamp, m.stored.writtenStamp);
      EXPECT_EQ(h.arrivedStamp, m.stored.arrivedStamp);
      // An origin line beyond the 297 lines read is not seen: such an echo message has none.
      bool originCut = a.kind == kAreaEcho && lastLine(readerState.shown.text) == kLoadLineLimit &&
                       std::none_of(readerState.shown.text.lines.begin(), readerState.shown.text.lines.end(), [](auto& l) {
                         return l.starts_with(" * Origin: ");
                       });
      EXPECT_EQ(formatAddress(h.origAddr), originCut ? "" : formatAddress(m.origAddr));
      EXPECT_EQ(formatAddress(h.destAddr), formatAddress(m.destAddr));
      EXPECT_EQ(h.routeTo.net, m.stored.destAddr.net);
      EXPECT_EQ(h.routeTo.node, m.stored.destAddr.node);
      EXPECT_EQ(readerState.shown.msgId, m.msgId);
      EXPECT_EQ(readerState.shown.replyId, m.replyId);

      // The text: every paragraph back, soft breaks joined; at most 297 lines are read.
      std::vector<std::string> got = bufferParagraphs();
      std::vector<std::string> want = m.logicalLines;
      if (lastLine(readerState.shown.text) == kLoadLineLimit) {
        ASSERT_LE(got.size(), want.size());
        want.resize(got.size());
      } else {
        EXPECT_LT(lastLine(readerState.shown.text), kLoadLineLimit);
      }
      EXPECT_EQ(got, want);
      for (int i = 1; i <= lastLine(readerState.shown.text); ++i) EXPECT_LE(lineColumns(readerState.shown.text.lines[i]), kLineMax);
    }
  }
}

// Facts about single messages that the demo exists to show, counted by hand.
TEST_F(DemoSystemTest, MessagesShowWhatTossersLeave) {
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_, &demo, &error)) << error;
  loadConfiguration(demo);
  AreaPos net = areaPosition(demo, "netmail");
  AreaPos fido = areaPosition(demo, "fidotest");
  AreaPos linux = areaPosition(demo, "linux");
  ScanArea(net, true);

  // Three kludges, fourteen text lines and a Via line, none long enough to wrap.
  ASSERT_EQ(readMessage(net, 1, readerState.shown), ReadResult::ok);
  EXPECT_EQ(lastLine(readerState.shown.text), 18);
  EXPECT_EQ(readerState.shown.text.lines[18].rfind("\x01Via 2:280/1 ", 0), 0u);

  // Zone 1 by INTL, a point by FMPT, a point destination by TOPT, a zone-21 AKA.
  ASSERT_EQ(readMessage(net, 3, readerState.shown), ReadResult::ok);
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "1:105/6");
  EXPECT_EQ(formatAddress(readerState.shown.header.destAddr), "2:280/5555");
  ASSERT_EQ(readMessage(net, 4, readerState.shown), ReadResult::ok);
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "2:280/1.7");
  // Its soft-broken paragraphs flow together and wrap again at 77 columns.
  int soft = 0;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) soft += readerState.shown.text.lineFlags[i] == kSoftBreak;
  EXPECT_GT(soft, 2);
  EXPECT_GT(lastLine(readerState.shown.text), 25) << "long enough to scroll on a 25-row screen";
  ASSERT_EQ(readMessage(net, 5, readerState.shown), ReadResult::ok);
  EXPECT_EQ(formatAddress(readerState.shown.header.destAddr), "2:280/5555.3");
  ASSERT_EQ(readMessage(net, 6, readerState.shown), ReadResult::ok);
  EXPECT_EQ(formatAddress(readerState.shown.header.destAddr), "21:3/105");
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "21:1/100");

  // The private netmail to the sysop is unread: reading it marks it received in its file.
  const std::string msg3 = areaAt(net)->path + "3.msg";
  StoredMsgHeader before = storedHeaderFromBytes(readBytes(msg3));
  EXPECT_EQ(storedWord(before, kOffAttribute) & kAttrReceived, kAttrReceived)
      << "message 3 was read above";

  // The thread of FIDOTEST: 1 -> 2 -> 3, linked both ways, and MSGID/REPLY agree.
  ScanArea(fido, true);
  ASSERT_EQ(readMessage(fido, 1, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.nextReply, 2);
  std::string id1 = readerState.shown.msgId;
  ASSERT_EQ(readMessage(fido, 2, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.replyTo, 1);
  EXPECT_EQ(readerState.shown.header.nextReply, 3);
  EXPECT_EQ(readerState.shown.replyId, id1);
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "2:280/5555");
  ASSERT_EQ(readMessage(fido, 3, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.replyTo, 2);
  EXPECT_EQ(readerState.shown.header.nextReply, 0);

  // CP437 high-bit characters arrive as the bytes written.
  ASSERT_EQ(readMessage(fido, 5, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.fromName, "Oskar M\x81ller");
  bool umlauts = false;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) {
    umlauts |= readerState.shown.text.lines[i].find("Gr\x81\xe1" "e aus K\x94ln") != std::string::npos;
  }
  EXPECT_TRUE(umlauts);

  // The monthly FAQ is longer than the buffer: reading stops after line 297.
  ScanArea(linux, true);
  ASSERT_EQ(readMessage(linux, 3, readerState.shown), ReadResult::ok);
  EXPECT_EQ(lastLine(readerState.shown.text), kLoadLineLimit);
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "") << "its origin line was not read";
  EXPECT_EQ(readerState.shown.text.lines[297], "Q74: Where is item 74 of the list explained?");
  EXPECT_TRUE(LoadAreaOrigin(linux));
  EXPECT_EQ(originState.areaOrigin, "Kavel Demo BBS - the Linux corner");
}

// What the composing keys need to be tried: a netmail from our own point, a file attach
// whose file is there, an echo thread to answer publicly, privately or in another echo.
TEST_F(DemoSystemTest, MaterialForTheComposingKeys) {
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_, &demo, &error)) << error;
  loadConfiguration(demo);
  AreaPos net = areaPosition(demo, "netmail");
  AreaPos tech = areaPosition(demo, "techtalk");
  ScanArea(net, true);

  ASSERT_EQ(readMessage(net, 7, readerState.shown), ReadResult::ok);
  EXPECT_EQ(formatAddress(readerState.shown.header.origAddr), "2:280/5555.3");
  EXPECT_TRUE(isToUs(readerState.shown.header));
  EXPECT_EQ(readerState.shown.msgId, "2:280/5555.3 657ca638");

  ASSERT_EQ(readMessage(net, 8, readerState.shown), ReadResult::ok);
  EXPECT_NE(readerState.shown.header.attributes & kAttrFileAttached, 0);
  EXPECT_EQ(readerState.shown.header.subject, root_ + "/mail/inbound/net280.na");
  EXPECT_NE(readBytes(readerState.shown.header.subject).find("LINUX.GENERAL"), std::string::npos);

  // TECH.TALK: 8 -> 9 -> 10, both ways, with MSGID and REPLY agreeing; unread after 7.
  ScanArea(tech, true);
  EXPECT_EQ(areaAt(tech)->unread, 3);
  std::string answered;
  for (uint16_t n : {8, 9, 10}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(readMessage(tech, n, readerState.shown), ReadResult::ok);
    EXPECT_EQ(readerState.shown.header.replyTo, n == 8 ? 0 : n - 1);
    EXPECT_EQ(readerState.shown.header.nextReply, n == 10 ? 0 : n + 1);
    EXPECT_EQ(readerState.shown.replyId, answered);
    EXPECT_FALSE(originAddressText(readerState.shown.text).empty()) << "a private answer needs the origin address";
    answered = readerState.shown.msgId;
  }
}

TEST_F(DemoSystemTest, DescribesTheVarietyOfARealSystem) {
  DemoSystem demo = describeDemoSystem(root_ + "/");
  auto any = [&](auto pred) {
    return std::any_of(demo.messages.begin(), demo.messages.end(), pred);
  };
  auto bodyHas = [&](std::string_view s) {
    return any([&](const DemoMessage& m) { return m.body.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(bodyHas("\x01INTL "));
  EXPECT_TRUE(bodyHas("\x01" "FMPT "));
  EXPECT_TRUE(bodyHas("\x01TOPT "));
  EXPECT_TRUE(bodyHas("\x01MSGID: "));
  EXPECT_TRUE(bodyHas("\x01REPLY: "));
  EXPECT_TRUE(bodyHas("\x01PID: "));
  EXPECT_TRUE(bodyHas("\x01PATH: "));
  EXPECT_TRUE(bodyHas("\rSEEN-BY: "));
  EXPECT_TRUE(bodyHas("\r * Origin: "));
  EXPECT_TRUE(bodyHas("\r--- "));
  EXPECT_TRUE(bodyHas(" \x8d\n"));  // soft line end
  EXPECT_TRUE(bodyHas(" > "));      // quoted reply
  EXPECT_TRUE(any([](const DemoMessage& m) {
    return std::any_of(m.body.begin(), m.body.end(), [](char c) { return (c & 0x80) && c != '\x8d'; });
  }));
  EXPECT_TRUE(any([](const DemoMessage& m) {
    return std::any_of(m.logicalLines.begin(), m.logicalLines.end(),
                       [](const std::string& l) { return l.size() > 300; });
  })) << "a paragraph sent as one long line";
  for (const DemoMessage& m : demo.messages) {
    EXPECT_EQ(m.body.back(), '\0') << m.path;
    EXPECT_EQ(m.body.find('\0'), m.body.size() - 1) << m.path;
  }
  // Unread private netmail to the sysop.
  const DemoArea* net = nullptr;
  for (const DemoArea& a : demo.areas) {
    if (a.key == "netmail") net = &a;
  }
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(any([&](const DemoMessage& m) {
    return m.areaKey == "netmail" && m.toSysop && (m.stored.attributes & kAttrPrivate) &&
           !(m.stored.attributes & kAttrReceived) && m.number > net->lastRead;
  }));
  // One area with DOS-style upper-case names, the others as Linux tossers write them.
  for (const DemoMessage& m : demo.messages) {
    bool upper = m.path.ends_with(".MSG");
    EXPECT_EQ(upper, m.areaKey == "techtalk") << m.path;
  }
}

TEST_F(DemoSystemTest, RebuildingGivesTheSameSystemAndDropsWhatWasAdded) {
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_, nullptr, &error)) << error;
  auto first = snapshot(root_);
  ASSERT_GT(first.size(), 20u);

  // A session writes a message, moves a last-read pointer and leaves a log and a report.
  writeBytes(root_ + "/mail/netmail/7.msg", "new");
  writeBytes(root_ + "/mail/netmail/lastread", std::string("\x06\x00", 2));
  writeBytes(root_ + "/kavel.log", "log");
  writeBytes(root_ + "/KAVEL.OUT", "FIDOTEST\r\r\n");
  ASSERT_TRUE(buildDemoSystem(root_ + "/", nullptr, &error)) << error;
  EXPECT_EQ(snapshot(root_), first);
}

TEST_F(DemoSystemTest, LeavesADirectoryItDidNotBuildAlone) {
  struct Case {
    const char* name;
    bool isDir;
  } cases[] = {{"KAVEL.CFG", false}, {"kavel.cfg", false}, {"areas.bbs", false}, {"mail", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = root_ + "/" + c.name + "-case";
    fs::create_directories(dir);
    std::string path = dir + "/" + c.name;
    if (c.isDir) {
      fs::create_directories(path);
      writeBytes(path + "/1.msg", "real mail");
    } else {
      writeBytes(path, "SYSOP Real Person\n");
    }
    auto before = snapshot(dir);
    std::string error;
    EXPECT_FALSE(buildDemoSystem(dir, nullptr, &error));
    EXPECT_NE(error.find("not built by kavel-demo"), std::string::npos) << error;
    EXPECT_EQ(snapshot(dir), before);
  }
}

TEST_F(DemoSystemTest, RefusesDirectoriesThatConfigurationFilesCannotName) {
  for (const char* bad : {"/with blank", "/semi;colon", "/per%cent", "/back\\slash"}) {
    std::string dir = root_ + bad;
    std::string error;
    EXPECT_FALSE(buildDemoSystem(dir, nullptr, &error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir)) << bad;
  }
  std::string error;
  EXPECT_FALSE(buildDemoSystem("", nullptr, &error));
  EXPECT_FALSE(buildDemoSystem("/", nullptr, &error));
}

TEST_F(DemoSystemTest, FailsWithAMessageWhenTheDirectoryCannotBeMade) {
  // A file where the directory should be: nothing can be created under it.
  writeBytes(root_ + "/file", "x");
  for (std::string dir : {root_ + "/file", root_ + "/file/demo"}) {
    std::string error;
    EXPECT_FALSE(buildDemoSystem(dir, nullptr, &error)) << dir;
    EXPECT_NE(error.find("cannot"), std::string::npos) << error;
  }
  EXPECT_EQ(readBytes(root_ + "/file"), "x");
}

// The command itself: what it prints, its exit codes, and that it builds what the library does.
TEST_F(DemoSystemTest, CommandBuildsTheSystemAndReportsErrorsByExitCode) {
  auto run = [&](const std::string& args, std::string* out) {
    std::string outFile = root_ + "/out.txt";
    std::string cmd = std::string(KAVEL_DEMO_TOOL) + " " + args + " >" + outFile + " 2>&1";
    int status = std::system(cmd.c_str());
    *out = readBytes(outFile);
    fs::remove(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  const std::string dir = root_ + "/sys";
  ASSERT_EQ(run(dir, &out), 0) << out;
  EXPECT_EQ(out, dir + "/KAVEL.CFG\n");
  auto byCommand = snapshot(dir);
  ASSERT_TRUE(buildDemoSystem(dir, nullptr, nullptr));
  EXPECT_EQ(snapshot(dir), byCommand);

  EXPECT_EQ(run("", &out), 2);
  EXPECT_NE(out.find("no DIR given"), std::string::npos) << out;
  fs::create_directories(root_ + "/real");
  writeBytes(root_ + "/real/AREAS.BBS", "x");
  EXPECT_EQ(run(root_ + "/real", &out), 1);
  EXPECT_EQ(out.rfind("kavel-demo: ", 0), 0u) << out;
}

// The Latin-1 and the CP866 area name their sets in CHARSET files; the CP866 message names its
// own in an FTS-5003 CHRS line, and so does its KOI8-R answer. None holds a lone 0x8D, so they
// read the same in every reader. The UTF-8 area's messages are well-formed UTF-8.
TEST_F(DemoSystemTest, AreasInOtherCharacterSets) {
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root_, &demo, &error)) << error;
  setTranslationList({"CP437", "IBMPC", "PC-8", "LATIN-1", "CP850", "CP866", "KOI8-R"}, {});
  loadConfiguration(demo);
  EXPECT_TRUE(config.readCharset) << "READCHARSET, as translations are loaded";
  EXPECT_FALSE(config.readCharsetForce);
  AreaPos euro = areaPosition(demo, "euro");
  AreaPos ru = areaPosition(demo, "rusysop");
  ASSERT_NE(euro, 0);
  ASSERT_NE(ru, 0);

  EXPECT_EQ(readBytes(areaAt(euro)->path + "CHARSET"), "LATIN-1\r\n");
  LoadAreaCharset(euro);
  EXPECT_EQ(translateState.areaIndex, 3);

  ScanArea(euro, true);
  ASSERT_EQ(readMessage(euro, 1, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.fromName, "Fr\xE9" "d\xE9" "ric Lef\xE8vre");
  EXPECT_EQ(readerState.shown.charset, 3) << "the area's set, which its CHRS line names too";
  bool accents = false;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) accents |= readerState.shown.text.lines[i].find("\xE9" "crite en ISO") != std::string::npos;
  EXPECT_TRUE(accents);
  ASSERT_EQ(readMessage(euro, 2, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.header.fromName, "J\xFCrgen Wei\xDF");
  EXPECT_EQ(readerState.shown.header.toName, "Fr\xE9" "d\xE9" "ric Lef\xE8vre");

  EXPECT_EQ(readBytes(areaAt(ru)->path + "CHARSET"), "CP866\r\n");
  AreaPos utf8 = areaPosition(demo, "utf8");
  ASSERT_NE(utf8, 0);
  EXPECT_EQ(readBytes(areaAt(utf8)->path + "CHARSET"), "UTF-8\r\n");
  LoadAreaCharset(utf8);
  EXPECT_TRUE(translateState.areaUtf8) << "its unlabelled text shows, and new text is written, in UTF-8";
  ScanArea(ru, true);
  ASSERT_EQ(readMessage(ru, 2, readerState.shown), ReadResult::ok);
  EXPECT_EQ(readerState.shown.charset, 6) << "KOI8-R, as its CHRS line says";
  EXPECT_EQ(readerState.shown.header.fromName, "Olga Petrova");
  EXPECT_EQ(readerState.shown.header.subject, "\xEF\xD4\xD7\xC5\xD4 \xC9\xDA \xF0\xC9\xD4\xC5\xD2\xC1");
  ASSERT_EQ(readMessage(ru, 1, readerState.shown), ReadResult::ok);
  std::string chrs;
  bool greeting = false, frame = false;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) {
    const std::string& l = readerState.shown.text.lines[i];
    if (isCharsetKludge(l)) chrs = l;
    greeting |= l == "\x8F\xE0\xA8\xA2\xA5\xE2, \xA2\xE1\xA5!";  // Privet, vse!
    frame |= l.starts_with("  \xC9\xCD\xCD");
  }
  EXPECT_EQ(chrs, "\x01" "CHRS: CP866 2");
  EXPECT_EQ(charsetKludgeTranslation(chrs), 5);
  EXPECT_TRUE(greeting);
  EXPECT_TRUE(frame);
  EXPECT_EQ(readerState.shown.header.subject, "\x8F\xE0\xA8\xA2\xA5\xE2 \xA8\xA7 \x8C\xAE\xE1\xAA\xA2\xEB");

  for (const DemoMessage& m : demo.messages) {
    if (m.areaKey == "utf8") {
      EXPECT_TRUE(isValidUtf8(m.body)) << m.path;
      continue;
    }
    if (m.areaKey != "euro" && m.areaKey != "rusysop") continue;
    for (size_t i = 0; i < m.body.size(); ++i) {
      if (m.body[i] == '\x8D') {
        EXPECT_EQ(m.body[i + 1], '\n') << m.path << " at " << i;
      }
      EXPECT_NE(m.body[i], '?') << m.path << ": a character its set lacks, at " << i;
    }
  }
}

}  // namespace
}  // namespace kavel
