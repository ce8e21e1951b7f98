// Text a user types or another program leaves that names further copies or settings of an
// area: the "CP:" and "CC:" lines of a message, and an area's ORIGIN and CHARSET files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_state.h"
#include "compose/carbon_copy.h"
#include "compose/compose_state.h"
#include "compose/cross_post.h"
#include "compose/list_lines.h"
#include "compose/routing.h"
#include "compose/trailer.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/area_settings.h"
#include "platform/text.h"
#include "startup/area_sources.h"
#include "translate/translate.h"

namespace kavel::fuzz {

namespace {

// Two fuzz entry points turn raw bytes into a few areas and files, call the code that reads them
// and require what must hold afterwards. runListLines takes the kind of the area written in from
// its first byte and the message body from the rest, then handles cross-posts before carbon copies
// and compares snapshots of the text around each call. runAreaSettings splits its input into an
// origin and a charset and loads both back from disk. Results arrive in global state (readerState,
// composeState, originState, translateState), so each entry point starts with resetAll.
constexpr std::string_view kTags[] = {"FIDO.TEST", "LINUX.GENERAL", "TECH.TALK", "OTHER"};

// A name alone in a "CC:" line: found with an address of its own when it starts with a letter
// before 'N', not found otherwise.
bool lookUpByFirstLetter(std::string_view name, CarbonCopy& out) {
  // The first character is compared in upper case: "anna" is found like "Anna", "Nora" is not, and
  // a digit sorts below 'N' and is found too. On false, out is left untouched.
  if (name.empty() || upperCase(name.substr(0, 1))[0] >= 'N') return false;
  out.name = std::string(name);
  // The node is the length of the name: "Anna" gets 2:280/4, so names of different length get
  // different addresses.
  out.address = NetAddress{2, 280, static_cast<int16_t>(name.size()), 0};
  return true;
}

std::vector<std::string> textLines() {
  std::vector<std::string> v;
  for (int i = 1; i <= kMaxLines; ++i) v.push_back(readerState.shown.text.lines[static_cast<size_t>(i)]);
  return v;
}

bool anyListLine(std::string_view key) {
  for (int i = 1; i <= kMaxLines; ++i)
    if (isListLine(readerState.shown.text.lines[static_cast<size_t>(i)], key)) return true;
  return false;
}

}  // namespace

void runListLines(const uint8_t* data, size_t size) {
  resetAll();
  config.mainAddress = NetAddress{2, 280, 1, 0};
  InputCursor in(data, size);
  const uint8_t options = in.byte();
  // The remainder by 3 picks the kind: 0 echomail, 1 netmail, 2 local, so an options byte of 4
  // gives netmail.
  const AreaKind kind = options % 3 == 0 ? kAreaEcho : options % 3 == 1 ? kAreaNetmail : kAreaLocal;
  const std::string dir = scratchPath("lists/");
  const AreaPos written = addArea(dir + "written", "Written", kind);
  require(static_cast<bool>(written), "the area written in");
  // This tag is not among kTags, so it belongs to the area written in alone, which must never
  // become a cross-post of its own message.
  areaAt(written)->echoTag = "WRITTEN.IN";
  for (std::string_view tag : kTags) {
    const AreaPos p = addArea(dir + std::string(tag), tag, kAreaEcho);
    require(static_cast<bool>(p), "an echo area");
    areaAt(p)->echoTag = std::string(tag);
  }
  readerState.shown.header = MsgHeader{};
  MsgHeader& h = readerState.shown.header;
  h.toName = "First Addressee";
  loadBodyFromBytes(in.rest, readerState.shown);
  readerState.shown.notes.clear();

  const std::vector<std::string> before = textLines();
  const bool hadCrossPosts = anyListLine(kCrossPostKey);
  const CrossPostResult cp = ProcessCrossPostLines(written, readerState.shown);
  const CrossPostList& posts = composeState.crossPosts;
  require(posts.areas.size() <= kCrossPostMax, "at most 20 cross-posts");
  for (size_t i = 0; i < posts.areas.size(); ++i) {
    const AreaRecord* a = areaAt(posts.areas[i]);
    require(a != nullptr && a->kind == kAreaEcho, "a cross-post goes into an echo area");
    require(posts.areas[i] != written, "never a second copy in the area written in");
    for (size_t k = 0; k < i; ++k) require(posts.areas[k] != posts.areas[i], "no area twice");
  }
  // Cross-posts are taken in echomail only. In the other kinds refused must equal hadCrossPosts,
  // so a message without a CP: line may not be reported as refused.
  if (kind == kAreaEcho) {
    require(!cp.refused && !anyListLine(kCrossPostKey), "every CP: line leaves the text");
  } else {
    require(cp.refused == hadCrossPosts && posts.areas.empty(), "CP: refused outside echomail");
    require(textLines() == before, "a refused CP: line leaves the text as it was");
  }

  // A fresh snapshot, since in echomail the CP: lines are gone by now and a comparison with before
  // would blame the CC: step for it.
  const std::vector<std::string> afterCrossPosts = textLines();
  const bool hadCarbonCopies = anyListLine(kCarbonCopyKey);
  readerState.shown.header = h;
  const CarbonCopyResult cc = ProcessCarbonCopyLines(written, readerState.shown, lookUpByFirstLetter);
  require(textLines() == afterCrossPosts, "CC: lines stay in the text");
  const CarbonCopyList& copies = composeState.carbonCopies;
  require(copies.entries.size() <= kCarbonCopyMax, "at most 100 carbon copies");
  if (kind == kAreaEcho) {
    require(cc.refused == hadCarbonCopies && copies.entries.empty(), "CC: refused in echomail");
  }
  for (const CarbonCopy& c : copies.entries) {
    require(!c.name.empty() && c.name.size() <= kNameMax, "a carbon copy names its addressee");
    require(usableDestination(c.address), "no carbon copy to an address no netmail reaches");
  }
  require(readerState.shown.notes.size() <= kNoteLinesMax, "at most 20 note lines");
  for (const std::string& l : readerState.shown.notes) require(l.size() <= kLineMax, "a note line fits a line");
  for (const std::string& entry : cc.skipped)
    require(entry.size() <= kListEntryMax, "an entry is at most 50 characters");
}

void runAreaSettings(const uint8_t* data, size_t size) {
  resetAll();
  config.mainAddress = NetAddress{2, 280, 1, 0};
  config.systemName = "Fuzz System";
  setTranslationList({"IBMPC", "LATIN-1", "KOI8"}, {"PC", "Latin", "Cyrillic"});
  InputCursor in(data, size);
  // Bits 0 and 2 say whether ORIGIN and CHARSET are written, bits 1 and 3 choose lower-case names,
  // and the upper four bits pick a translation at the end. With 0x25 both files are written under
  // upper-case names and the pick starts from 2.
  const uint8_t options = in.byte();
  const std::string_view rest = in.rest;
  const size_t nul = rest.find('\0');
  const std::string_view origin = rest.substr(0, nul);
  const std::string_view charset = nul == std::string_view::npos ? "" : rest.substr(nul + 1);

  const std::string dir = scratchPath("settings/");
  // A file of an earlier input, perhaps in the other case, would otherwise be read when this input
  // writes none.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Other programs spell the names in either case.
  if ((options & 1) != 0) writeFileOrDie(dir + ((options & 2) != 0 ? "origin" : "ORIGIN"), origin);
  if ((options & 4) != 0) writeFileOrDie(dir + ((options & 8) != 0 ? "charset" : "CHARSET"), charset);
  const AreaPos area = addArea(dir, "Settings", kAreaEcho);
  require(static_cast<bool>(area), "the area");

  const bool found = LoadAreaOrigin(area);
  require(found || originState.areaOrigin.empty(), "no ORIGIN line, no area origin");
  require(originState.areaOrigin.size() <= 80, "an area origin holds at most 80 characters");
  require(originState.areaOrigin.find_first_of("\r\n") == std::string::npos, "one line only");
  // The trailer is part of every echomail message: a NUL would end the message before it, a
  // CR or LF would make two lines of it.
  for (int n = 1; n <= 4; ++n) {
    const std::string line = TrailerLine(n);
    for (char c : line) require(static_cast<unsigned char>(c) >= 0x20, "trailer lines are text");
  }
  require(TrailerLine(3).compare(0, 11, " * Origin: ") == 0, "the origin line starts as it must");

  LoadAreaCharset(area);
  // A reference, so the check after the second LoadAreaCharset sees the new state and not a copy
  // of the old one.
  const TranslateState& t = translateState;
  require(t.areaIndex <= t.lastTranslation && t.activeIndex <= t.lastTranslation,
          "the translation in force is a loaded one");
  require(readerState.shown.charset == kNoCharset || readerState.shown.charset == kTranslationNotFound ||
              readerState.shown.charset <= t.lastTranslation,
          "a CHARSET file names a loaded translation or none");

  // A stamp written reads back as the translation it names.
  const uint8_t index = static_cast<uint8_t>((options >> 4) % (t.lastTranslation + 1));
  const std::string name = trimBlanks(t.translationNames[index]);
  if (writeAreaCharset(area, name) == 0) {
    LoadAreaCharset(area);
    require(t.areaIndex == findTranslation(name), "a CHARSET stamp reads back");
  }
}

}  // namespace kavel::fuzz
