#include "compose/attach.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavel {

namespace {

constexpr char kTruncateMark = '#';
constexpr char kDeleteMark = '^';

// The absolute form of a name, "." and ".." resolved as written (links are not followed: the
// subject names the file the way the user named it).
std::string absolutePath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  if (ec) return {};
  return p.lexically_normal().string();
}

bool isAttachable(const std::string& path) { return fileExists(path) && fileSize(path) > 0; }

AttachCheck fitted(std::string path) {
  AttachCheck r;
  if (path.empty() || path.size() > kAttachPathMax || path.find(' ') != std::string::npos) {
    r.code = kAttachIllegal;
  } else {
    r.name = std::move(path);
  }
  return r;
}

}  // namespace

std::string attachErrorText(int code) {
  switch (code) {
    case kAttachNoMemory:
      return "Not enough memory for that directory";
    case kAttachIllegal:
      return "Illegal filename";
    case kAttachUnknown:
      return "Unknown error while reading directory";
    default:
      return {};
  }
}

bool subjectNamesFile(std::string_view s) {
  if (s.empty()) return false;
  return (s.size() >= 2 && s[1] == ':') || s[0] == '\\' || s[0] == '/';
}

bool hasAttachMark(std::string_view s) {
  return !s.empty() && (s[0] == kTruncateMark || s[0] == kDeleteMark) &&
         subjectNamesFile(s.substr(1));
}

std::string withoutAttachMark(std::string_view s) {
  return std::string(hasAttachMark(s) ? s.substr(1) : s);
}

AttachCheck checkAttachName(std::string_view subject) {
  std::string name = withoutAttachMark(trimBlanks(subject));
  AttachCheck r;
  if (name.empty()) {
    r.code = kAttachIllegal;
    return r;
  }
  name = normalizePath(name);
  if (name.find_first_of("?*") == std::string::npos) {
    std::string path = absolutePath(name);
    if (!path.empty() && !isAttachable(path)) {
      std::string found = resolveNoCase(path);
      if (isAttachable(found)) path = found;
    }
    if (!path.empty() && isAttachable(path)) return fitted(path);
  }
  r.offerPicker = true;
  r.name = name;
  return r;
}

AttachCheck acceptPickedFile(std::string_view picked) {
  std::string name = trimBlanks(picked);
  return fitted(name.empty() ? name : absolutePath(name));
}

std::string treatedSubject(std::string_view path, uint8_t answer) {
  switch (answer) {
    case kAttachTruncate:
      return kTruncateMark + std::string(path);
    case kAttachDelete:
      return kDeleteMark + std::string(path);
    default:
      return std::string(path);
  }
}

}  // namespace kavel
