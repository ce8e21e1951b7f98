#include "address/user_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "core/config.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/status_box.h"
#include "ui/keys.h"

namespace kavel {

namespace {

constexpr uint8_t kNoUserList = 3;  // "No Fidouserlist file found"
constexpr std::string_view kScanning = "Scanning ";
constexpr std::string_view kFoundMatch = "Found a matching name!";

// Esc ends a search. Polled only every so many records: polling reads the key, and a short
// search must not swallow the keys typed ahead for the prompts that follow it.
bool escapeRequested(uint32_t recordNumber) {
  if (recordNumber == 0 || recordNumber % kUserListPollEvery != 0) return false;
  return keyPressed() && ReadKeyCode() == kEsc;
}

int16_t mainZone() { return config.mainAddress.zone; }

}  // namespace

bool UserList::read(uint32_t i, std::string& rec) {
  if (i >= count) return false;
  ++recordsRead;
  const uint64_t off = static_cast<uint64_t>(i) * recordLength;
  if (fd < 0) {
    rec.assign(bytes.substr(static_cast<size_t>(off), recordLength));
    return rec.size() == recordLength;
  }
  rec.resize(recordLength);
  ssize_t got = ::pread(fd, rec.data(), recordLength, static_cast<off_t>(off));
  if (got != static_cast<ssize_t>(recordLength)) return false;
  return true;
}

bool userListLayout(std::string_view firstBytes, uint64_t size, UserList& list) {
  std::string_view head = firstBytes.substr(0, std::min<size_t>(firstBytes.size(), kUserRecordMax));
  size_t lf = head.find('\n');
  if (lf == std::string_view::npos) return false;
  const uint32_t length = static_cast<uint32_t>(lf + 1);
  if (length < kUserRecordMin || length > kUserRecordMax) return false;
  list.recordLength = length;
  // A list written on Linux ends its lines in LF alone: its address then runs up to the LF,
  // where one ended in CR LF would lose its last character to the line end.
  list.lineEnd = head[lf - 1] == '\r' ? 2 : 1;
  list.size = size;
  list.count = static_cast<uint32_t>(std::min<uint64_t>(size / length, UINT32_MAX));
  return true;
}

bool openUserListBytes(std::string_view bytes, UserList& list) {
  list = UserList{};
  list.bytes = bytes;
  return userListLayout(bytes, bytes.size(), list);
}

bool openUserList(UserList& list) {
  list = UserList{};
  if (config.userListPath.empty()) return false;
  int fd = openRegularFile(config.userListPath, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  char head[kUserRecordMax];
  ssize_t got = ::fstat(fd, &st) == 0 ? ::pread(fd, head, sizeof head, 0) : -1;
  if (got < 0 || !userListLayout(std::string_view(head, static_cast<size_t>(got)),
                                 static_cast<uint64_t>(st.st_size), list)) {
    ::close(fd);
    list = UserList{};
    return false;
  }
  list.fd = fd;
  return true;
}

void closeUserList(UserList& list) {
  if (list.fd >= 0) ::close(list.fd);
  list.fd = -1;
}

UserEntry parseUserRecord(std::string_view record, const UserList& list) {
  UserEntry e;
  const size_t text = std::min<size_t>(record.size(), list.textLength());
  std::string name(record.substr(0, std::min(text, kUserNameField)));
  size_t comma = name.find(',');
  if (comma != std::string::npos) {
    std::string last = name.substr(0, comma);
    std::string first = comma + 2 <= name.size() ? name.substr(comma + 2) : std::string();
    name = cutTo(trimBlanks(first) + " " + last, kNameMax);
  }
  e.name = trimBlanks(cutTo(name, kNameMax));
  if (text > kUserNameField) {
    e.address = parseAddress(trimBlanks(record.substr(kUserNameField, text - kUserNameField)), false);
  }
  return e;
}

std::string userSearchKey(std::string_view name) {
  std::string n = trimBlanks(name);
  size_t blank = n.rfind(' ');
  if (blank != std::string::npos) n = n.substr(blank + 1) + ", " + n.substr(0, blank);
  return capitalizeWords(n);
}

int compareUserKey(std::string_view key, std::string_view record, const UserList& list) {
  const size_t k = std::min<size_t>(key.size(), list.textLength());
  std::string_view head = record.substr(0, std::min(k, record.size()));
  // Byte order, as the list is sorted: high characters after the ASCII ones.
  int c = std::memcmp(key.data(), head.data(), head.size());
  if (c != 0) return c;
  return head.size() < k ? 1 : 0;
}

namespace {

// The name field holds exactly the key (and blanks after it).
bool exactName(std::string_view key, std::string_view rec, const UserList& list) {
  const size_t field = std::min<size_t>(kUserNameField, list.textLength());
  if (key.size() > field || rec.size() < field) return false;
  std::string_view name = rec.substr(0, field);
  return name.substr(0, key.size()) == key &&
         name.find_first_not_of(' ', key.size()) == std::string_view::npos;
}

// The key is a prefix, so "Smith, John" also starts "Smith, Johnny": among the records around
// the hit that start with the key, the one whose name is exactly the key wins. The matches lie
// side by side in a sorted list, so only they are read.
std::string exactNeighbour(UserList& list, std::string_view key, uint32_t hit, std::string hitRec) {
  if (exactName(key, hitRec, list)) return hitRec;
  std::string rec;
  for (int dir : {-1, +1}) {
    for (int64_t i = static_cast<int64_t>(hit) + dir; i >= 0 && i < list.count; i += dir) {
      if (!list.read(static_cast<uint32_t>(i), rec) || compareUserKey(key, rec, list) != 0) break;
      if (exactName(key, rec, list)) return rec;
    }
  }
  return hitRec;
}

}  // namespace

bool findUserKey(UserList& list, std::string_view key, UserEntry& found) {
  if (key.empty() || list.count == 0) return false;
  int64_t low = 0, high = static_cast<int64_t>(list.count) - 1;
  std::string rec;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    if (!list.read(static_cast<uint32_t>(middle), rec)) return false;
    const int c = compareUserKey(key, rec, list);
    if (c == 0) {
      found = parseUserRecord(exactNeighbour(list, key, static_cast<uint32_t>(middle), rec), list);
      return true;
    }
    if (c < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return false;
}

uint8_t checkUserListAtStartup() {
  if (!config.userListPath.empty()) {
    int fd = openRegularFile(config.userListPath, O_RDONLY);
    if (fd < 0) return kNoUserList;
    ::close(fd);
    return 0;
  }
  if (config.nodelistPath.empty()) return 0;
  std::string guess = joinNoCase(config.nodelistPath, kUserListName);
  config.userListPath = fileExists(guess) ? guess : std::string();
  return 0;
}

bool UserListExists() { return !config.userListPath.empty() && fileExists(config.userListPath); }

bool FindUserByName(std::string& name, NetAddress& address) {
  std::string typed = trimBlanks(name);
  if (!typed.empty() && typed.back() == '*') {
    typed.pop_back();
    typed = trimBlanks(typed);
    if (typed.empty()) return false;
    return SearchUserByName(typed, address) ? (name = typed, true) : false;
  }
  if (typed.empty()) return false;
  if (config.fuGeneric) {
    if (!SearchUserByName(typed, address)) return false;
    name = typed;
    return true;
  }
  UserList list;
  if (!openUserList(list)) return false;
  StatusBox(std::string(kScanning) + config.userListPath);
  // A binary search reads about log2 of the records: nothing to stop with Esc.
  UserEntry e;
  const bool found = findUserKey(list, userSearchKey(typed), e);
  closeUserList(list);
  CloseStatusBox();
  if (!found) return false;
  name = e.name;
  address = e.address;
  return true;
}

bool SearchUserByName(std::string& name, NetAddress& address) {
  std::string typed = trimBlanks(name);
  if (typed.empty()) return false;
  UserList list;
  if (!openUserList(list)) return false;
  const std::string key = userSearchKey(typed);
  StatusBox(std::string(kScanning) + config.userListPath);
  bool found = false;
  std::string rec;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (escapeRequested(i)) break;
    if (!list.read(i, rec)) break;
    if (compareUserKey(key, rec, list) != 0) continue;
    StatusBox(kFoundMatch);
    UserEntry e = parseUserRecord(rec, list);
    uint8_t answer = askDialog({e.name, "On " + formatAddress(e.address)},
                               {kOkButton, "  Search  ", kAbortButton});
    if (answer == 1) {
      name = e.name;
      address = e.address;
      found = true;
      break;
    }
    if (answer != 2) break;
    StatusBox(std::string(kScanning) + config.userListPath);
  }
  closeUserList(list);
  CloseStatusBox();
  return found;
}

bool FindUserByAddress(std::string& name, NetAddress& address) {
  NetAddress wanted = address;
  if (wanted.zone == 0) wanted.zone = mainZone();
  UserList list;
  if (!openUserList(list)) return false;
  StatusBox(std::string(kScanning) + config.userListPath);
  bool found = false;
  std::string rec;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (escapeRequested(i)) break;
    if (!list.read(i, rec)) break;
    UserEntry e = parseUserRecord(rec, list);
    if (e.address.zone == 0) e.address.zone = mainZone();
    if (e.address.zone == wanted.zone && e.address.net == wanted.net &&
        e.address.node == wanted.node) {
      name = e.name;
      address = e.address;
      found = true;
      break;
    }
  }
  closeUserList(list);
  CloseStatusBox();
  return found;
}

}  // namespace kavel
