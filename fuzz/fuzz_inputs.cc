#include "fuzz/fuzz_inputs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/last_read.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "app/main_sequence.h"
#include "app/wiring.h"
#include "msgbase/activity_log.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "startup/config_reader.h"
#include "platform/console.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "fuzz/fuzz_support.h"

namespace kavel::fuzz {

namespace {

// A sysop at 2:280/1 with two translations loaded, so CHARSET lines are acted on.
void setUpSystem() {
  resetAll();
  config.sysopName = "Fuzz Sysop";
  config.systemName = "Fuzz System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
  setTranslationList({"IBMPC", "LATIN-1"}, {"PC", "Latin"});
  config.readCharset = true;
}

// Inputs that name device or process files would make a configuration reader block on a
// terminal or read endless bytes: that is the user's doing, not a parser fault.
bool namesSpecialFiles(const uint8_t* data, size_t size) {
  std::string text = lowerAscii(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::string_view dir : {"dev", "proc", "sys", "run"}) {
    for (char sep : {'/', '\\'}) {
      if (text.find(std::string(dir) + sep) != std::string::npos) return true;
    }
  }
  return false;
}

void checkLines() {
  // A body that fits is read whole, up to line 300; a longer one is held as its first 297 lines
  // (and the wrapped end of line 297).
  require(lastLine(readerState.shown.text) <= kMaxLines, "reading never passes line 300");
  for (int i = 1; i <= kMaxLines; ++i) {
    require(lineColumns(readerState.shown.text.lines[i]) <= kLineMax, "a line holds at most 80 columns");
    require(readerState.shown.text.lineFlags[i] <= kSoftBreak, "line flag 0 or 1");
  }
  require(readerState.shown.msgId.size() <= kLineMax && readerState.shown.replyId.size() <= kLineMax,
          "MSGID/REPLY texts at most a line");
}

void checkHeader(const MsgHeader& h) {
  require(h.fromName.size() <= kNameMax && h.toName.size() <= kNameMax, "names at most 36");
  require(h.subject.size() <= kSubjectMax, "subject at most 72");
  require(h.dateText.size() <= kDateTextMax, "date text at most 20");
}

void checkSettings() {
  require(config.sysopName.size() <= kNameMax, "sysop name at most 36");
  require(config.systemName.size() <= kNameMax, "system name at most 36");
  require(lastreadFileName.size() <= kLastreadNameMax, "last-read name at most 12");
  require(ownAddresses.size() <= kOwnAddressMax, "at most 20 own addresses");
  require(config.driveFrom.size() <= kDriveMapMax && config.driveFrom.size() == config.driveTo.size(),
          "ASSIGN pairs");
  require(areaCount() <= kMaxAreas, "area table size");
  for (AreaPos p(1); p.value <= areaCount(); ++p.value) {
    const AreaRecord* a = areaAt(p);
    require(a != nullptr, "area positions 1..count");
    // A *.MSG area is a directory; a JAM or Squish area names its base without extension.
    require(!a->path.empty() && (a->path.back() == '/') == (a->format == BaseFormat::msg),
            "a directory area's path ends in '/', a base's does not");
    require(a->name.size() <= kAreaNameMax, "area name at most 30");
    require(a->kind <= kAreaEcho, "area kind 0..2");
  }
  if (config.storeArea) {
    const AreaRecord* s = areaAt(config.storeArea);
    require(s != nullptr && s->name == kStoreAreaName, "storeArea names the store area");
  }
}

void checkSorted() {
  for (uint16_t p = 2; p <= areaCount(); ++p) {
    require(areaAt(AreaPos(p - 1))->number <= areaAt(AreaPos(p))->number, "areas sorted by number");
  }
}

}  // namespace

void runMessageFile(const uint8_t* data, size_t size) {
  setUpSystem();
  const std::string dir = scratchPath("msg/");
  static const bool made = std::filesystem::create_directories(dir) || true;
  (void)made;
  writeFileOrDie(dir + "1.msg", data, size);
  for (AreaKind kind : {kAreaNetmail, kAreaEcho}) {
    resetAreaState();
    resetMsgbaseState();
    AreaPos area = addArea(dir, "Fuzz", kind);
    require(area == AreaPos(1), "area added");
    ScanArea(area, true);
    require(areaAt(area)->total == 1 && areaAt(area)->highest == 1, "one message counted");

    MsgHeader before;
    before.subject = "untouched";
    readerState.shown.header = before;
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = "untouched";
    ReadResult r = readMessage(area, 1, readerState.shown);
    if (size < kStoredHeaderSize) {
      require(r == ReadResult::shortHeader, "a short file gives result 2");
      require(readerState.shown.header == before && readerState.shown.text.lines[1] == "untouched",
              "a short file leaves the message shown");
    } else {
      require(r == ReadResult::ok, "a file of 190 bytes or more is read");
    }
    checkHeader(readerState.shown.header);
    checkLines();

    readerState.currentArea = area;
    readerState.currentMsg = 1;
    DrawFrame();
    DrawHeader(readerState.shown.header, area, 1);
    int16_t top = 1;
    DrawBody(readerState, top);
    toggleKludges(readerState);
    top = 1;
    skipHiddenDown(readerState, top);
    DrawBody(readerState, top);
    toggleKludges(readerState);
    require(top >= 1 && top <= kMaxLines, "top line 1..300");
  }
}

void runMessageBody(const uint8_t* data, size_t size) {
  setUpSystem();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const uint8_t charsetStart = readerState.shown.charset;
  readerState.shown.header = MsgHeader{};
  loadBodyFromBytes(bytes, readerState.shown);
  const MsgHeader fromBytes = readerState.shown.header;
  checkLines();
  MsgLines linesFromBytes = readerState.shown.text;
  std::string idFromBytes = readerState.shown.msgId, replyFromBytes = readerState.shown.replyId;
  uint8_t charsetFromBytes = readerState.shown.charset;

  const std::string path = scratchPath("body");
  writeFileOrDie(path, data, size);
  int fd = ::open(path.c_str(), O_RDONLY);
  require(fd >= 0, "scratch open");
  readerState.shown.header = MsgHeader{};
  readerState.shown.msgId.clear();
  readerState.shown.replyId.clear();
  readerState.shown.charset = charsetStart;
  int rc = loadBody(fd, readerState.shown);
  const MsgHeader fromFile = readerState.shown.header;
  ::close(fd);
  require(rc == 0, "loadBody of a plain file");
  // Reading in 1024-byte blocks must not change what is read.
  require(fromFile == fromBytes, "loadBody and loadBodyFromBytes apply the same kludges");
  for (int i = 1; i <= kMaxLines; ++i) {
    require(readerState.shown.text.lines[i] == linesFromBytes.lines[i] &&
                readerState.shown.text.lineFlags[i] == linesFromBytes.lineFlags[i],
            "loadBody and loadBodyFromBytes give the same lines");
  }
  require(readerState.shown.msgId == idFromBytes && readerState.shown.replyId == replyFromBytes &&
              readerState.shown.charset == charsetFromBytes,
          "same MSGID, REPLY and CHARSET");
}

void runKavelCfg(const uint8_t* data, size_t size) {
  if (namesSpecialFiles(data, size)) return;
  resetAll();
  const std::string path = scratchPath("KAVEL.CFG");
  writeFileOrDie(path, data, size);
  // A missing BINKLEY.CFG or AREAS.BBS is looked for in the current directory.
  int here = ::open(".", O_RDONLY | O_DIRECTORY);
  require(here >= 0 && ::chdir(scratchDir().c_str()) == 0, "chdir to scratch");
  configFileName = path;
  uint8_t code = readConfiguration();
  require(code == 0 || code == kErrNoBinkleyCfg || code == kErrNoAreasBbs,
          "readConfiguration gives 0, 50 or 51");
  checkSettings();
  if (code == 0) {
    checkSorted();
    uint8_t check = checkConfiguration();
    require(check == 0 || check == 1 || check == 2 || check == 3 || check == 4 || check == 7 ||
                check == 8,
            "check codes");
    require(!errorText(check + kCheckCodeOffset).empty(), "every code has a text");
    if (check == 0) {
      const AreaRecord* net = areaAt(config.netmailArea);
      require(net != nullptr && net->kind == kAreaNetmail, "netmailArea is a netmail area");
    }
    checkSettings();
  }
  require(::fchdir(here) == 0, "chdir back");
  ::close(here);
}

void runBinkleyCfg(const uint8_t* data, size_t size) {
  if (namesSpecialFiles(data, size)) return;
  resetAll();
  const std::string path = scratchPath("BINKLEY.CFG");
  writeFileOrDie(path, data, size);
  require(readBinkleyCfg(path), "an existing BINKLEY.CFG opens");
  checkSettings();
  sortAreas();
  checkSorted();
  checkSettings();
}

void runAreasBbs(const uint8_t* data, size_t size) {
  if (namesSpecialFiles(data, size)) return;
  resetAll();
  const std::string path = scratchPath("AREAS.BBS");
  writeFileOrDie(path, data, size);
  require(readAreasBbs(path), "an existing AREAS.BBS opens");
  checkSettings();
  for (uint16_t p = 1; p <= areaCount(); ++p) {
    require(areaAt(AreaPos(p))->kind == kAreaEcho, "AREAS.BBS adds echomail areas");
  }
  sortAreas();
  checkSorted();
}

void runCommandLine(const uint8_t* data, size_t size) {
  resetAll();
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    size_t nul = rest.find('\0');
    args.emplace_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  const CommandLine line = parseCommandLine(args);
  for (char c : line.error) {
    require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "the usage error shows no control byte");
  }
  readCommandLine(args);
  require(line.error.empty() || lastreadFileName == kDefaultLastreadName,
          "an unusable command line applies nothing");
  require(lastreadFileName.size() <= kLastreadNameMax, "last-read name at most 12");
  require(config.sysopName.size() <= kNameMax, "sysop name at most 36");
  require(config.sysopName.find('_') == std::string::npos, "-N turns '_' into blanks");
}

