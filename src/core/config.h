// The global settings record and the settings kept beside it. Data only: the command line,
// KAVEL.CFG and the mailer's files are read by the start-up code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"

namespace kavel {

constexpr size_t kDriveMapMax = 10;      // driveFrom / driveTo letters
constexpr size_t kLastreadNameMax = 12;  // lastreadFileName
constexpr size_t kOwnAddressMax = 20;    // ownAddresses entries

// screenLines values.
constexpr uint8_t kScreenLinesUnchanged = 0;
constexpr uint8_t kScreenLinesEga = 1;    // EGALINES
constexpr uint8_t kScreenLinesNoEga = 2;  // NOEGALINES

// Cleared as a whole at start-up, before anything is read. Names are cut to kNameMax;
// paths are kept whole (a cut path would open the wrong file or directory).
struct Config {
  std::string sysopName;         // at most kNameMax
  std::string systemName;        // at most kNameMax
  NetAddress mainAddress;        // the main own address
  NetAddress pointNetAddress;    // the point's address in the private net; zone and point 0
  std::string nodelistPath;      // directory, ends in a separator
  AreaPos netmailArea;           // also the area shown first
  AreaPos storeArea;             // kNoArea = none
  std::string userListPath;      // empty = no user list
  bool fuGeneric = false;
  uint8_t screenLines = kScreenLinesUnchanged;
  bool setCharset = false;
  bool setCharsetNetmailOnly = false;
  bool useMsgId = false;
  bool readCharset = false;
  bool readCharsetForce = false;
  uint8_t translation = 0;       // translation index in use at start
  bool scanAreas = false;
  bool showKludges = false;
  uint16_t netFlags = 0;         // attributes preset on new netmail
  bool netFlagsForce = false;
  std::string driveFrom;         // at most kDriveMapMax
  std::string driveTo;           // at most kDriveMapMax, same positions as driveFrom
  std::string logFile;           // empty = no log
  // UNENCODABLE: what a save does with a character the message's set cannot hold
  // (kUnencodableAsk, ...Utf8, ...Replace), for every area and for the tags listed.
  uint8_t unencodable = 0;
  std::vector<std::pair<std::string, uint8_t>> unencodableAreas;  // tag upper-cased, choice
};
constexpr uint8_t kUnencodableAsk = 0, kUnencodableUtf8 = 1, kUnencodableReplace = 2;

extern Config config;

// Settings kept beside Config (not cleared with it; resetConfigSettings gives start values).
extern std::string configFileName;    // start: program directory + "KAVEL.CFG"
extern std::string lastreadFileName;  // start: "LASTREAD", at most kLastreadNameMax
extern std::string areasBbsPath;      // start: empty
extern std::string binkleyCfgPath;    // start: empty
extern std::vector<NetAddress> ownAddresses;  // at most kOwnAddressMax

constexpr std::string_view kDefaultConfigName = "KAVEL.CFG";
constexpr std::string_view kDefaultLastreadName = "LASTREAD";

// Appends to ownAddresses; false (and nothing added) when 20 are held or 200 bytes or less of
// free memory remain.
bool addOwnAddress(const NetAddress& a);

// Config cleared to zero, as at start-up.
void resetConfig();
// The settings beside Config back to their start values (ownAddresses emptied).
void resetConfigSettings();

// Everything this folder keeps: Config, the settings beside it, both headers, the text
// buffer, kludge values and queues, the MSGID serial.
void resetCoreState();

}  // namespace kavel
