#include "compose/change_message.h"

#include <array>
#include <optional>
#include <string_view>

#include "address/nodelist.h"
#include "compose/compose_state.h"
#include "compose/header_fields.h"
#include "compose/save_series.h"
#include "compose/status_flags.h"
#include "compose/text_set.h"
#include "core/area_table.h"
#include "core/header.h"
#include "editor/editor.h"
#include "editor/recovery.h"
#include "msgbase/message_base.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "reader/translation_commands.h"
#include "translate/charset_kludge.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/pick_menu.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kStatus = "Change Message";
constexpr std::string_view kTooLong = "Message too long to change";
constexpr std::string_view kSentSet = "The \"Sent\" flag is set!";
constexpr std::string_view kResetQuestion = "Do you wanna reset it?";
constexpr std::string_view kResetButton = "  Reset   ";
constexpr std::string_view kLeaveButton = " Leave It ";

struct MenuRow {
  std::string_view label;
  KeyCode key;
};
constexpr std::array<MenuRow, 9> kMenu = {{
    {"Message Body F1", kF1},
    {"From Name    F2", kF2},
    {"From Node    F3", kF3},
    {"To Name      F4", kF4},
    {"To Node      F5", kF5},
    {"Subject      F6", kF6},
    {"Status       F7", kF7},
    {"    OK/Save    ", kEnter},
    {"     Abort     ", kEsc},
}};
constexpr int kSaveRow = 8, kAbortRow = 9;
constexpr int kMenuLeft = 60, kMenuTop = 6, kMenuRight = 80, kMenuBottom = 16;
constexpr int kMenuColumn = 62;

constexpr std::array<std::string_view, 3> kAddressKludgeNames = {"INTL", "FMPT", "TOPT"};

bool isAddressKludge(const std::string& line) {
  if (line.size() < 5 || line[0] != kKludgeChar) return false;
  const std::string_view name = std::string_view(line).substr(1, 4);
  for (std::string_view k : kAddressKludgeNames)
    if (name == k) return true;
  return false;
}

// Lines go in at the top; the caller has made sure the text has room for them.
void insertAtTop(MsgLines& t, const std::vector<std::string>& lines) {
  const int n = static_cast<int>(lines.size());
  if (n == 0) return;
  for (int i = kMaxLines; i > n; --i) {
    t.lines[static_cast<size_t>(i)] = std::move(t.lines[static_cast<size_t>(i - n)]);
    t.lineFlags[static_cast<size_t>(i)] = t.lineFlags[static_cast<size_t>(i - n)];
  }
  for (int i = 1; i <= n; ++i) {
    t.lines[static_cast<size_t>(i)] = lines[static_cast<size_t>(i - 1)];
    t.lineFlags[static_cast<size_t>(i)] = kHardBreak;
  }
}

void showTooLong() { askDialog({kTooLong}, {kOkButton}); }

// A body that goes on past line 300 is held as its first 297 lines. Only a rest of line ends and
// NULs is nothing lost (a rewrite drops empty lines at the end anyway); a rest that cannot be
// read counts as text.
bool bodyHeldWhole(const BodyReadStop& stop) {
  if (!stop.cut) return true;
  std::string rest;
  if (readMessageRest(stop, rest) != 0) return false;
  return rest.find_first_not_of(std::string_view("\0\r\n", 3)) == std::string::npos;
}

// The message read afresh into m. What the reader shows may be the text Alt-F1 decrypted, or
// an error text standing in for a damaged file, and a rewrite must never put either into the
// file: only a read of the whole file is changed.
bool readWhole(Message& m, AreaPos area, uint16_t number) {
  const ReadResult result = messageBase(area).read(area, number, m);
  if (result == ReadResult::ok) checkMessageTranslation(m.charset);
  CloseStatusBox();
  if (result != ReadResult::ok) {
    const int rc = messageBase(area).readProblem(area, number);
    showDosError(rc != 0 ? rc : kDosFileNotFound);
    return false;
  }
  if (m.stop.readError != 0) {
    showDosError(m.stop.readError);
    return false;
  }
  // The text holds part of it: rewriting it would cut the rest away.
  if (!bodyHeldWhole(m.stop)) {
    showTooLong();
    return false;
  }
  return true;
}

enum class SaveOutcome { saved, failed, backToMenu, backToEditor };

