#include "ui/help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/platform.h"

namespace kavel {

namespace {

uint8_t byteAt(std::string_view record, size_t offset) {
  return offset < record.size() ? static_cast<uint8_t>(record[offset]) : 0;
}

// A length byte and up to max characters; the characters past the record read as zeros.
std::string lengthPrefixed(std::string_view record, size_t offset, size_t max) {
  size_t len = std::min<size_t>(byteAt(record, offset), max);
  std::string text(len, '\0');
  for (size_t i = 0; i < len; ++i) text[i] = static_cast<char>(byteAt(record, offset + 1 + i));
  return text;
}

void putLengthPrefixed(std::string& out, size_t offset, std::string_view text, size_t max) {
  size_t len = std::min(text.size(), max);
  out[offset] = static_cast<char>(len);
  std::copy_n(text.begin(), len, out.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace

HelpItemSpan helpItemSpan(const HelpItem& item) {
  const int len = static_cast<int>(std::min(item.text.size(), kHelpTextMax));
  const int row = item.row + kHelpOriginRow;
  if (item.kind == kHelpItemLink) {
    const int first = item.column + kHelpOriginColumn - 1;
    return {first, first + len + 1, row};
  }
  const int first = item.column + kHelpOriginColumn;
  return {first, first + len - 1, row};
}

bool helpItemInsideWindow(const HelpItem& item) {
  if (item.kind != kHelpItemText && item.kind != kHelpItemLink) return true;
  HelpItemSpan s = helpItemSpan(item);
  return s.row >= kHelpInsideTop && s.row <= kHelpInsideBottom &&
         s.firstColumn >= kHelpInsideLeft && s.lastColumn <= kHelpInsideRight;
}

HelpPage decodeHelpPage(std::string_view record) {
  HelpPage page;
  page.title = lengthPrefixed(record, 0, kHelpTitleMax);
  for (int i = 0; i < kHelpItemsPerPage; ++i) {
    const size_t at = kHelpItemsOffset + kHelpItemBytes * static_cast<size_t>(i);
    HelpItem& item = page.items[static_cast<size_t>(i)];
    item.text = lengthPrefixed(record, at, kHelpTextMax);
    item.kind = byteAt(record, at + 45);
    item.target = byteAt(record, at + 46);
    item.column = byteAt(record, at + 47);
    item.row = byteAt(record, at + 48);
  }
  return page;
}

std::string encodeHelpPage(const HelpPage& page) {
  std::string out(kHelpPageBytes, '\0');
  putLengthPrefixed(out, 0, page.title, kHelpTitleMax);
  for (int i = 0; i < kHelpItemsPerPage; ++i) {
    const size_t at = kHelpItemsOffset + kHelpItemBytes * static_cast<size_t>(i);
    const HelpItem& item = page.items[static_cast<size_t>(i)];
    putLengthPrefixed(out, at, item.text, kHelpTextMax);
    out[at + 45] = static_cast<char>(item.kind);
    out[at + 46] = static_cast<char>(item.target);
    out[at + 47] = static_cast<char>(item.column);
    out[at + 48] = static_cast<char>(item.row);
  }
  return out;
}

size_t helpPageCount(uint64_t fileSize) { return static_cast<size_t>(fileSize / kHelpPageBytes); }

std::vector<HelpPage> parseHelpFile(std::string_view bytes) {
  std::vector<HelpPage> pages;
  const size_t n = helpPageCount(bytes.size());
  pages.reserve(n);
  for (size_t k = 0; k < n; ++k) pages.push_back(decodeHelpPage(bytes.substr(k * kHelpPageBytes, kHelpPageBytes)));
  return pages;
}

bool readHelpPage(const std::string& path, int n, HelpPage& page, int& pageCount) {
  pageCount = -1;
  int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = false;
  if (::fstat(fd, &st) == 0) {
    pageCount = static_cast<int>(std::min<uint64_t>(helpPageCount(static_cast<uint64_t>(st.st_size)), INT_MAX));
    if (n >= 1 && n <= pageCount) {
      std::string record(kHelpPageBytes, '\0');
      const off_t offset = static_cast<off_t>(n - 1) * static_cast<off_t>(kHelpPageBytes);
      if (::lseek(fd, offset, SEEK_SET) == offset &&
          readFully(fd, record.data(), record.size()) == static_cast<ssize_t>(kHelpPageBytes)) {
        page = decodeHelpPage(record);
        ok = true;
      }
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace kavel
