#include "output/message_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "address/nodelist.h"
#include "core/area_table.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/charsets.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"

namespace kavel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kFormFeed = '\x0C';
constexpr size_t kNameField = 31;      // names padded or cut to this
constexpr size_t kNodeField = 31;      // "On: " text cut to this
constexpr size_t kSubjectField = 68;
constexpr size_t kExtendedField = 53;  // address and description in the Extended Info
constexpr size_t kKludgeAtKeep = 77;   // characters 2..78 of a kludge line after the "@"
constexpr size_t kHeadingDashes = 59;
constexpr size_t kRuleDashes = 77;

void line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

// A date text up to its first NUL: the header's date field is padded with two NULs, which
// have no place in a text file.
std::string dateOnly(std::string_view date) { return std::string(date.substr(0, date.find('\0'))); }

// The "On: " part of the From and To lines of a netmail message.
std::string nodeLineText(const NetAddress& a) {
  return cutTo(formatAddressShort(a) + "  " + nodeText(a, true), kNodeField);
}

// An address and its system, as the Extended Info gives them.
std::string extendedNode(const NetAddress& a) {
  return cutTo(formatAddress(a) + " " + nodeText(a, true), kExtendedField);
}

void kludgeIdLines(std::string& out, std::string_view idText, std::string_view nodeLabel,
                   std::string_view serialLabel) {
  if (idText.empty()) return;
  std::string_view address = wordAt(idText, 1);
  line(out, std::string(nodeLabel) +
                cutTo(std::string(address) + " " + nodeText(parseAddress(address, false), true),
                      kExtendedField));
  line(out, std::string(serialLabel) + std::string(wordAt(idText, 2)));
}

// A header field in its width: cut (padded too with pad) by columns in UTF-8, by bytes else.
std::string fitted(std::string_view text, size_t width, bool pad, const ExportOptions& options) {
  if (!options.utf8Text) return pad ? padRight(text, width) : cutTo(text, width);
  std::u32string chars = decodeUtf8(text);
  std::u32string_view v(chars);
  v = v.substr(0, cutToColumns(v, width));
  std::string out = encodeUtf8(v);
  if (pad) out.append(width - std::min(width, columnsOf(v)), ' ');
  return out;
}

}  // namespace

void appendOutputText(std::string& out, std::string_view text, const ExportOptions& options,
                      const TextDecoding& decoding) {
  const auto ascii = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  };
  // ASCII is itself in every set KAVEL decodes, and in the screen's code page; well-formed
  // UTF-8 read as UTF-8 is already what the UTF-8 choice writes.
  if ((!options.translateText && !options.utf8Text) || (decoding.decoded && ascii(text)) ||
      (options.utf8Text && decoding.decoded && decoding.set.isUtf8() && isValidUtf8(text))) {
    out += text;
    return;
  }
  if (!decoding.decoded) {
    const std::string screen = toScreen(text);
    if (!options.utf8Text) {
      out += screen;
      return;
    }
    for (char c : screen) {
      const uint8_t b = static_cast<uint8_t>(c);
      if (b < 0x80) {
        out += c;
      } else {
        appendUtf8(screenToUnicode(b), out);
      }
    }
    return;
  }
  if (options.utf8Text && !decoding.set.isUtf8()) {
    // A byte of a single-byte set is looked up straight away: one table read a byte.
    const std::array<char32_t, 256>& table = byteTable(decoding.set);
    for (char c : text) appendUtf8(table[static_cast<uint8_t>(c)], out);
    return;
  }
  const std::u32string chars = decodeText(text, decoding.set);
  for (char32_t cp : chars) {
    if (options.utf8Text) {
      appendUtf8(cp, out);
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      // Only a letter or sign of the page: its glyphs below 0x20 stand for control bytes.
      const int b = unicodeToScreen(cp);
      out += b >= 0x80 ? static_cast<char>(b) : ' ';
    }
  }
}

std::string outputText(std::string_view text, const ExportOptions& options,
                       const TextDecoding& decoding) {
  std::string out;
  appendOutputText(out, text, options, decoding);
  return out;
}

TextDecoding outputDecoding(const Message& m, const ExportOptions& options) {
  return options.translateText || options.utf8Text ? messageDecoding(m.text) : TextDecoding{};
}

