// kavel-setup: reads the configuration of the crashmail tosser (crashmail.prefs) and writes a
// KAVEL.CFG for the same system, with the echo areas in an AREAS.BBS written as crashmail's
// own `crashexport PREFS FILE AREASBBS` writes it. The reading and the writing work on texts,
// so the parser can be fed anything; the program around them only reads and writes files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// An address as crashmail writes it, each part 0..65535.
struct PrefsAddress {
  uint32_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const PrefsAddress&) const = default;
};
// Z:N/F, with ".P" when the point is not 0.
std::string formatPrefsAddress(const PrefsAddress& a);

enum class PrefsAreaKind { kNetmail, kEcho, kLocal };

struct PrefsArea {
  PrefsAreaKind kind = PrefsAreaKind::kEcho;
  std::string tag;
  PrefsAddress aka;
  std::string base;  // the message base as written (MSG, JAM); empty for a pass-through area
  std::string path;
  std::vector<PrefsAddress> exports;  // the nodes of its EXPORT lines, abbreviations expanded
  bool unconfirmed = false;           // auto-added and not yet confirmed: crashmail skips it
  size_t line = 0;                    // where it is defined, for the messages
};

struct CrashmailPrefs {
  std::string sysop;  // the last SYSOP line's name; empty without one
  std::vector<PrefsAddress> akas;
  std::vector<PrefsArea> areas;  // in the order of the file
  // One line per line that could not be read ("FILE:LINE: what is wrong; line skipped").
  std::vector<std::string> messages;
};

// The words of one line as crashmail reads them: blanks and tabs separate, "..." quotes (with
// \" and \\ inside), a word beginning with ';' ends the line.
std::vector<std::string> prefsWords(std::string_view line);

// Reads the keywords that name the sysop, the addresses and the areas (SYSOP, AKA, NETMAIL,
// AREA, LOCALAREA and, for the area defined last, EXPORT and UNCONFIRMED); every other
// keyword is passed over. fileName is only used in the messages.
CrashmailPrefs readCrashmailPrefs(std::string_view text, std::string_view fileName);

// True for the template areas crashmail copies new areas from (DEFAULT, DEFAULT_<groups>).
bool isTemplateArea(std::string_view tag);

// The area lines of AREAS.BBS as crashexport writes them, after a heading of comment lines:
// "Default origin ! SYSOP", then one line per confirmed echo area that is no template:
// "PATH TAG EXPORTS..." for *.MSG, "!PATH TAG ..." for JAM, "#TAG TAG ..." without a base.
std::string areasBbsText(const CrashmailPrefs& prefs, std::string_view heading);

struct SetupOptions {
  std::string system;        // SYSTEM of KAVEL.CFG
  uint32_t pointNet = 0;     // POINTNET, 0 for none
  std::string areasBbsPath;  // what AREASBBS names
  std::string source;        // the crashmail.prefs read, named in the first comment
};

struct SetupResult {
  std::string kavelCfg;
  std::vector<std::string> notes;  // what was left out and why
  std::string error;               // why no KAVEL.CFG can be made; empty when it can
  bool needsOption = false;        // the error is an option the command line lacks
};

// KAVEL.CFG: SYSOP, SYSTEM, one NODE line per AKA (the first is the main address), POINTNET,
// an AREA line for each *.MSG netmail and local area, AREASBBS for the echo areas.
SetupResult kavelCfgText(const CrashmailPrefs& prefs, const SetupOptions& options);

// The whole program: arguments without the program name; output and errors go to the texts.
// Exit code: 0 written, 1 a file could not be read or written (or exists), 2 wrong arguments.
int runSetup(const std::vector<std::string>& args, std::string& out, std::string& err);

std::string setupUsage();

}  // namespace kavel
