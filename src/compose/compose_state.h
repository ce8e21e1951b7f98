// The vocabulary every composing flow shares: the kinds of composing, the options handed to the
// header entry, and the lists of carbon copies and cross-posts that the text of a message asks
// for. One record holds them while a message is composed (the message itself is the draft
// each flow owns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"
#include "msgbase/activity_log.h"

namespace kavel {

// What the read loop asks for. The save of each is logged with the kind + 3.
enum ComposeKind : uint8_t {
  kComposeForward = 2,
  kComposeReSend = 3,
  kComposeCopy = 4,
  kComposeReply = 5,
  kComposeCrossReply = 6,
};
LogAction logActionFor(ComposeKind kind);

// What the header entry may do with the compose header.
struct EntryOptions {
  bool editTo = false;       // the To name may be typed
  bool lookup = false;       // names and addresses are looked up (user list, nodelist)
  bool editSubject = false;  // the subject may be typed
  bool editStatus = false;   // the status flags (and in netmail the attached file) may be edited
  // The subject came with a received message: a file name in it names a file of the sender's
  // system, so an attach needs a name typed anew or a file picked.
  bool foreignSubject = false;
};

// One further recipient of a netmail or local message, from a "CC:" line.
struct CarbonCopy {
  std::string name;  // at most kNameMax
  NetAddress address;
};
constexpr size_t kCarbonCopyMax = 100;
// Taken out in the order added.
struct CarbonCopyList {
  std::vector<CarbonCopy> entries;
  size_t next = 0;  // the next entry to take
};
// False (nothing added) when 100 are held or memory is short.
bool addCarbonCopy(CarbonCopyList& list, const CarbonCopy& cc);
bool takeCarbonCopy(CarbonCopyList& list, CarbonCopy& out);
inline bool carbonCopiesEmpty(const CarbonCopyList& list) {
  return list.next >= list.entries.size();
}

// The further echo areas of an echomail message, from "CP:" lines; taken out last-added first.
constexpr size_t kCrossPostMax = 20;
struct CrossPostList {
  std::vector<AreaPos> areas;
};
// False when 20 are held (the further ones are ignored).
bool addCrossPost(CrossPostList& list, AreaPos area);
bool takeCrossPost(CrossPostList& list, AreaPos& out);
bool crossPostHolds(const CrossPostList& list, AreaPos area);

// The state of the message being composed, besides the compose header.
struct ComposeState {
  EntryOptions options;
  bool sameArea = false;  // the message goes into the area being read
  CarbonCopyList carbonCopies;
  CrossPostList crossPosts;
};
extern ComposeState composeState;

// The names and subject being entered (a message composed, Change Message's fields) are UTF-8:
// shown decoded and cut by characters, typed without the typing table. False: bytes of the
// translation in force, through its tables.
extern bool headerFieldsUtf8;
// headerFieldsUtf8 set for the time of one flow.
class HeaderFieldsUtf8 {
 public:
  explicit HeaderFieldsUtf8(bool on) : was_(headerFieldsUtf8) { headerFieldsUtf8 = on; }
  ~HeaderFieldsUtf8() { headerFieldsUtf8 = was_; }
  HeaderFieldsUtf8(const HeaderFieldsUtf8&) = delete;
  HeaderFieldsUtf8& operator=(const HeaderFieldsUtf8&) = delete;

 private:
  bool was_;
};

void resetComposeState();

}  // namespace kavel
