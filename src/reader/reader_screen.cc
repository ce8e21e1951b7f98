#include "reader/reader_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "address/nodelist.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/msg_list.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "translate/charset_kludge.h"
#include "translate/charset_names.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/colors.h"
#include "ui/status_box.h"
#include "ui/screen.h"

namespace kavel {

namespace {

// Fixed labels of the frame.
constexpr std::string_view kAreaLabel = "Area:";
constexpr std::string_view kKindLabel = "Kind:";
constexpr std::string_view kTranslateLabel = "Translate:";
constexpr std::string_view kMsgLabel = " Msg #  : ";
constexpr std::string_view kReplyLabel = " Reply: ";
constexpr std::string_view kWrittenLabel = " Written: ";
constexpr std::string_view kFromLabel = " From   : ";
constexpr std::string_view kToLabel = " To     : ";
constexpr std::string_view kSubjectLabel = " Subject: ";
constexpr std::string_view kFileAttLabel = " FileAtt: ";
constexpr std::string_view kFileReqLabel = " FileReq: ";
constexpr std::string_view kFlagsLabel = "Flags:";
constexpr std::string_view kHighLabel = "High:";
constexpr std::string_view kTotalLabel = "Total:";
constexpr std::string_view kUnreadLabel = "Unread:";
constexpr std::string_view kMarkLabel = "Mark:";
constexpr std::string_view kNodeLabel = "Node:";
constexpr std::string_view kPointNetLabel = "PointNet:";
constexpr std::string_view kHelpHint = "F1-Help";
constexpr std::string_view kMarkedText = "*MARKED*";
constexpr std::string_view kNoMessagesText = " No Messages in area !! ";

constexpr uint8_t kVerticalLine = 0xB3;
constexpr uint8_t kWrapArrow = 0x19;
constexpr int kFirstTextRow = 7;
constexpr int kEmptyAreaRow = 10;
constexpr size_t kSubjectShown = 49;
constexpr size_t kNodeTextMax = 31;
constexpr size_t kBottomTextMax = 59;
constexpr size_t kBottomTextWithPointNet = 44;
constexpr std::string_view kBlankRow =
    "                                                                                ";
static_assert(kBlankRow.size() == kScreenColumns);

int slot(int n) { return colorSlot(n); }

// Writes text into cleared columns without touching the colours set up by the frame.
void writeField(int column, int row, size_t width, std::string_view text) {
  WriteChars(column, row, std::string(width, ' '));
  WriteChars(column, row, text.substr(0, width));
}

void writeBarLabel(int column, int row, std::string_view text) {
  WriteText(column, row, slot(kSlotBarLabel), slot(kSlotBarBack), text);
}

void writePanelLabel(int column, int row, std::string_view text) {
  WriteText(column, row, slot(kSlotPanelLabel), slot(kSlotPanelLabelBack), text);
}

std::string kindDisplayName(uint8_t kind) { return capitalizeWords(areaKindName(kind)); }

// The stored date field is padded with NULs; they are not part of what the panel shows.
std::string_view upToNul(std::string_view s) {
  size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

void drawTranslationName(const TextDecoding& decoding = {}) {
  writeField(70, 1, 10, decoding.decoded && decoding.set.isUtf8()
                            ? std::string(kUtf8Name)
                            : capitalizeWords(trimBlanks(translateState.currentTranslation.name)));
}

// The node text of a netmail header row: address, two blanks, what the nodelist says of it.
std::string headerNodeText(const NetAddress& a) {
  return formatAddressShort(a) + "  " + nodeText(a, true);
}

}  // namespace

int bodyRows() { return ScreenRows() - 7; }

size_t WriteMessageText(int column, int row, int fg, int bg, size_t columns, std::string_view text,
                        const TextDecoding& decoding) {
  if (!decoding.decoded) {
    const std::string shown = cutTo(toScreen(text), columns);
    WriteText(column, row, fg, bg, shown);
    return shown.size();
  }
  if (column >= 1 && columns >= 2 && columns <= static_cast<size_t>(kScreenColumns - column + 1)) {
    // The text fits the row: laid out straight from its bytes into the columns, which is what
    // the cut below gives (only a line of one column differs, showing a wide character as
    // U+FFFD where the cut leaves it out).
    return static_cast<size_t>(writeDecoded(column, row, fg, bg, text, decoding.set, columns) - column);
  }
  static std::u32string decoded;  // kept between lines: no allocation per line
  decoded.clear();
  decodeText(text, decoding.set, decoded);
  std::u32string_view shown(decoded);
  shown = shown.substr(0, cutToColumns(shown, columns));
  writeUnicode(column, row, fg, bg, shown);
  return columnsOf(shown);
}

namespace {

// Text that is not UTF-8 shows in the set the translation in force is named after; with no
// translation loaded, in the set its charset line names (when it has one KAVEL knows). Text
// that names no set (namesNone) in an area whose CHARSET file says UTF-8 is UTF-8.
TextDecoding decodingInForce(const std::optional<Charset>& named, bool namesNone) {
  if (namesNone && translateState.areaUtf8) return {true, Charset::utf8(), false};
  const std::string inForce = trimBlanks(translateState.currentTranslation.name);
  if (std::optional<Charset> cs = charsetByName(inForce)) return {true, *cs, false};
  if (inForce == kNoTranslationName && named) return {true, *named, false};
  return {};
}

}  // namespace

TextDecoding headerDecoding(const MsgHeader& h) {
  return namesDecoding({h.fromName, h.toName, h.subject});
}

TextDecoding namesDecoding(std::initializer_list<std::string_view> names) {
  bool valid = true, multiByte = false;
  for (std::string_view field : names) {
    const Utf8Scan scan = scanUtf8(field);
    valid = valid && scan.valid;
    multiByte = multiByte || scan.multibyte;
  }
  if (valid && multiByte) return {true, Charset::utf8(), true};
  return decodingInForce(std::nullopt, true);
}

namespace {

// What the decoding of a text looks at, line by line: its first charset line, and (for a text
// without one) whether every line is well-formed UTF-8 and some character takes more than a byte.
// READCHARSET FORCE switches to the loaded translation a charset line names before the message
// is shown: a message not shown yet (a search) is looked at in that translation's set.
bool switchesTo(std::string_view line) {
  if (!config.readCharset || !config.readCharsetForce) return false;
  const uint8_t t = charsetKludgeTranslation(line);
  return t != kTranslationNotFound && t < translateState.translations.size();
}

struct DecodingLook {
  bool beforeShowing = false;  // a stored body: the switch its charset line makes is to come
  bool charsetLine = false, switched = false;
  std::optional<Charset> named;
  bool valid = true, multiByte = false;

