#include "output/store.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/activity_log.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "output/output_target.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "reader/translation_commands.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kStoreStatus = "Store Message";
constexpr std::string_view kStoreTitle = "- Store Message -";
constexpr std::string_view kMarkedOrCurrent = "Marked messages or current?";
constexpr std::string_view kStoringText = "Storing message # ";
constexpr std::string_view kOriginalArea = " * Original Area : (";

// Message `number` of `area` (header h, the body from the message base) into the store area.
int storeMessage(AreaPos area, uint16_t number, const MsgHeader& h) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || !config.storeArea) return kDosPathNotFound;
  std::string content(kOriginalArea);
  content += areaKindName(a->kind);
  content += ") ";
  content += a->echoTag.empty() ? a->name : a->echoTag;
  content += "\r\n";
  // The body comes from the file, never from the screen: that may be cut at 297 lines, or show
  // an error text in place of a message whose file went away or is damaged.
  std::string body;
  if (int rc = messageBase(area).readBody(area, number, body); rc != 0) return rc;
  content += body;
  // A body without its closing NUL gets one, so the copy is a well-formed message.
  if (content.back() != '\0') content += '\0';
  return messageBase(config.storeArea)
      .saveNewBytes(h, content, config.storeArea, kLogStoring, false, kStoringText, nullptr, area);
}

// Every message of the list whose mark is `marked`, each read and stored; the first failure
// ends it. Gives 0 or that failure's code; the messages that could not be read go to unread.
int storeBatch(ReaderState& s, bool marked, std::vector<uint16_t>& unread) {
  const AreaPos area = s.currentArea;
  int rc = 0;
  Message m;  // each message in turn: what the reader shows stays
  {
    TranslationBatch batch;
    for (size_t i = 1; i < msgList.entries.size() && rc == 0; ++i) {
      if (msgList.entries[i].markedFlag != marked) continue;
      const uint16_t n = msgList.entries[i].number;
      if (messageBase(area).read(area, n, m) != ReadResult::ok) {
        unread.push_back(n);
        continue;
      }
      checkMessageTranslation(m.charset);
      rc = storeMessage(area, n, m.header);
    }
  }
  requestFreshLoad(s);  // as after every batch: the current message is read again
  return rc;
}

}  // namespace

int storeCurrentMessage(ReaderState& s) {
  return storeMessage(s.currentArea, s.currentMsg, s.shown.header);
}

void storeCommand(ReaderState& s) {
  const AreaPos store = config.storeArea;
  const AreaPos area = s.currentArea;
  const AreaRecord* a = areaAt(area);
  if (!store || areaAt(store) == nullptr || a == nullptr || s.currentMsg == 0 ||
      area == store) {
    return;
  }
  StatusText(kStoreStatus);
  int rc = 0;
  std::vector<uint16_t> unread;
  if (a->marked == 0) {
    rc = storeCurrentMessage(s);
  } else {
    switch (askDialog({kStoreTitle, kMarkedOrCurrent},
                      {kCurrentButton, kMarkedButton, kUnMarkedButton, kAbortButton})) {
      case 1: rc = storeCurrentMessage(s); break;
      case 2: rc = storeBatch(s, true, unread); break;
      case 3: rc = storeBatch(s, false, unread); break;
      default: return;
    }
  }
  // The status box stays: it tells the number the message was stored under.
  showDosError(rc);
  reportUnread(kStoreTitle, unread);
}

}  // namespace kavel
