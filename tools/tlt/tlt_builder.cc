#include "tools/tlt/tlt_builder.h"


#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/platform.h"
#include "platform/text.h"
#include "tools/common/iconv_converter.h"
#include "tools/common/tool_cli.h"
#include "translate/charset_names.h"
#include "translate/tlt_file.h"

namespace kavel {

namespace {

constexpr std::string_view kUnicode = kIconvUnicode;
constexpr std::string_view kDefaultOutput = "KAVEL.TLT";
// The identity records after record 0 carry the other names of CP437.
constexpr std::string_view kIbmPcName = kCharsetAliases[0].alias;
constexpr std::string_view kPc8Name = kCharsetAliases[1].alias;
static_assert(kIbmPcName == "IBMPC" && kPc8Name == "PC-8");
constexpr int kDefaultScreen = 437;

// The sets known by name, the default ones first.
const std::vector<CharsetDef> kKnown = [] {
  std::vector<CharsetDef> known;
  for (const CharsetName& n : kCharsetNames)
    known.push_back({std::string(n.name), std::string(n.iconvName), std::string(n.description)});
  return known;
}();
constexpr size_t kDefaultCount = kDefaultCharsetCount;

std::string screenSetName(int screenCp) { return "CP" + std::to_string(screenCp); }

// What each byte of a set stands for.
struct Decoded {
  std::array<std::optional<char32_t>, 256> cp;
};

Decoded decodeAll(IconvConverter& toUnicode) {
  Decoded d;
  for (int b = 0; b < 256; ++b) {
    std::optional<std::string> u = toUnicode.convert(std::string(1, static_cast<char>(b)));
    if (u && u->size() == 4) d.cp[static_cast<size_t>(b)] = fromUtf32le(*u);
  }
  return d;
}

// The byte a code point has in a single-byte set, 0 when none (or only a control code).
uint8_t encodeOne(IconvConverter& fromUnicode, std::optional<char32_t> cp) {
  if (!cp) return 0;
  std::optional<std::string> b = fromUnicode.convert(toUtf32le(*cp));
  if (!b || b->size() != 1) return 0;
  uint8_t v = static_cast<uint8_t>((*b)[0]);
  return isControlCode(v) ? 0 : v;
}

bool keepsKludgeText(const Decoded& d) {
  for (int b = 0; b < 128; ++b) {
    bool needed = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                  b == ' ' || b == ':';
    if (needed && d.cp[static_cast<size_t>(b)] != static_cast<char32_t>(b)) return false;
  }
  return true;
}

Translation identityNamed(std::string_view name, std::string_view description) {
  Translation t = identityTranslation();
  t.name = std::string(name);
  t.description = std::string(description);
  return t;
}

bool fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > kCharsetNameMax) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '+' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool validDescription(std::string_view d) {
  if (d.size() > kTranslationDescriptionMax) return false;
  for (char c : d)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

bool validScreenCodePage(int cp) { return cp == 437 || cp == 866; }

const std::vector<CharsetDef>& knownCharsets() { return kKnown; }

const CharsetDef* knownCharset(std::string_view name) {
  for (const CharsetDef& s : kKnown)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<CharsetDef> defaultCharsets(int screenCp) {
  std::vector<CharsetDef> out;
  for (size_t i = 0; i < kDefaultCount; ++i)
    if (kKnown[i].name != screenSetName(screenCp)) out.push_back(kKnown[i]);
  return out;
}

bool buildTranslation(const CharsetDef& def, int screenCp, Translation& out,
                      std::string* error) {
  if (!validScreenCodePage(screenCp)) {
    return fail(error, "the screen code page must be 437 or 866, not " + std::to_string(screenCp));
  }
  const std::string screen = screenSetName(screenCp);
  IconvConverter setToUnicode(kUnicode, def.iconvName), unicodeToSet(def.iconvName, kUnicode);
  IconvConverter screenToUnicode(kUnicode, screen), unicodeToScreen(screen, kUnicode);
  if (!setToUnicode.ok() || !unicodeToSet.ok()) {
    return fail(error, "the C library's iconv does not know the character set \"" +
                           def.iconvName + "\" (iconv -l lists the ones it knows)");
  }
  if (!screenToUnicode.ok() || !unicodeToScreen.ok()) {
    return fail(error, "the C library's iconv does not know " + screen +
                           " (are the gconv modules installed?)");
  }
  if (!singleByteCharset(def.iconvName)) {
    return fail(error, "\"" + def.iconvName + "\" is a multibyte or stateful encoding; a " +
                           "translation maps single bytes, so " + def.name +
                           " cannot be built");
  }
  Decoded set = decodeAll(setToUnicode);
  if (!keepsKludgeText(set)) {
    return fail(error, "\"" + def.iconvName + "\" does not keep ASCII letters, digits, " +
                           "blank and colon as they are, so kludge lines would not survive");
  }
  Decoded shown = decodeAll(screenToUnicode);

  out = Translation{};
  out.name = def.name;
  out.description = def.description;
  for (int c = 0; c < 256; ++c) {
    const size_t i = static_cast<size_t>(c);
    if (isControlCode(static_cast<uint8_t>(c))) {
      out.showing[i] = out.typing[i] = static_cast<uint8_t>(c);
      continue;
    }
    out.showing[i] = encodeOne(unicodeToScreen, set.cp[i]);
    out.typing[i] = encodeOne(unicodeToSet, shown.cp[i]);
  }
  return true;
}

bool buildTranslationFile(int screenCp, bool withDefaults, const std::vector<CharsetDef>& sets,
                          std::vector<Translation>& out, std::string* error) {
  if (!validScreenCodePage(screenCp)) {
    return fail(error, "the screen code page must be 437 or 866, not " + std::to_string(screenCp));
  }
  out.clear();
  const std::string screen = screenSetName(screenCp);
  out.push_back(identityNamed(screen, knownCharset(screen)->description));
  out.push_back(identityNamed(kIbmPcName, "PC text (" + screen + ")"));
  // PC-8 is the original IBM PC set, CP437, whatever the screen shows.
  if (screenCp == 437) {
    out.push_back(identityNamed(kPc8Name, "PC-8 (CP437)"));
  } else {
    Translation pc8;
    if (!buildTranslation({std::string(kPc8Name), "CP437", "PC-8 (CP437)"}, screenCp, pc8, error)) {
      return false;
    }
    out.push_back(pc8);
  }

  std::vector<CharsetDef> wanted = withDefaults ? defaultCharsets(screenCp) : std::vector<CharsetDef>{};
  wanted.insert(wanted.end(), sets.begin(), sets.end());
  for (const CharsetDef& def : wanted) {
    if (!validName(def.name)) {
      return fail(error, "\"" + def.name + "\" is not a character set name: 1 to 8 upper-case " +
                             "letters, digits and - _ + .");
    }
    if (!validDescription(def.description)) {
      return fail(error, "the description \"" + def.description + "\" of " + def.name +
                             " must be at most 20 printable ASCII characters");
    }
    for (const Translation& t : out) {
      if (t.name == def.name) return fail(error, def.name + " is named twice");
    }
    if (out.size() >= kMaxTranslations) {
      return fail(error, "more than 31 translations: KAVEL reads only the first 31");
    }
    Translation t;
    if (!buildTranslation(def, screenCp, t, error)) return false;
    out.push_back(t);
  }
  return true;
}

namespace {

std::string usage() {
  return "Usage: kavel-tlt [--screen 437|866] [--only] [-o FILE] [--] [SET ...]\n"
         "       kavel-tlt --list | --help | --version\n"
         "Builds KAVEL.TLT, the character translations of KAVEL, from the C library's iconv.\n"
         "Record 0 is the screen code page itself (no translation), then IBMPC and PC-8,\n"
         "then CP437, LATIN-1, CP850, CP866, KOI8-R and CP1251 (but the screen's own), then\n"
         "the sets given.\n"
         "  --screen 437|866  the code page of the screen (KAVEL_SCREEN_CP), default 437\n"
         "  --only            only the identity records and the sets given\n"
         "  -o, --output FILE the file to write, default KAVEL.TLT (put it where kavel reads\n"
         "                    its data files: beside it, or share/kavel of an installed one)\n"
         "  --list            lists the sets known by name\n"
         "  -h, --help        this text\n"
         "  -V, --version     the version\n"
         "  --                ends the options (for a SET beginning with '-')\n"
         "A SET is a known name (LATIN-2, CP852, ...), or NAME=CHARSET or\n"
         "NAME=CHARSET,DESCRIPTION for any single-byte set iconv knows (iconv -l). NAME is\n"
         "what messages call it in their CHRS or CHARSET line: at most 8 characters, upper\n"
         "case; DESCRIPTION is at most 20 characters.\n"
         "Exit status: 0 written, 1 a set cannot be built or the file not written, 2 wrong\n"
         "arguments.\n";
}

bool parseSet(std::string_view arg, CharsetDef& def, std::string& error) {
  size_t eq = arg.find('=');
  std::string name = upperCase(arg.substr(0, eq));
  if (eq == std::string_view::npos) {
    const CharsetDef* known = knownCharset(name);
    if (known == nullptr) {
      error = "\"" + std::string(arg) + "\" is not a set known by name; give it as NAME=CHARSET";
      return false;
    }
    def = *known;
    return true;
  }
  std::string_view rest = arg.substr(eq + 1);
  size_t comma = rest.find(',');
  def.name = name;
  def.iconvName = std::string(rest.substr(0, comma));
  def.description = comma == std::string_view::npos ? cutTo(def.iconvName, kTranslationDescriptionMax)
                                                     : std::string(rest.substr(comma + 1));
  if (def.iconvName.empty()) {
    error = "no character set after \"" + name + "=\"";
    return false;
  }
  return true;
}

}  // namespace

int runKavelTlt(const std::vector<std::string>& args, std::string& out, std::string& err) {
  static constexpr ToolOption kOptions[] = {{"--screen", "", true},
                                            {"--only", "", false},
                                            {"--output", "-o", true},
                                            {"--list", "", false}};
  auto usageError = [&](const std::string& text) {
    err += toolUsageErrorText("kavel-tlt", text);
    return kToolUsageError;
  };
  ToolCommandLine cl;
  const std::string parseError = parseToolCommandLine(args, kOptions, cl);
  if (int code = toolFirstAnswer("kavel-tlt", usage(), cl, parseError, out, err); code >= 0)
    return code;
  if (cl.has("--list")) {
    for (const CharsetDef& s : kKnown)
      out += padRight(s.name, 9) + padRight(s.iconvName, 13) + s.description + "\n";
    return 0;
  }
  int screen = kDefaultScreen;
  if (cl.has("--screen")) {
    const std::string v = cl.value("--screen");
    uint32_t cp = 0;
    if (!parseUnsigned(v, 9999, cp) || !validScreenCodePage(static_cast<int>(cp))) {
      return usageError("--screen takes 437 or 866, not \"" + printableBytes(v) + "\"");
    }
    screen = static_cast<int>(cp);
  }
  const bool withDefaults = !cl.has("--only");
  const std::string output = cl.value("--output", std::string(kDefaultOutput));
  std::vector<CharsetDef> sets;
  for (const std::string& a : cl.operands) {
    CharsetDef def;
    std::string error;
    if (!parseSet(a, def, error)) return usageError(error);
    sets.push_back(def);
  }

  std::vector<Translation> records;
  std::string error;
  if (!buildTranslationFile(screen, withDefaults, sets, records, &error)) {
    err += "kavel-tlt: " + error + "\n";
    return 1;
  }
  std::string bytes;
  for (const Translation& t : records) bytes += encodeTranslationRecord(t);
  if (writeFileAtomic(output, bytes) != 0) {
    err += "kavel-tlt: cannot write \"" + output + "\": " + fileErrorReason(output, errno) + "\n";
    return 1;
  }
  out += output + ": " + std::to_string(records.size()) + " translations for screen code page " +
         std::to_string(screen) + ":";
  for (const Translation& t : records) out += " " + t.name;
  out += "\n";
  return 0;
}

}  // namespace kavel
