/*
 * Turns a tool's arguments into options and operands, answers the standard requests, and reads and
 * displays outside data under fixed limits. A tool passes the result and error text of
 * parseToolCommandLine to toolFirstAnswer, and goes on only when that gives -1. File reading
 * reports failures as text built from errno. The display and character set helpers keep no state
 * between calls.
 */
#include "tools/common/tool_cli.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <cstring>

#include "core/version.h"
#include "platform/platform.h"

namespace kavel {

std::string ToolCommandLine::value(std::string_view name, std::string fallback) const {
  // The map's transparent comparison lets find take a string_view without building a string.
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

std::string parseToolCommandLine(const std::vector<std::string>& args,
                                 std::span<const ToolOption> options, ToolCommandLine& out) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      out.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out.help = true;
      return "";
    }
    if (a == "--version" || a == "-V") {
      out.version = true;
      return "";
    }
    // Only long options are split at "=", and at the first one: "--output=a=b" gives the value
    // "a=b", while "-o=a" is looked up whole.
    const size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string_view given = std::string_view(a).substr(0, eq);
    const ToolOption* found = nullptr;
    for (const ToolOption& o : options) {
      if (given == o.name || (!o.shortName.empty() && given == o.shortName)) found = &o;
    }
    if (found == nullptr) return "unknown option \"" + std::string(given) + "\"";
    // Both spellings share the long name's slot, so the last one given wins. The entry exists
    // before the value is checked, so values mean something only when the parse gives no error.
    std::string& slot = out.values[std::string(found->name)];
    if (!found->takesValue) {
      if (eq != std::string::npos) return std::string(found->name) + " takes no value";
      slot.clear();
    } else if (eq != std::string::npos) {
      // The attached form accepts a value that begins with '-', which the separate form below
      // refuses.
      slot = a.substr(eq + 1);
    } else if (i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1][0] == '-')) {
      slot = args[++i];  // never an option in its place: "-o --help" is a missing value
    } else {
      return std::string(given) + " needs a value";
    }
    // Catches "--output=" as well as an empty argument given as the value.
    if (found->takesValue && slot.empty()) return std::string(given) + " needs a value";
  }
  return "";
}

std::string toolVersionText(std::string_view tool) {
  return std::string(tool) + " (KAVEL " + std::string(kKavelVersion) + ")\n";
}

std::string toolUsageErrorText(std::string_view tool, std::string_view error) {
  return std::string(tool) + ": " + std::string(error) + "\nTry " + std::string(tool) +
         " --help.\n";
}

int toolFirstAnswer(std::string_view tool, std::string_view usage, const ToolCommandLine& cl,
                    const std::string& error, std::string& out, std::string& err) {
  // Tested before error, so a request for help is answered even beside a wrong operand. If both
  // flags are set, help wins.
  if (cl.help || cl.version) {
    out += cl.help ? std::string(usage) : toolVersionText(tool);
    return 0;
  }
  if (error.empty()) return -1;
  err += toolUsageErrorText(tool, error);
  return kToolUsageError;
}

int toolFirstAnswer(std::string_view tool, std::string_view usage, const ToolCommandLine& cl,
                    const std::string& error) {
  std::string out, err;
  const int code = toolFirstAnswer(tool, usage, cl, error, out, err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return code;
}

std::string fileErrorReason(const std::string& path, int err) {
  struct stat st;
  // The path is looked at afresh, and what it is now takes precedence over err. When stat fails or
  // finds a regular file, err decides.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file (a pipe or a device is not waited on)";
  }
  return err != 0 ? std::strerror(err) : "unknown error";
}

bool readInputFile(const std::string& path, std::string& out, size_t maxBytes, std::string& reason) {
  out.clear();
  const int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) {
    reason = fileErrorReason(path, errno);
    return false;
  }
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    // The size is compared before out is resized, so an oversized file costs no memory. EFBIG
    // supplies the reason text.
    err = EFBIG;
  } else {
    out.resize(static_cast<size_t>(st.st_size));
    const ssize_t got = readFully(fd, out.data(), out.size());
    // A file that shrank after fstat gives fewer bytes, and out is cut to what was read.
    if (got < 0) err = errno;
    else out.resize(static_cast<size_t>(got));
  }
  ::close(fd);
  // err was saved before close, which may change errno. On failure out may hold unusable bytes;
  // only a true result makes it valid.
  if (err != 0) reason = std::strerror(err);
  return err == 0;
}

namespace {

// The length of the well-formed UTF-8 character at the start of s that a terminal shows as a
// character (U+00A0 and up: no C1 control), or 0.
size_t shownUtf8Length(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // s must hold at least one byte, since the lead is read before any length check.
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t cp = 0;
  // C0 and C1 could only begin overlong forms, and leads from F5 up would pass U+10FFFF, so none
  // of them is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07;
  else return 0;
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length. The entry for 2 shuts out the C1 controls U+0080 to U+009F; those for 3 and
  // 4 refuse overlong forms, so E0 80 80 gives 0.
  static constexpr uint32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string printableBytes(std::string_view bytes, size_t maxBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The cut may fall inside a character. Its leading bytes are then incomplete and come out as
  // hex: C3 A9 with maxBytes 1 gives \xC3 and the dots.
  const std::string_view shown = bytes.substr(0, maxBytes);
  out.reserve(shown.size());
  for (size_t i = 0; i < shown.size();) {
    const auto c = static_cast<unsigned char>(shown[i]);
    // Doubling keeps a backslash in the input distinct from one that starts an escape written
    // here.
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += shown[i];
    } else if (size_t n = c >= 0x80 ? shownUtf8Length(shown.substr(i)) : 0; n > 0) {
      out.append(shown.substr(i, n));
      i += n;
      continue;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    ++i;
  }
  if (bytes.size() > maxBytes) out += "...";
  return out;
}

bool singleByteCharset(const std::string& iconvName) {
  // The explicit byte order keeps iconv from writing a byte order mark, which would count as
  // output in the test below.
  iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool single = true;
  for (int b = 0; b < 256 && single; ++b) {
    // Back to the initial state, so a shift left by the previous byte cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(b);
    char out[64];
    char* ip = &in;
    char* op = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // A failure with EILSEQ is just an invalid byte and is allowed. In UTF-8, C2 alone fails with
    // EINVAL, which ends the loop with false.
    const bool converted = iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1);
    // A byte that converts to nothing is a shift, one that waits for more starts a character.
    if (converted ? op == out : errno == EINVAL) single = false;
  }
  iconv_close(cd);
  return single;
}

// Zero takes the plural: "0 pages".
std::string countOf(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace kavel
