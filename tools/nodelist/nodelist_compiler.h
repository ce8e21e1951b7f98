// kavel-nodelist: compiles a raw FidoNet nodelist as distributed (NODELIST.nnn, the St. Louis
// format) and, optionally, the pointlist of our boss into the files KAVEL reads: NODELIST.IDX,
// NODELIST.DAT and FIDOUSER.LST. Everything works on bytes in memory, so the parser can be fed
// anything; the program around it only reads and writes files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/header.h"

namespace kavel {

struct NodelistCompileOptions {
  NetAddress boss;          // whose points go into the index (with pointNet); zone, net, node
  int16_t pointNet = 0;     // the private net the boss's points are filed under; 0 = none
  bool pointUsers = false;  // the points' sysops go into the user list too
};

struct NodelistCompileResult {
  std::string index;     // NODELIST.IDX
  std::string data;      // NODELIST.DAT
  std::string userList;  // FIDOUSER.LST
  size_t entries = 0;    // index entries, the placeholder entry 0 included
  size_t listed = 0;     // entries taken from the nodelist (not the placeholder, not points)
  size_t points = 0;     // points of the boss filed under the point net
  size_t users = 0;      // user list records
  // One line per malformed or skipped line: "FILE:LINE: what is wrong" (the line is skipped),
  // and notes that concern the whole run.
  std::vector<std::string> messages;
};

// The raw nodelist (and the pointlist, empty when none) as bytes; the names are only used in
// the messages.
NodelistCompileResult compileNodelist(std::string_view nodelist, std::string_view nodelistName,
                                      std::string_view pointlist, std::string_view pointlistName,
                                      const NodelistCompileOptions& options);

// Called with the finished NODELIST.DAT and NODELIST.IDX bytes while the user list is still
// to be sorted; the bytes stay valid and unchanged in the result.
using NodelistFilesReady = std::function<void(std::string_view data, std::string_view index)>;

// The same, with the raw nodelist read from an open file as it is compiled (a world nodelist
// is megabytes, and memory touched once costs more than the reading). False when the file could
// not be read (filesReady is then not called); out holds what was compiled up to then.
bool compileNodelistFile(int fd, std::string_view nodelistName, std::string_view pointlist,
                         std::string_view pointlistName, const NodelistCompileOptions& options,
                         NodelistCompileResult& out, const NodelistFilesReady& filesReady = {});

// The user list text of a set of (sysop, address) pairs as compileNodelist writes it: names in
// "Last, First" proper case padded to 40, addresses padded to one width, CR LF, sorted by bytes.
std::string buildUserList(std::vector<std::pair<std::string, NetAddress>> users);

// The whole program: arguments without the program name; output and errors go to the texts.
// Gives the exit code: 0 written, 1 a file could not be read or written, or the nodelist holds
// no valid entry (the files already there are then kept), 2 wrong arguments.
int runNodelistCompiler(const std::vector<std::string>& args, std::string& out, std::string& err);

std::string nodelistCompilerUsage();

}  // namespace kavel