  void line(std::string_view line) {
    if (!charsetLine && isCharsetKludge(line)) {
      charsetLine = true;
      named = charsetKludgeSet(line);
      switched = beforeShowing && named && switchesTo(line);
    }
    // Lines are wrapped between characters, so each line is whole UTF-8 when the body is. Only
    // a body without a charset line needs the look.
    if (!valid || charsetLine) return;
    const Utf8Scan scan = scanUtf8(line);
    valid = scan.valid;
    multiByte = multiByte || scan.multibyte;
  }
  TextDecoding result() const {
    if (named && (named->isUtf8() || switched)) return {true, *named, false};
    if (!charsetLine && valid && multiByte) return {true, Charset::utf8(), true};
    return decodingInForce(named, !charsetLine);
  }
};

}  // namespace

TextDecoding messageDecoding(const MsgLines& t) {
  DecodingLook look;
  const int last = lastLine(t);
  for (int i = 1; i <= last; ++i) look.line(t.lines[static_cast<size_t>(i)]);
  return look.result();
}

TextDecoding bodyDecoding(std::string_view body) {
  body = body.substr(0, body.find('\0'));
  DecodingLook look;
  look.beforeShowing = true;
  BodyParser parser(body.find('\r') == std::string_view::npos,
                    [&](std::string_view line, bool) { look.line(line); });
  parser.feed(body);
  parser.finish();
  return look.result();
}

void DrawFrame() {
  const int r = ScreenRows();
  FillRect(1, 1, kScreenColumns, r, slot(kSlotMessageText), slot(kSlotMessageBack), ' ');
  SetAttributes(1, 1, kScreenColumns, 1, slot(kSlotBarValue), slot(kSlotBarBack));
  SetAttributes(1, 6, kScreenColumns, 6, slot(kSlotBarValue), slot(kSlotBarBack));
  SetAttributes(1, r, kScreenColumns, r, slot(kSlotBarValue), slot(kSlotBarBack));
  SetAttributes(1, 2, kScreenColumns, 5, slot(kSlotPanelText), slot(kSlotPanelBack));

  writeBarLabel(2, 1, kAreaLabel);
  writeBarLabel(43, 1, kKindLabel);
  writeBarLabel(59, 1, kTranslateLabel);
  writePanelLabel(1, 2, kMsgLabel);
  writePanelLabel(17, 2, kReplyLabel);
  writePanelLabel(50, 2, kWrittenLabel);
  writePanelLabel(1, 3, kFromLabel);
  writePanelLabel(1, 4, kToLabel);
  writePanelLabel(1, 5, kSubjectLabel);
  writePanelLabel(61, 5, kFlagsLabel);
  writeBarLabel(32, 6, kHighLabel);
  writeBarLabel(44, 6, kTotalLabel);
  writeBarLabel(57, 6, kUnreadLabel);
  writeBarLabel(70, 6, kMarkLabel);
  writeBarLabel(2, r, kNodeLabel);
  WriteText(71, r, slot(kSlotBarLabel), slot(kSlotBarBack), std::string(1, static_cast<char>(kVerticalLine)));
  WriteText(73, r, slot(kSlotBarValue), slot(kSlotBarBack), kHelpHint);
  DrawBottomBar();
}

void DrawBottomBar() {
  const int r = ScreenRows();
  drawTranslationName();
  const bool pointNet = config.pointNetAddress.net > 0;
  std::string text = formatAddress(config.mainAddress) + " " + config.systemName;
  text = cutTo(text, pointNet ? kBottomTextWithPointNet : kBottomTextMax);
  WriteText(8, r, slot(kSlotBarValue), slot(kSlotBarBack), std::string(63, ' '));  // columns 8..70
  WriteChars(8, r, text);
  if (pointNet) {
    writeBarLabel(54, r, kPointNetLabel);
    WriteText(64, r, slot(kSlotBarValue), slot(kSlotBarBack), numberToText(config.pointNetAddress.net));
  }
}

void DrawAreaLine(ReaderState& s) {
  const AreaRecord* a = areaAt(s.currentArea);
  if (a == nullptr) {
    writeField(8, 1, 35, "");
    writeField(49, 1, 6, "");
    return;
  }
  writeField(8, 1, 35, numberToText(a->number) + " " + a->name);
  writeField(49, 1, 6, kindDisplayName(a->kind));
}

void DrawCounters(ReaderState& s) {
  DrawCounters(s, s.currentMsg != 0 ? messageDecoding(s.shown.text) : TextDecoding{});
}

void DrawCounters(ReaderState& s, const TextDecoding& decoding) {
  CloseStatusBox();
  DrawAreaLine(s);
  WriteText(32, 6, slot(kSlotBarValue), slot(kSlotBarBack), std::string(49, ' '));
  const AreaRecord* a = areaAt(s.currentArea);
  const AreaRecord empty{};
  const AreaRecord& area = a ? *a : empty;
  struct Counter {
    int labelColumn;
    std::string_view label;
    int valueColumn;
    uint16_t value;
  };
  const Counter counters[] = {{32, kHighLabel, 38, area.highest},
                              {44, kTotalLabel, 51, area.total},
                              {57, kUnreadLabel, 65, area.unread},
                              {70, kMarkLabel, 76, area.marked}};
  for (const Counter& c : counters) {
    writeBarLabel(c.labelColumn, 6, c.label);
    WriteText(c.valueColumn, 6, slot(kSlotBarValue), slot(kSlotBarBack), numberToText(c.value));
  }
  drawTranslationName(decoding);
}

void DrawHeader(const MsgHeader& header, AreaPos area, uint16_t number,
                const TextDecoding& decoding) {
  CloseStatusBox();
  writeField(11, 2, 5, "");
  writeField(25, 2, 12, "");
  writeField(41, 2, 8, "");
  writeField(60, 2, 20, "");
  writeField(11, 3, 70, "");
  writeField(11, 4, 70, "");
  writeField(11, 5, 50, "");
  writeField(67, 5, 14, "");
  if (number == 0) {
    // A blank panel must not keep the file-attach label of the message shown before.
    writePanelLabel(1, 5, kSubjectLabel);
    return;
  }
  const AreaRecord* a = areaAt(area);
  const bool netmail = a != nullptr && a->kind == kAreaNetmail;

  WriteChars(11, 2, cutTo(numberToText(number), 5));
  WriteChars(25, 2, cutTo(replyLinksText(header.replyTo, header.nextReply), 12));
  WriteChars(60, 2, cutTo(upToNul(header.dateText), 20));
  const int fg = slot(kSlotPanelText), bg = slot(kSlotPanelBack);
  WriteMessageText(11, 3, fg, bg, 70, header.fromName, decoding);
  WriteMessageText(11, 4, fg, bg, 70, header.toName, decoding);
  if (netmail) {
    WriteChars(48, 3, cutTo(toScreen(headerNodeText(header.origAddr)), kNodeTextMax));
    WriteChars(48, 4, cutTo(toScreen(headerNodeText(header.destAddr)), kNodeTextMax));
  }
  std::string_view subjectLabel = kSubjectLabel;
  if (header.attributes & kAttrFileAttached) {
    subjectLabel = kFileAttLabel;
  } else if (header.attributes & kAttrFileRequest) {
    subjectLabel = kFileReqLabel;
  }
  writePanelLabel(1, 5, subjectLabel);
  WriteMessageText(11, 5, fg, bg, kSubjectShown, header.subject, decoding);
  WriteChars(68, 5, attributesShort(header.attributes));
  DrawMarkedIndicator(number);
}

void DrawMarkedIndicator(uint16_t number) {
  WriteChars(41, 2, std::string(8, ' '));
  if (number == 0) return;
  int index = msgListIndexOf(number);
  if (index > 0 && msgList.entries[static_cast<size_t>(index)].markedFlag) {
    WriteChars(41, 2, kMarkedText);
  }
}

void DrawTextLine(const MsgLines& t, int line, int row, int blockFirst, int blockLast,
                  bool kludgeColour, const TextDecoding& decoding) {
  if (line < 1 || line > kMaxLines) return;
  const std::string& text = t.lines[static_cast<size_t>(line)];
  int fg = slot(kSlotMessageText), bg = slot(kSlotMessageBack);
  if (blockFirst <= line && line <= blockLast) {
    fg = slot(kSlotBlockText);
    bg = slot(kSlotBlockBack);
  } else if (!text.empty() && text[0] == kKludgeChar && kludgeColour) {
    fg = slot(kSlotKludgeText);
    bg = slot(kSlotKludgeBack);
  } else if (text.substr(0, 5).find('>') != std::string::npos) {
    fg = slot(kSlotQuoteText);
  }
  if (decoding.decoded) {
    // The text, then blanks to the end of the row (from column 80 when a wide character did
    // not fit there).
    const int after = writeDecoded(1, row, fg, bg, text, decoding.set);
    if (after <= kScreenColumns) {
      WriteText(after, row, fg, bg, std::string_view(kBlankRow).substr(0, static_cast<size_t>(kScreenColumns - after + 1)));
    }
  } else {
    WriteText(1, row, fg, bg, padRight(toScreen(text), kScreenColumns));
  }
  if (t.lineFlags[static_cast<size_t>(line)] == kSoftBreak) {
    WriteText(kScreenColumns, row, fg, bg, std::string(1, static_cast<char>(kWrapArrow)));
  }
}

void DrawBody(ReaderState& s, int16_t& topLine) { DrawBody(s, s.shown.text, topLine); }

void DrawBody(ReaderState& s, const MsgLines& t, int16_t& topLine) {
  DrawBody(s, t, topLine, messageDecoding(t));
}

void DrawBody(ReaderState& s, const MsgLines& t, int16_t& topLine, const TextDecoding& decoding) {
  CloseStatusBox();
  const int v = bodyRows();
  const int lastTextRow = ScreenRows() - 1;
  if (topLine < 1) topLine = 1;
  // The last row can show line 300: a body that fits in the buffer is held whole.
  if (topLine > kMaxLines + 1 - v) topLine = static_cast<int16_t>(kMaxLines + 1 - v);
  if (s.currentMsg == 0) {
    FillRect(1, kFirstTextRow, kScreenColumns, lastTextRow, slot(kSlotMessageText), slot(kSlotMessageBack), ' ');
    WriteCentred(kEmptyAreaRow, slot(kSlotMessageText), slot(kSlotMessageBack), kNoMessagesText);
    return;
  }
  int row = kFirstTextRow;
  for (int line = topLine; line <= kMaxLines && row <= lastTextRow; ++line) {
    if (!s.showKludges && isHiddenLine(t, line)) continue;
    DrawTextLine(t, line, row, 0, 0, s.showKludges, decoding);
    ++row;
  }
  // Rows left over when hidden lines ran the walk into line 300 would keep an older text.
  if (row <= lastTextRow) {
    FillRect(1, row, kScreenColumns, lastTextRow, slot(kSlotMessageText), slot(kSlotMessageBack), ' ');
  }
}

void redrawReaderScreen(ReaderState& s) {
  const TextDecoding decoding = messageDecoding(s.shown.text);
  DrawFrame();
  DrawCounters(s, s.currentMsg != 0 ? decoding : TextDecoding{});
  DrawHeader(s.shown.header, s.currentArea, s.currentMsg, decoding);
  DrawBody(s, s.shown.text, s.topLine, decoding);
}

bool isHiddenLine(const MsgLines& t, int line) {
  if (line < 1 || line > kMaxLines) return false;
  const std::string& text = t.lines[static_cast<size_t>(line)];
  return !text.empty() && text[0] == kKludgeChar;
}

void skipHiddenDown(ReaderState& s, int16_t& topLine) {
  if (s.showKludges) return;
  int line = topLine;
  while (line <= kMaxLines && isHiddenLine(s.shown.text, line)) ++line;
  if (line <= kMaxLines) topLine = static_cast<int16_t>(line);
}

void skipHiddenUp(ReaderState& s, int16_t& topLine) {
  if (s.showKludges) return;
  int line = topLine;
  while (line >= 1 && isHiddenLine(s.shown.text, line)) --line;
  if (line >= 1) {
    topLine = static_cast<int16_t>(line);
    return;
  }
  line = topLine;
  while (line < kMaxLines && isHiddenLine(s.shown.text, line)) ++line;
  topLine = static_cast<int16_t>(line);
}

void toggleRowCount(ReaderState& s) {
  if (!HasEgaVga()) return;
  if (ScreenRows() == kNormalRows) {
    SetEgaLines();
  } else {
    SetNormalLines();
  }
  HideCursor();
  redrawReaderScreen(s);
}

void toggleKludges(ReaderState& s) {
  s.showKludges = !s.showKludges;
  config.showKludges = s.showKludges;
  s.topLine = 1;
  skipHiddenDown(s, s.topLine);
  DrawBody(s, s.topLine);
}

}  // namespace kavel