void runLastRead(const uint8_t* data, size_t size) {
  resetAll();
  const std::string dir = scratchPath("lastread/");
  static const bool made = [&] {
    std::filesystem::create_directories(dir);
    std::string header(kStoredHeaderSize, '\0');
    header += '\0';
    for (const char* name : {"3.msg", "7.msg"}) {
      writeFileOrDie(dir + name, reinterpret_cast<const uint8_t*>(header.data()), header.size());
    }
    return true;
  }();
  (void)made;
  writeFileOrDie(dir + "LASTREAD", data, size);
  uint16_t expected = size >= 2 ? static_cast<uint16_t>(data[0] | (data[1] << 8)) : 0;

  AreaPos area = addArea(dir, "Fuzz", kAreaLocal);
  require(ReadLastRead(area) == expected, "ReadLastRead gives the first word, 0 when short");
  ScanArea(area, true);
  const AreaRecord* a = areaAt(area);
  require(a->lastRead == expected, "the scan takes the last-read word");
  require(a->unread == (3 > expected) + (7 > expected), "unread counts the numbers above it");
  WriteLastRead(area);
  std::string back;
  require(readWholeFile(dir + "LASTREAD", back), "last-read file written");
  // Words after the first (other users of a multi-user program) are written back unchanged.
  const std::string tail = size > 2 ? std::string(reinterpret_cast<const char*>(data) + 2, size - 2)
                                    : std::string();
  require(back.size() == (expected == 0 && tail.empty() ? 0u : 2u + tail.size()),
          "0 writes an empty file, else one word and the words of other users");
  require(back.substr(back.size() - tail.size()) == tail, "other users' words are kept");
  require(ReadLastRead(area) == expected, "the pointer survives a write and a read");
}