// The charset lines of a text whose set changed from `was` to `now` (the user chose UTF-8 for
// a character the set cannot hold): each names the new set, and a text that named none gets a
// CHRS line at the top, so that nothing reads the text in its old set.
void renameCharsetLines(MsgLines& t, const TextSet& was, const TextSet& now, bool asciiOnly) {
  if (was == now || now.bytes || asciiOnly) return;
  bool named = false;
  for (int i = 1; i <= kMaxLines; ++i) {
    std::string& line = t.lines[static_cast<size_t>(i)];
    if (!isCharsetKludge(line)) continue;
    const std::string_view name = charsetKludgeName(line);
    if (name.empty()) continue;
    const size_t at = static_cast<size_t>(name.data() - line.data());
    line.replace(at, name.size(), charsetName(now.set));
    if (line.starts_with("\x01" "CHRS")) {
      const size_t level = line.find_last_of(' ');
      if (level != std::string::npos && level > at) line.replace(level + 1, std::string::npos, now.set.isUtf8() ? "4" : "2");
    }
    named = true;
  }
  if (!named && lastLine(t) < kMaxLines) insertAtTop(t, {chrsLine(now.set)});
}

// OK/Save: the text and header checked against the message's set and encoded into it (or
// into UTF-8), the address lines made again, the Sent question, the routing and the local and
// in-transit bits, then the file replaced whole. `m` stays as edited (UTF-8) until the file is
// replaced: the recovery file holds what was typed. *at: the character to edit. A line the set
// could not decode whole (in `kept`) that was not changed is written back as it was stored.
SaveOutcome saveChanged(Message& edited, AreaPos area, uint16_t number, AreaRecord& a,
                        TextSet& ts, const KeptLines& kept, Unencodable& at) {
  Message m = edited;
  const TextSet was = ts;
  TextSet chosen = ts;
  if (!encodeDraft(m, chosen, area, &at, &kept)) return SaveOutcome::backToEditor;
  renameCharsetLines(m.text, was, chosen, isAsciiOnly(m));
  MsgHeader& h = m.header;
  if (a.kind == kAreaNetmail) {
    const std::vector<std::string> kludges = addressKludgeLines(h);
    // Lines the editor added may leave no room for them: nothing may fall off the end.
    if (lastLine(m.text) + static_cast<int>(kludges.size()) > kMaxLines) {
      showTooLong();
      return SaveOutcome::backToMenu;
    }
    insertAtTop(m.text, kludges);
    if ((h.attributes & kAttrSent) != 0 &&
        askDialog({kSentSet, kResetQuestion}, {kResetButton, kLeaveButton}) == 1) {
      h.attributes &= static_cast<uint16_t>(~kAttrSent);
    }
  }
  prepareRoute(h);
  h.attributes |= kAttrLocal;
  if (isFromUs(h) || isToUs(h)) {
    h.attributes &= static_cast<uint16_t>(~kAttrInTransit);
  } else {
    h.attributes |= kAttrInTransit;
  }
  // A mailer may have sent and removed the message while it was being edited: it is not
  // brought back.
  if (int rc = messageBase(area).readProblem(area, number); rc != 0) {
    showDosError(rc);
    return SaveOutcome::failed;
  }
  if (int rc = messageBase(area).rewrite(area, number, h, m.text); rc != 0) {
    showDosError(rc);
    return SaveOutcome::failed;
  }
  a.written = true;  // only once the new file is in place
  ts = chosen;
  edited = std::move(m);
  return SaveOutcome::saved;
}

}  // namespace

std::vector<std::string> addressKludgeLines(const MsgHeader& h) {
  std::vector<std::string> lines;
  if (h.destAddr.point > 0) lines.push_back("\x01" "TOPT " + numberToText(h.destAddr.point));
  if (h.origAddr.point > 0) lines.push_back("\x01" "FMPT " + numberToText(h.origAddr.point));
  if (std::string intl = intlKludgeLine(h); !intl.empty()) lines.push_back(std::move(intl));
  return lines;
}

void removeAddressKludges(MsgLines& t) {
  int kept = 0;
  bool continuation = false;  // the line before was a removed line that reading wrapped
  for (int i = 1; i <= kMaxLines; ++i) {
    const size_t k = static_cast<size_t>(i);
    const bool drop = continuation || isAddressKludge(t.lines[k]);
    continuation = drop && t.lineFlags[k] == kSoftBreak;
    if (drop) continue;
    ++kept;
    if (kept != i) {
      t.lines[static_cast<size_t>(kept)] = std::move(t.lines[k]);
      t.lineFlags[static_cast<size_t>(kept)] = t.lineFlags[k];
    }
  }
  for (int i = kept + 1; i <= kMaxLines; ++i) {
    t.lines[static_cast<size_t>(i)].clear();
    t.lineFlags[static_cast<size_t>(i)] = kHardBreak;
  }
}

