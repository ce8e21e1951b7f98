// The data files KAVEL reads besides the message base and its configuration: KAVEL.TLT,
// KAVEL.HLP and the help source it is compiled from, the raw nodelist and pointlist
// kavel-nodelist compiles, the compiled NODELIST.IDX / NODELIST.DAT and FIDOUSER.LST, and the
// crashmail.prefs kavel-setup reads. Each is
// read by its parser and then used the way the program uses it (tables switched, pages shown
// under keys, look-ups and browsers), with what the formats promise checked on the way.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "address/node_browser.h"
#include "address/nodelist.h"
#include "address/user_browser.h"
#include "address/user_list.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "platform/overrides.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "startup/area_sources.h"
#include "startup/config_reader.h"
#include "tools/hlp/help_compiler.h"
#include "tools/nodelist/nodelist_compiler.h"
#include "tools/setup/crashmail_setup.h"
#include "translate/tlt_file.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/help_file.h"
#include "ui/help_viewer.h"
#include "ui/screen.h"

namespace kavel::fuzz {

namespace {

constexpr const char* kSystemName = "Fuzz System";

// Something behind every window, so that what a viewer or browser leaves behind shows.
std::string paintBackground() {
  for (int r = 1; r <= ScreenRows(); ++r) {
    WriteText(1, r, 7, 0, std::string(kScreenColumns, static_cast<char>('a' + r % 26)));
  }
  return screenDump();
}

// Runs a keyboard-driven function on the keys given and enough Esc keys after them to leave
// any of its prompts and itself. Running out of keys means it would wait for ever.
template <typename Fn>
void withKeys(const std::vector<KeyCode>& keys, int escapes, Fn fn, const char* what) {
  clearScript();
  scriptKeys(keys);
  scriptKeys(std::vector<KeyCode>(static_cast<size_t>(escapes), kEsc));
  try {
    fn();
  } catch (const ScriptExhausted&) {
    require(false, what);
  }
  clearScript();
}

bool sameTranslation(const Translation& a, const Translation& b) {
  return a.name == b.name && a.description == b.description && a.typing == b.typing &&
         a.showing == b.showing;
}

// A table may never turn a character into a control code or a control code into anything
// else: kludge lines and line ends are made of them.
void checkTable(const std::array<uint8_t, 256>& table) {
  for (int c = 0; c < 256; ++c) {
    const uint8_t v = table[static_cast<size_t>(c)];
    if (isControlCode(static_cast<uint8_t>(c))) {
      require(v == c, "a control code maps to itself");
    } else {
      // 0 is "no such character": shown as a blank, cannot be typed.
      require(v == 0 || !isControlCode(v), "no character maps to a control code");
    }
  }
}

void checkTranslation(const Translation& t) {
  require(!t.name.empty() && t.name.size() <= kTranslationNameMax, "name of 1 to 10");
  require(trimBlanks(t.name).size() > 0, "name not only blanks");
  for (char ch : t.name) {
    require(static_cast<uint8_t>(ch) >= 32 && static_cast<uint8_t>(ch) <= 126,
            "name of printable ASCII");
  }
  require(t.description.size() <= kTranslationDescriptionMax, "description at most 20");
  checkTable(t.typing);
  checkTable(t.showing);
}

void checkHelpPageFields(const HelpPage& p) {
  require(p.title.size() <= kHelpTitleMax, "title at most 40");
  for (const HelpItem& item : p.items) require(item.text.size() <= kHelpTextMax, "text at most 44");
}

}  // namespace

void runTltFile(const uint8_t* data, size_t size) {
  resetAll();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Translation> parsed = parseTranslationFile(bytes);
  require(parsed.size() <= kMaxTranslations && parsed.size() <= size / kTltRecordSize,
          "at most 31 translations, one per whole record");
  for (const Translation& t : parsed) {
    checkTranslation(t);
    const std::string record = encodeTranslationRecord(t);
    require(record.size() == kTltRecordSize, "a record of 544 bytes");
    const std::vector<Translation> again = parseTranslationFile(record);
    require(again.size() == 1 && sameTranslation(again[0], t), "a record written reads back");
  }

  // As at start-up, from the file; then every translation put in force in turn.
  const std::string path = scratchPath("KAVEL.TLT");
  writeFileOrDie(path, data, size);
  const bool loaded = loadTranslations(path);
  const std::vector<Translation>& kept = translateState.translations;
  require(loaded == !kept.empty(), "loadTranslations says whether any translation was read");
  require(kept.size() <= parsed.size(), "the file is read no further than it holds");
  for (size_t i = 0; i < kept.size(); ++i) {
    require(sameTranslation(kept[i], parsed[i]), "the file gives what its bytes give");
  }
  require(translateState.translationNames.size() == std::max<size_t>(kept.size(), 1),
          "one list name per translation, \"none\" without any");
  require(translateState.lastTranslation == (kept.empty() ? 0 : kept.size() - 1),
          "lastTranslation follows the list");

  std::string everyByte(256, '\0');
  for (int c = 0; c < 256; ++c) everyByte[static_cast<size_t>(c)] = static_cast<char>(c);
  for (size_t i = 0; i < kept.size(); ++i) {
    require(switchTranslation(static_cast<uint8_t>(i)) == 0, "a loaded translation switches");
    const uint8_t found = findTranslation(kept[i].name);
    require(found <= i && trimBlanks(kept[found].name) == trimBlanks(kept[i].name),
            "a name finds its first translation");
    for (uint8_t readAs = 0; readAs < kept.size() && readAs < 4; ++readAs) {
      const std::string out = retranslateText(everyByte, readAs);
      require(out.size() == 256, "re-translating keeps the length");
      for (int c = 1; c < 256; ++c) {
        require(isControlCode(static_cast<uint8_t>(out[static_cast<size_t>(c)])) ==
                    isControlCode(static_cast<uint8_t>(c)),
                "re-translating keeps control codes and makes none");
      }
    }
    for (int c = 1; c < 256; ++c) {
      require(isControlCode(toScreen(static_cast<uint8_t>(c))) ==
                  isControlCode(static_cast<uint8_t>(c)),
              "showing keeps control codes and makes none");
    }
  }
  const Translation before = translateState.currentTranslation;
  require(switchTranslation(static_cast<uint8_t>(std::max<size_t>(kept.size(), 1))) != 0,
          "a translation beyond the list does not switch");
  require(sameTranslation(translateState.currentTranslation, before),
          "a failed switch keeps the tables in force");
}

void runHelpFile(const uint8_t* data, size_t size) {
  resetAll();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<HelpPage> pages = parseHelpFile(bytes);
  require(pages.size() == size / kHelpPageBytes, "one page per whole record");
  for (size_t k = 0; k < pages.size(); ++k) {
    checkHelpPageFields(pages[k]);
    const std::string record = encodeHelpPage(pages[k]);
    require(record.size() == kHelpPageBytes, "a page of 1021 bytes");
    require(decodeHelpPage(record) == pages[k], "a page written reads back");
  }

  // The viewer on the file, under keys taken from the bytes after the last whole page.
  const std::string path = scratchPath("KAVEL.HLP");
  writeFileOrDie(path, data, size);
  platformOverrides.helpPath = path;
  const std::string behind = paintBackground();
  std::vector<KeyCode> keys = keysFromBytes(bytes.substr(pages.size() * kHelpPageBytes, 64));
  withKeys(keys, 3, [] { ShowHelp(); }, "the help viewer ends on Esc");
  require(openWindowCount() == 0, "the viewer closes its window");
  require(screenDump() == behind, "the viewer leaves the screen as it was");
  platformOverrides.helpPath.clear();
}

void runHelpSource(const uint8_t* data, size_t size) {
  resetAll();
  // NUL bytes separate source files (a NUL is no character of a source anyway).
  std::vector<HelpSource> sources;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const size_t nul = rest.find('\0');
    sources.push_back({"s" + std::to_string(sources.size() + 1) + ".txt",
                       std::string(rest.substr(0, nul))});
    if (nul == std::string_view::npos || sources.size() == 8) break;
    rest.remove_prefix(nul + 1);
  }
  const HelpCompileResult r = compileHelp(sources);
  require(r.pages.size() <= static_cast<size_t>(kHelpMaxPages), "at most 255 pages");
  require(r.pageNames.size() == r.pages.size() && r.pageTitles.size() == r.pages.size(),
          "a name and a title per page");
  for (const std::string& e : r.errors) {
    bool named = e.rfind("kavel-hlp", 0) == 0;
    for (const HelpSource& s : sources) named = named || e.rfind(s.name + ":", 0) == 0;
    require(named, "every error names its file");
  }
  if (!r.ok()) return;

