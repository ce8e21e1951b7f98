// The demo system: a small FidoNet node built into a directory of the user's choice, with a
// netmail area, echo areas listed in an AREAS.BBS (two of them in Latin-1 and CP866), a local
// area and a store area, filled with messages the way tossers leave them. kavel-demo is its
// command; the tests read back what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/header.h"

namespace kavel {

// The file whose presence says that a directory was built by kavel-demo (and may be rebuilt).
constexpr std::string_view kDemoMarkerName = "DEMO-SYSTEM.TXT";
constexpr std::string_view kDemoConfigName = "KAVEL.CFG";
constexpr std::string_view kDemoAreasBbsName = "AREAS.BBS";
constexpr std::string_view kDemoLogName = "kavel.log";
constexpr std::string_view kDemoMailDir = "mail";
// The nodelist directory: the raw nodelist and pointlist and the files compiled from them.
constexpr std::string_view kDemoNodelistDir = "nodelist";
constexpr std::string_view kDemoRawNodelistName = "NODELIST.005";
constexpr std::string_view kDemoPointlistName = "POINTS.TXT";
constexpr int16_t kDemoPointNet = 20555;

constexpr std::string_view kDemoSysop = "Demo Sysop";
constexpr std::string_view kDemoSystem = "Kavel Demo BBS";
constexpr std::string_view kDemoAddress = "2:280/5555";
// The JAM echo area: listed last in AREAS.BBS, its base written with the JAM layer.
constexpr std::string_view kDemoJamTag = "JAM.TEST";
constexpr std::string_view kDemoJamBase = "mail/echo/jamtest/JAMTEST";  // under the root
constexpr int kDemoJamMessages = 3;

// The translation the CHARSET file of the Latin-1 echo area names.
constexpr std::string_view kDemoEuroCharset = "LATIN-1";
// ... and of the CP866 echo area.
constexpr std::string_view kDemoRuCharset = "CP866";
// ... and of the UTF-8 echo area, so that new messages there are written in UTF-8 too.
constexpr std::string_view kDemoUtf8Charset = "UTF-8";

// The last-read file an area gets.
enum class DemoLastRead : uint8_t {
  kNone,   // no file: every message unread
  kEmpty,  // a file of 0 bytes, which reads as 0
  kWord,   // the 16-bit little-endian word lastRead
};

struct DemoArea {
  std::string key;       // short name the messages refer to ("netmail", "fidotest", ...)
  std::string name;      // as the area list shows it (the tag for AREAS.BBS areas)
  std::string echoTag;   // empty for netmail and local areas
  std::string dir;       // absolute, ending in '/'
  AreaKind kind = kAreaLocal;
  bool upperCaseNames = false;  // "7.MSG" and "LASTREAD" instead of "7.msg" and "lastread"
  DemoLastRead lastReadKind = DemoLastRead::kNone;
  uint16_t lastRead = 0;
};

// One message as written, with what reading it back must give.
struct DemoMessage {
  std::string areaKey;
  uint16_t number = 0;
  std::string path;           // the file written
  MsgHeader stored;           // the header as written (addresses: the stored net/node only)
  NetAddress origAddr;        // the origin a reader must see after kludges and area rules
  NetAddress destAddr;        // the same for the destination
  std::string msgId;          // address and serial of its MSGID line, empty when none
  std::string replyId;        // the same of its REPLY line
  std::string body;           // the bytes after the header, final NUL included
  // The text as a reader sees it: the body without the bytes a reader drops (NUL, LF, 0x8D
  // before a LF), one entry per CR-ended line, so soft-broken paragraphs are one entry each.
  std::vector<std::string> logicalLines;
  bool toSysop = false;       // addressed to the sysop at an own address
};

struct DemoSystem {
  std::string root;        // absolute, ending in '/'
  std::string configPath;  // root + KAVEL.CFG
  std::vector<DemoArea> areas;
  std::vector<DemoMessage> messages;
};

// The areas and messages of the demo system for a root directory (absolute, ending in '/'),
// without touching the disk.
DemoSystem describeDemoSystem(const std::string& root);

// Builds the demo system in dir (created when missing; relative paths are taken from the
// current directory). A directory built before is rebuilt from scratch; a directory that holds
// a KAVEL.CFG, an AREAS.BBS or a mail/ folder not made by this tool is left alone. Gives false
// with a message in *error when nothing or not everything could be written.
bool buildDemoSystem(const std::string& dir, DemoSystem* built, std::string* error);

}  // namespace kavel
