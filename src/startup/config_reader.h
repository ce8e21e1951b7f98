// Reading the settings: the command line, KAVEL.CFG (its keyword table), then BINKLEY.CFG and
// AREAS.BBS, and the start-up checks with their error codes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// Start-up error codes (errorText gives their texts).
enum StartupError : uint8_t {
  kErrNoNodelist = 2,
  kErrNoUserList = 3,
  kErrNodelistIndex = 4,
  kErrNoMemory = 5,
  kErrLogFile = 6,
  kErrNoBinkleyCfg = 50,
  kErrNoAreasBbs = 51,
  kErrNoSysop = 128,
  kErrNoSystem = 129,
  kErrNoZone = 130,
  kErrNoPointnet = 131,
  kErrNoNetmail = 134,
  kErrUnknownTranslation = 135,
};
// checkConfiguration's codes become start-up codes by adding this.
constexpr uint8_t kCheckCodeOffset = 127;

// The text of a start-up error code; "Unknown error" for any other.
std::string errorText(int code);

// The command line: -C (configuration file), -L (last-read file name), -N (sysop name), the
// letter in either case, each with its value in the same word ("-C/fido/kavel.cfg") or in the
// next one ("-C /fido/kavel.cfg"); -h or --help, and --version. An option not in this list, an
// option without its value or a word that belongs to no option makes the line unusable, and
// `error` says which (printable: control bytes are shown escaped).
struct CommandLine {
  std::optional<std::string> configFile;
  std::optional<std::string> lastreadName;
  std::optional<std::string> sysopName;
  bool help = false;     // the first of help and version asked for wins
  bool version = false;
  std::string error;     // empty when the line is usable
};
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Applies the options of the line: -C and -L keep the case of their values (Linux paths);
// -N is written in proper case with "_" as blanks. An unusable line applies nothing (the
// program refuses it before the start-up, see parseCommandLine).
void readCommandLine(const std::vector<std::string>& args);

// KAVEL.CFG (or, without it, BINKLEY.CFG and AREAS.BBS in the current directory), then
// BINKLEY.CFG and AREAS.BBS when named, then the sort of the area table. 0, 50 or 51.
uint8_t readConfiguration();

// A configuration line split into its upper-cased keyword and its value (letters as written).
struct ConfigLine {
  std::string keyword;
  std::string value;
};
// TAB to blank, cut at "%" then ";", trimmed, split at the first blank. False for an empty
// keyword (blank or comment lines).
bool splitConfigLine(std::string_view line, ConfigLine& out);

// Reads a configuration text file (at most kConfigFileMax bytes); false when it cannot be read.
constexpr size_t kConfigFileMax = 64u << 20;
bool readConfigText(const std::string& path, std::string& text);
// Calls fn with each line of text (CR LF, LF or CR end a line; a ^Z ends the text). The lines
// are views into the text, so a file of millions of empty lines costs no more than its size.
void forEachTextLine(std::string_view text, const std::function<void(std::string_view)>& fn);

// One KAVEL.CFG keyword: its name (upper case), its argument as the configuration reference
// writes it (empty for a keyword that takes none) and what it sets.
struct ConfigKeyword {
  std::string_view keyword;
  std::string_view argument;
  void (*apply)(std::string_view value);
};
// Every keyword, in the order of the reference.
std::span<const ConfigKeyword> configKeywords();

// Applies one upper-case keyword and its value; unknown keywords are ignored.
void applyKeyword(std::string_view keyword, std::string_view value);

// 0 or the check code 1, 2, 3, 4, 7 or 8 (the caller adds kCheckCodeOffset).
uint8_t checkConfiguration();

// The ASSIGN drive-letter mapping, on the DOS form of a path ("F:\ECHO" with F assigned to C
// gives "C:\ECHO"); unmapDrive is the reverse, for file names that go into messages.
std::string mapDrive(std::string_view path);
std::string unmapDrive(std::string_view path);

// A path from a configuration file as this system opens it: ASSIGN is not applied here;
// '\' becomes '/', a drive letter follows the platform's rule, and existing components are
// matched whatever their case.
std::string configPath(std::string_view path);
// The same for a directory, ending in '/' (empty stays empty).
std::string configDirectory(std::string_view path);

// Directory texts as configuration files write them: a trailing '\' or '/' ends a directory,
// and withBackslash adds a '\' unless one of them is there already.
bool endsInSeparator(std::string_view s);
std::string withBackslash(std::string_view s);

// The configured system name as read (SYSTEM keyword), which the AKA list offers back.
extern std::string configSystemName;

// The default colours for the display in use, then every COLORS value again in the order
// read: the terminal is started after the configuration, and only then is it known whether
// it shows colours.
void reapplyColors();

void resetConfigReaderState();

}  // namespace kavel