  const int count = static_cast<int>(r.pages.size());
  std::vector<bool> reached(r.pages.size(), false);
  std::vector<int> todo{1};
  reached[0] = true;
  for (const HelpPage& p : r.pages) {
    checkHelpPageFields(p);
    for (const HelpItem& item : p.items) {
      require(item.kind <= kHelpItemPgDn, "item kinds 0 to 4");
      require(helpItemInsideWindow(item), "every item inside the window");
      for (char c : item.text) require(!isControlCode(static_cast<uint8_t>(c)), "no control codes");
      if (item.kind == kHelpItemLink) require(item.target <= count, "links to pages that exist");
      if (item.kind == kHelpItemPgUp || item.kind == kHelpItemPgDn) {
        require(item.target >= 1 && item.target <= count, "page turns to pages that exist");
      }
      if (item.kind == kHelpItemText) require(item.target == 0, "texts lead nowhere");
    }
  }
  while (!todo.empty()) {
    const HelpPage& p = r.pages[static_cast<size_t>(todo.back() - 1)];
    todo.pop_back();
    for (const HelpItem& item : p.items) {
      if (item.kind < kHelpItemLink || item.kind > kHelpItemPgDn || item.target == 0) continue;
      if (!reached[item.target - 1u]) {
        reached[item.target - 1u] = true;
        todo.push_back(item.target);
      }
    }
  }
  require(std::all_of(reached.begin(), reached.end(), [](bool b) { return b; }),
          "every page reachable from the first");
  const std::string file = helpFileBytes(r.pages);
  require(file.size() == r.pages.size() * kHelpPageBytes, "1021 bytes per page");
  require(parseHelpFile(file) == r.pages, "the file gives back the pages");
}

