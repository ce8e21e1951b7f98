// The user list (FIDOUSER.LST): fixed-length text records of a name (40 columns, "Last, First"
// or one word) and a FidoNet address, sorted by the name bytes. It turns typed names into
// addresses and addresses into the names of their sysops. The file is opened for each search
// and closed at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/header.h"

namespace kavel {

constexpr std::string_view kUserListName = "FIDOUSER.LST";
constexpr size_t kUserNameField = 40;    // bytes 1..40 of a record
constexpr uint32_t kUserRecordMin = 10;  // the record length L must lie in 10..80
constexpr uint32_t kUserRecordMax = 80;

// One open user list, from a file or from bytes in memory.
struct UserList {
  int fd = -1;                 // -1 for a list in memory
  std::string_view bytes;      // the list in memory
  uint64_t size = 0;
  uint32_t recordLength = 0;   // L: the position of the first LF within the first 80 bytes
  uint32_t lineEnd = 2;        // CR LF; 1 for a list whose lines end in LF alone
  uint32_t count = 0;          // size / L
  uint64_t recordsRead = 0;    // how many records the searches read (they must stay few)
  // Record i (0-based) into rec, L bytes; false when it cannot be read.
  bool read(uint32_t i, std::string& rec);
  // The bytes before the line end: name field and address field (L - lineEnd bytes).
  uint32_t textLength() const { return recordLength - lineEnd; }
};

// The layout of a list from its first bytes (at most 80 are looked at) and its size; false
// when L does not lie between 10 and 80 (the list is not used).
bool userListLayout(std::string_view firstBytes, uint64_t size, UserList& list);
// A list over bytes in memory (tests, fuzzing); false when it is not usable.
bool openUserListBytes(std::string_view bytes, UserList& list);
// The list named by userListPath; false when it is not named, cannot be opened or is unusable.
bool openUserList(UserList& list);
void closeUserList(UserList& list);

// A record read into a name ("First Last", at most 36) and an address.
struct UserEntry {
  std::string name;
  NetAddress address;
};
UserEntry parseUserRecord(std::string_view record, const UserList& list);

// The search key of a typed name: "john q public" gives "Public, John Q", a single word stays
// one word; all in proper case.
std::string userSearchKey(std::string_view name);

// The first K bytes of the record against the key (K = key length, at most L - line end):
// < 0 when the key sorts before them, 0 when equal, > 0 after (byte order).
int compareUserKey(std::string_view key, std::string_view record, const UserList& list);

// Binary search on an open list; true with the entry when a record starts with the key. Of
// several records that start with it, one whose name is exactly the key is taken.
bool findUserKey(UserList& list, std::string_view key, UserEntry& found);

// ---- The searches the composing flows use -----------------------------------------------------

// Start-up step for the user list: a named file must be readable, else 3 ("No Fidouserlist
// file found"); without a name the nodelist directory's FIDOUSER.LST is used when it is there,
// and otherwise the program runs without a user list.
uint8_t checkUserListAtStartup();

// The file named by userListPath exists.
bool UserListExists();

// name in/out, address out. A trailing "*" or FUGENERIC searches one record after the other
// with a question for each match; otherwise a binary search on the proper-case key.
bool FindUserByName(std::string& name, NetAddress& address);
// The sequential search with Ok / Search / Abort for each matching record.
bool SearchUserByName(std::string& name, NetAddress& address);
// name out, address in/out: the first record with the address's zone, net and node.
bool FindUserByAddress(std::string& name, NetAddress& address);

// Records between two polls of the keyboard for Esc in the sequential searches.
constexpr uint32_t kUserListPollEvery = 256;

}  // namespace kavel