KeyCode ChangeMessageMenu(int& row) {
  std::vector<PickItem> items;
  for (const MenuRow& r : kMenu) items.push_back(PickItem{std::string(r.label), false, r.key, 0});
  PickMenuLayout layout;
  layout.left = kMenuLeft;
  layout.top = kMenuTop;
  layout.right = kMenuRight;
  layout.bottom = kMenuBottom;
  layout.title = " Change Message ";
  layout.titleColumn = kMenuColumn;
  layout.itemColumn = kMenuColumn;
  layout.wrap = true;
  layout.ownKeys = true;  // F1..F7 choose their row at once
  layout.drawItem = [](int item, int screenRow, bool current) {
    const int fg = colorSlot(current ? kSlotSelectedText : kSlotHeading);
    const int bg = colorSlot(current ? kSlotSelectedBack : kSlotWindowBack);
    WriteText(kMenuColumn, screenRow, fg, bg,
              " " + std::string(kMenu[static_cast<size_t>(item - 1)].label) + " ");
  };
  const int chosen = PickMenu(layout, items, row);
  if (chosen == 0) return kEsc;
  row = kSaveRow;
  return kMenu[static_cast<size_t>(chosen - 1)].key;
}

bool ChangeMessage(ReaderState& s, AreaPos area, uint16_t number) {
  AreaRecord* a = areaAt(area);
  // An area that holds no message reads as "read" without reading anything.
  if (a == nullptr || number == 0 || a->total == 0) return false;
  Message m;  // the message changed: what the reader shows stays until it reads the file again
  if (!readWhole(m, area, number)) return false;
  StatusText(kStatus);

  MsgHeader& h = m.header;
  // The stored route is made again from the destination on saving, unless a route is given.
  h.routeFrom = NetAddress{};
  h.routeTo = NetAddress{};
  if (h.destAddr.zone == 0) fillZone(h.destAddr);
  if (h.origAddr.zone == 0) fillZone(h.origAddr);
  // Made again from the addresses on saving, so an address changed here is never contradicted.
  removeAddressKludges(m.text);
  // Edited in its own set: decoded into UTF-8 here, encoded into it again by the save.
  TextSet ts = messageSet(m.text);
  const KeptLines kept = lossyLines(m, ts);
  decodeText(m.text, ts);
  decodeHeader(h, ts);
  const TextDecoding shown = editorDecoding();
  HeaderFieldsUtf8 fields(true);

  // Once edited, the text stays recoverable through the menu until it is saved or given up.
  std::optional<HeldText> held;
  int row = kAbortRow;
  Unencodable at;
  auto editBody = [&] {
    setRecoveryTarget(area, m);  // what a hang-up while editing names
    EditText(m, true);
    if (!held) held.emplace();
    int16_t top = 1;
    DrawBody(s, m.text, top, shown);
  };
  for (;;) {
    DrawHeader(h, area, number, shown);
    switch (ChangeMessageMenu(row)) {
      case kF1: editBody(); break;
      case kF2: EditName(h, HeaderSide::sender, a->kind); break;
      case kF3: EditNode(h, HeaderSide::sender); break;
      case kF4: EditName(h, HeaderSide::addressee, a->kind); break;
      case kF5: EditNode(h, HeaderSide::addressee); break;
      case kF6: EditSubject(h); break;
      case kF7: EditStatusFlags(h.attributes, a->kind); break;  // Esc keeps the bits
      case kEnter:
        switch (saveChanged(m, area, number, *a, ts, kept, at)) {
          case SaveOutcome::saved: return true;
          case SaveOutcome::failed:
            // An edited text is not lost with the file that refused it.
            if (held) keepUnsavedText(a->path);
            return false;
          case SaveOutcome::backToMenu: break;
          case SaveOutcome::backToEditor:
            // A character in the header is changed through the menu; one in the text in the
            // editor, the cursor on it.
            if (at.line > 0) {
              startEditorAt(at.line, static_cast<int>(at.column));
              editBody();
            }
            break;
        }
        break;
      default: return false;  // Abort or Esc
    }
  }
}

void changeMessageCommand(ReaderState& s) {
  if (s.currentMsg == 0 || areaAt(s.currentArea) == nullptr) return;
  ChangeMessage(s, s.currentArea, s.currentMsg);
  // The header and the text were read again and perhaps changed: the file is what counts.
  requestFreshLoad(s);
}

}  // namespace kavel