void runCrashmailPrefs(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CrashmailPrefs prefs = readCrashmailPrefs(text, "crashmail.prefs");
  for (const std::string& m : prefs.messages) {
    require(m.rfind("crashmail.prefs:", 0) == 0, "a message names the file and line");
    require(m.find_first_of("\x1b\x07\r\n") == std::string::npos, "no control byte in a message");
  }
  const SetupResult r = kavelCfgText(prefs, {"Fuzz System", 999, "/fuzz/AREAS.BBS", "/fuzz/crashmail.prefs"});
  require(r.error.empty() != r.kavelCfg.empty(), "KAVEL.CFG or the reason why not");
  size_t areaLines = 0;
  for (const std::string& line : splitTextLines(r.kavelCfg)) {
    if (line.rfind(";", 0) == 0) continue;
    require(line.find_first_of(";%") == std::string::npos, "no value is cut by a comment");
    ConfigLine cl;
    require(splitConfigLine(line, cl), "no empty line");
    const auto keywords = configKeywords();
    require(std::any_of(keywords.begin(), keywords.end(), [&](const ConfigKeyword& k) { return k.keyword == cl.keyword; }),
            "every line is a KAVEL.CFG keyword");
    if (cl.keyword == "AREA") ++areaLines;
  }
  size_t readAreas = 0, echoAreas = 0;
  for (const PrefsArea& a : prefs.areas) {
    if (a.kind == PrefsAreaKind::kEcho) {
      echoAreas += !a.unconfirmed && !isTemplateArea(a.tag);
    } else {
      readAreas += a.base == "MSG" || a.base == "JAM";
    }
  }
  require(areaLines <= readAreas, "an AREA line for a *.MSG or JAM netmail or local area only");
  const std::string bbs = areasBbsText(prefs, "");
  require(static_cast<size_t>(std::count(bbs.begin(), bbs.end(), '\n')) == 1 + echoAreas,
          "AREAS.BBS: the heading and a line per echo area");
}