const std::vector<FuzzTarget>& fuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"message_file", runMessageFile}, {"message_body", runMessageBody},
      {"kavel_cfg", runKavelCfg},       {"binkley_cfg", runBinkleyCfg},
      {"areas_bbs", runAreasBbs},       {"command_line", runCommandLine},
      {"lastread", runLastRead},         {"tlt_file", runTltFile},
      {"help_file", runHelpFile},       {"help_source", runHelpSource},
      {"raw_nodelist", runRawNodelist}, {"nodelist_files", runNodelistFiles},
      {"user_list", runUserList},       {"editor_keys", runEditorKeys},
      {"editor_utf8", runEditorUtf8},
      {"import", runImport},            {"quote", runQuote},
      {"list_lines", runListLines},
      {"area_settings", runAreaSettings},
      {"crashmail_prefs", runCrashmailPrefs},
      {"links", runLinks},
      {"text", runText},
      {"terminal_keys", runTerminalKeys},
      {"macros", runMacros},
      {"decrypt", runDecrypt},
      {"unicode_text", runUnicodeText},
      {"jam_base", runJamBase},
      {"screen_text", runScreenText},
  };
  return targets;
}

const FuzzTarget* findFuzzTarget(std::string_view name) {
  for (const FuzzTarget& t : fuzzTargets()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace kavel::fuzz
