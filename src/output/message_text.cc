#include "output/message_text.h"

#include <algorithm>
#include <string_view>

#include "address/nodelist.h"
#include "core/area_table.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/translate.h"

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

}  // namespace

void appendMessageHeading(std::string& out, const Message& m, uint16_t number, AreaPos area,
                          const ExportOptions& options) {
  const MsgHeader& h = m.header;
  const AreaRecord* a = areaAt(area);
  const bool netmail = a != nullptr && a->kind == kAreaNetmail;
  // Translated text is in the screen's character set: names and subject go with it, so the
  // file holds one character set, not two.
  auto shown = [&](std::string_view s) {
    return options.translateText ? toScreen(s) : std::string(s);
  };

  line(out, "");
  line(out, "-- Message #" + padLeft(numberToText(number), 5) + " " +
                repeatChar('-', kHeadingDashes));
  if (a != nullptr) {
    line(out, "Area   : #" + numberToText(a->number) + " " + a->name + ", " + a->echoTag);
  } else {
    line(out, "Area   : #");
  }
  std::string from = "From   : " + padRight(shown(h.fromName), kNameField) + " ";
  std::string to = "To     : " + padRight(shown(h.toName), kNameField) + " ";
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
  line(out, std::string(subjectLabel) + cutTo(shown(h.subject), kSubjectField));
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
    std::string_view rest = text.substr(1, kKludgeAtKeep);
    out_ += options_.translateText ? toScreen(rest) : std::string(rest);
  } else if (options_.translateText) {
    out_ += toScreen(text);
  } else {
    out_ += text;
  }
  out_ += kLineEnd;
}

void appendMessageEnd(std::string& out, const ExportOptions& options) {
  if (options.addFormFeed) out += kFormFeed;
}

void appendMessageText(std::string& out, const Message& m, uint16_t number, AreaPos area,
                       const ExportOptions& options) {
  appendMessageHeading(out, m, number, area, options);
  MessageLineWriter lines(out, options);
  const int last = lastLine(m.text);
  for (int i = 1; i <= last; ++i) lines.add(m.text.lines[static_cast<size_t>(i)]);
  appendMessageEnd(out, options);
}

void appendBlockText(std::string& out, const MsgLines& t, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kMaxLines);
  for (int i = first; i <= last; ++i) {
    line(out, cutTo(toScreen(t.lines[static_cast<size_t>(i)]), kLineMax));
  }
}

}  // namespace kavel