void runRawNodelist(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  // Options as the command line allows them: --boss Z:N/F --pointnet N [--point-users].
  const uint8_t flags = in.byte();
  NodelistCompileOptions options;
  const NetAddress boss{static_cast<int16_t>(std::max<uint8_t>(in.byte(), 1)),
                        static_cast<int16_t>(std::max(in.word() & 0x7FFF, 1)),
                        static_cast<int16_t>(in.word() & 0x7FFF), 0};
  const auto pointNet = static_cast<int16_t>(std::max(in.word() & 0x7FFF, 1));
  if (flags & 1) {
    options.boss = boss;
    options.pointNet = pointNet;
    options.pointUsers = (flags & 2) != 0;
  }
  // The nodelist up to the first NUL, the pointlist after it.
  const size_t nul = in.rest.find('\0');
  const std::string_view nodelist = in.rest.substr(0, nul);
  const std::string_view pointlist =
      nul == std::string_view::npos ? std::string_view() : in.rest.substr(nul + 1);
  const NodelistCompileResult r =
      compileNodelist(nodelist, "NODELIST.123", pointlist, "POINTS.TXT", options);

  require(r.index.size() == r.entries * kIndexRecordSize, "4 bytes per index entry");
  require(r.data.size() == r.entries * kDataRecordSize, "one data record per index entry");
  require(r.entries >= 1, "the placeholder entry 0");
  require(options.pointNet > 0 || r.points == 0, "points only with a point net");
  for (const std::string& m : r.messages) {
    if (m.size() >= 14 && m.compare(m.size() - 14, 14, "; line skipped") == 0) {
      require(m.rfind("NODELIST.123:", 0) == 0 || m.rfind("POINTS.TXT:", 0) == 0,
              "a skipped line is named by its file");
    }
  }

  // The compiled files as KAVEL reads them.
  config.mainAddress = NetAddress{2, 280, 1, 0};
  useNodelistBytes(r.index, r.data);
  const std::vector<NodelistIndexEntry>& index = nodelistState.index;
  require(index.size() == r.entries, "the index reads back whole");
  require(index[0] == NodelistIndexEntry{}, "entry 0 is the placeholder");
  for (size_t e = 0; e < index.size(); ++e) {
    NodelistDataRecord rec;
    require(readNodelistRecord(static_cast<int>(e), rec), "every entry has its data record");
    require(rec.net == index[e].net && rec.node == std::max<int16_t>(index[e].node, 0),
            "a data record belongs to its index entry");
    require(rec.name.size() < kDataNameSize && rec.location.size() < kDataLocationSize &&
                rec.phone.size() < kDataPhoneSize,
            "texts keep their terminating NUL");
    if (e == 0 || e > 400) continue;
    const int16_t zone = zoneAtEntry(static_cast<int>(e));
    const int found = findNode(zone, index[e].net, matchNode(index[e].node));
    require(found >= 1 && found <= static_cast<int>(e), "every compiled entry is found");
    const NetAddress a{zone, index[e].net, matchNode(index[e].node), 0};
    require(nodeText(a, false) != kUnknownSystem, "a found entry names its system");
  }

  UserList list;
  if (r.users == 0) {
    require(r.userList.empty(), "no users, an empty list");
    return;
  }
  require(openUserListBytes(r.userList, list), "the user list is usable");
  require(list.count == r.users && list.lineEnd == 2 && r.userList.size() % list.recordLength == 0,
          "fixed-length CR LF records, one per user");
  std::string previous, rec;
  for (uint32_t i = 0; i < list.count; ++i) {
    require(list.read(i, rec), "every record reads");
    require(rec.compare(rec.size() - 2, 2, "\r\n") == 0, "every record ends in CR LF");
    require(previous <= rec, "records sorted by bytes");
    previous = rec;
  }
  // Every name is found by the binary search over the list as written.
  for (uint32_t i = 0; i < list.count && i < 64; ++i) {
    list.read(i, rec);
    const std::string key = trimRightChar(std::string_view(rec).substr(0, kUserNameField));
    UserEntry found;
    if (!key.empty()) require(findUserKey(list, key, found), "every name of the list is found");
  }
}