void appendMessageHeading(std::string& out, const Message& m, uint16_t number, AreaPos area,
                          const ExportOptions& options, const TextDecoding& decoding) {
  const MsgHeader& h = m.header;
  const AreaRecord* a = areaAt(area);
  const bool netmail = a != nullptr && a->kind == kAreaNetmail;
  // Translated text is in the screen's character set, or in UTF-8: names and subject go with
  // it, so the file holds one character set, not two.
  auto shown = [&](std::string_view s) { return outputText(s, options, decoding); };

  line(out, "");
  line(out, "-- Message #" + padLeft(numberToText(number), 5) + " " +
                repeatChar('-', kHeadingDashes));
  if (a != nullptr) {
    line(out, "Area   : #" + numberToText(a->number) + " " + a->name + ", " + a->echoTag);
  } else {
    line(out, "Area   : #");
  }
  std::string from = "From   : " + fitted(shown(h.fromName), kNameField, true, options) + " ";
  std::string to = "To     : " + fitted(shown(h.toName), kNameField, true, options) + " ";
  if (netmail) {
    from += "On: " + nodeLineText(h.origAddr);
    to += "On: " + nodeLineText(h.destAddr);
  }
  line(out, from);
  line(out, to);
  std::string_view subjectLabel = "Subject: ";
  if (h.attributes & kAttrFileAttached) {
    subjectLabel = "FileAtt: ";
  } else if (h.attributes & kAttrFileRequest) {
    subjectLabel = "FileReq: ";
  }
  line(out, std::string(subjectLabel) + fitted(shown(h.subject), kSubjectField, false, options));
  line(out, "Status : " + attributesLong(h.attributes));
  line(out, "Dated  : " + dateOnly(h.dateText));
  line(out, repeatChar('-', kRuleDashes));

  if (options.extendedInfo) {
    line(out, "* Extended Message Info *");
    line(out, "From Node    : " + extendedNode(h.origAddr));
    line(out, "Route From   : " + extendedNode(h.routeFrom));
    line(out, "To Node      : " + extendedNode(h.destAddr));
    line(out, "Route To     : " + extendedNode(h.routeTo));
    line(out, "Written Date : " + dateOnly(dateTextFromStamp(h.writtenStamp)) + " (Binary Field)");
    line(out, "Arrived Date : " + dateOnly(dateTextFromStamp(h.arrivedStamp)) + " (Binary Field)");
    kludgeIdLines(out, m.msgId, "MSGID Node   : ", "MSGID Serial#:");
    kludgeIdLines(out, m.replyId, "REPLY Node   : ", "REPLY Serial#:");
    line(out, repeatChar('-', kRuleDashes));
  }

}

void MessageLineWriter::add(std::string_view text) {
  // Whether a line is a kludge is decided on the message's own bytes: a showing table cannot
  // make text a kludge or a kludge text.
  if (text.empty()) {
    ++heldEmpty_;
    return;
  }
  for (; heldEmpty_ > 0; --heldEmpty_) out_ += kLineEnd;
  const bool kludge = text[0] == kKludgeChar;
  if (kludge && !options_.seeKludges) return;
  if (kludge && options_.kludgeAt) {
    out_ += '@';
    appendOutputText(out_, text.substr(1, kKludgeAtKeep), options_, decoding_);
  } else {
    appendOutputText(out_, text, options_, decoding_);
  }
  out_ += kLineEnd;
}

void appendMessageEnd(std::string& out, const ExportOptions& options) {
  if (options.addFormFeed) out += kFormFeed;
}

void appendMessageText(std::string& out, const Message& m, uint16_t number, AreaPos area,
                       const ExportOptions& options) {
  const TextDecoding decoding = outputDecoding(m, options);
  appendMessageHeading(out, m, number, area, options, decoding);
  MessageLineWriter lines(out, options, decoding);
  const int last = lastLine(m.text);
  for (int i = 1; i <= last; ++i) lines.add(m.text.lines[static_cast<size_t>(i)]);
  appendMessageEnd(out, options);
}

void appendBlockText(std::string& out, const MsgLines& t, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kMaxLines);
  for (int i = first; i <= last; ++i) {
    const std::string& text = t.lines[static_cast<size_t>(i)];
    line(out, text.size() <= kLineMax ? text : fitted(text, kLineMax, false, ExportOptions{.utf8Text = true}));
  }
}

}  // namespace kavel