void runNodelistFiles(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  const std::string_view indexBytes = in.take(in.word());
  const uint8_t flags = in.byte();
  const std::vector<KeyCode> keys = keysFromBytes(in.take(in.byte() % 48));
  const std::string_view dataBytes = in.rest;

  config.systemName = kSystemName;
  config.mainAddress = NetAddress{2, 280, 1, static_cast<int16_t>(flags & 4 ? 7 : 0)};
  if (flags & 1) config.pointNetAddress = NetAddress{0, 9999, 0, 0};
  useNodelistBytes(indexBytes, dataBytes);
  const std::vector<NodelistIndexEntry>& index = nodelistState.index;
  const int count = static_cast<int>(index.size());
  require(index.size() == indexBytes.size() / kIndexRecordSize, "one entry per whole record");

  std::vector<NetAddress> probes = {{0, 0, 0, 0},       {2, 280, 1, 0},   {2, 280, 1, 7},
                                    {0, 9999, 7, 0},    {-1, -1, -1, -1}, {32767, 32767, 32767, 1},
                                    {0, 280, 0, 0}};
  // Look-ups walk the index: a sample of its entries keeps a run short.
  const int step = std::max(1, count / 24);
  for (int e = 1; e < count; e += step) {
    const NodelistIndexEntry& x = index[static_cast<size_t>(e)];
    probes.push_back({zoneAtEntry(e), x.net, matchNode(x.node), 0});
    probes.push_back({0, x.net, matchNode(x.node), static_cast<int16_t>(e & 3)});
    if (x.net >= 0) {
      const int16_t zone = zoneAtEntry(e);
      const int found = findNode(zone, x.net, matchNode(x.node));
      // A zone of 0 (a damaged index can say so) is no zone: our own zone is tried first, so
      // the entry found may come later, in our zone.
      require(found >= 1 && (found <= e || (zone == 0 && zoneAtEntry(found) == config.mainAddress.zone)),
              "an entry of the index is found, at it or before");
    }
  }
  for (const NetAddress& a : probes) {
    const int found = findNode(a.zone, a.net, a.node);
    if (count == 0) {
      require(found == 0, "no index: 0");
    } else if (found != -1) {
      require(found >= 1 && found < count, "a found entry lies in the index");
      const NodelistIndexEntry& x = index[static_cast<size_t>(found)];
      require(x.net == a.net && matchNode(x.node) == a.node &&
                  (a.zone == 0 || zoneAtEntry(found) == a.zone),
              "the entry found is the address asked for");
    }
    require(isUnlisted(a) == (found <= 0), "unlisted when not found");
    for (bool own : {false, true}) {
      const std::string text = nodeText(a, own);
      require(count > 0 || text.empty(), "no index, no system text");
      require(text.size() <= kDataNameSize + 2 + kDataLocationSize ||
                  text == kSystemName || text == kUnknownSystem,
              "a system text is a name and a location");
    }
    NetAddress z = a;
    fillZone(z);
    require(z.net == a.net && z.node == a.node && z.point == a.point, "fillZone sets the zone only");
    require(a.zone == 0 || z.zone == a.zone, "a zone given stays");
  }

  // Rows 3 and 4 of the reader name the systems of the addresses of a message.
  const AreaPos net = addArea(scratchDir(), "Netmail", kAreaNetmail);
  MsgHeader h;
  h.origAddr = probes[probes.size() > 8 ? 8 : 1];
  h.destAddr = probes.back();
  DrawHeader(h, net, 1);

  const std::string behind = paintBackground();
  NetAddress chosen = probes[flags % probes.size()];
  uint16_t escaped = 9;
  withKeys(keys, 2, [&] { chooseNode(chosen, escaped); }, "the node browser ends on Esc");
  require(escaped == 0 || escaped == 1, "escaped 0 or 1");
  require(openWindowCount() == 0 && screenDump() == behind, "the node browser leaves no trace");
}

void runUserList(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  const std::vector<KeyCode> keys = keysFromBytes(in.take(in.byte() % 48));
  const std::string typed(in.take(in.byte() % 48));
  const std::string_view bytes = in.rest;
  config.mainAddress = NetAddress{2, 280, 1, 0};

  UserList list;
  const bool usable = openUserListBytes(bytes, list);
  const size_t lf = bytes.substr(0, kUserRecordMax).find('\n');
  require(usable == (lf != std::string_view::npos && lf + 1 >= kUserRecordMin),
          "usable when the first LF ends a record of 10 to 80 bytes");
  if (usable) {
    require(list.recordLength == lf + 1 && list.count == bytes.size() / list.recordLength &&
                (list.lineEnd == 1 || list.lineEnd == 2),
            "the layout of the first record");
  }

  // Every record as the browsers and searches read it.
  std::vector<std::string> records;
  std::string rec;
  bool sorted = true;
  for (uint32_t i = 0; usable && i < list.count && i < 512; ++i) {
    require(list.read(i, rec) && rec.size() == list.recordLength, "a whole record reads");
    if (!records.empty() && compareUserKey(records.back().substr(0, list.textLength()), rec,
                                           list) > 0) {
      sorted = false;
    }
    records.push_back(rec);
    const UserEntry e = parseUserRecord(rec, list);
    require(e.name.size() <= kNameMax, "a name of at most 36");
    require(e.name == trimBlanks(e.name), "a name without blanks around it");
  }
  if (usable) require(!list.read(list.count, rec), "no record past the end");
  const bool whole = usable && records.size() == list.count;

  // The binary search on keys from the records themselves and on the typed name.
  std::vector<std::string> keysToFind = {userSearchKey(typed)};
  for (size_t i = 0; i < records.size() && i < 16; ++i) {
    const size_t k = std::min<size_t>(list.textLength(), 1 + (i * 7) % kUserNameField);
    keysToFind.push_back(records[i].substr(0, k));
  }
  for (const std::string& key : keysToFind) {
    if (!usable) break;
    list.recordsRead = 0;
    UserEntry found;
    const bool hit = findUserKey(list, key, found);
    size_t matching = 0;
    bool exactFound = false, foundIsMatch = false, anyExact = false;
    const size_t field = std::min<size_t>(kUserNameField, list.textLength());
    for (const std::string& r : records) {
      if (compareUserKey(key, r, list) != 0) continue;
      ++matching;
      const UserEntry e = parseUserRecord(r, list);
      const bool exact = key.size() <= field &&
                         r.find_first_not_of(' ', key.size()) >= field;
      anyExact = anyExact || exact;
      if (hit && e.name == found.name && e.address == found.address) {
        foundIsMatch = true;
        exactFound = exactFound || exact;
      }
    }
    if (!whole) continue;
    uint64_t log2 = 1;
    while ((1ull << log2) <= list.count) ++log2;
    require(list.recordsRead <= log2 + 1 + matching, "a search reads few records");
    if (hit) require(foundIsMatch, "what is found starts with the key");
    if (sorted && !key.empty()) {
      require(hit == (matching > 0), "on a sorted list a key is found when a record has it");
      if (hit && anyExact) require(exactFound, "of several, the record of exactly the name");
    }
  }

  // The same list as a file, through the searches and the browser of the composing flows.
  const std::string path = scratchPath("FIDOUSER.LST");
  writeFileOrDie(path, bytes);
  config.userListPath = path;
  std::string name = typed;
  NetAddress address;
  // A name ending in '*' asks about each match (the sequential search below).
  if (trimBlanks(typed).empty() || trimBlanks(typed).back() != '*') {
    UserEntry inMemory;
    const bool hit = usable && findUserKey(list, userSearchKey(typed), inMemory);
    require(FindUserByName(name, address) == hit, "the file is searched as the bytes are");
  }
  if (!records.empty()) {
    NetAddress wanted = parseUserRecord(records[0], list).address;
    std::string found;
    require(FindUserByAddress(found, wanted), "the address of the first record is found");
  }
  const std::string behind = paintBackground();
  name = typed.empty() ? "x" : typed;
  uint16_t escaped = 9;
  withKeys(keys, 2, [&] { ChooseNameAndNode(name, address, escaped); },
           "the user browser ends on Esc");
  require(escaped == 0 || escaped == 1, "escaped 0 or 1");
  require(openWindowCount() == 0, "the user browser closes its window");
  name = typed;
  withKeys(keys, 2 + static_cast<int>(std::min<size_t>(records.size(), 600)),
           [&] { SearchUserByName(name, address); }, "the sequential search ends on Esc");
  require(openWindowCount() == 0 && screenDump() == behind, "the searches leave no trace");
}

}  // namespace kavel::fuzz
