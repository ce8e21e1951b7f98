#include "tools/demo_system.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "msgbase/jam/jam_base.h"
#include "msgbase/last_read.h"
#include "platform/text.h"
#include "platform/platform.h"
#include "tools/common/tool_cli.h"
#include "tools/nodelist/nodelist_compiler.h"
#include "translate/charsets.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

namespace fs = std::filesystem;

// ---- Texts ------------------------------------------------------------------------------

// Message texts are written with {hh} standing for the CP437 byte 0xhh, so high-bit
// characters stay readable here and C++ hex escapes cannot swallow the letters after them.
std::string cp437(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 3 < text.size() && text[i + 3] == '}') {
      uint32_t v = 0;
      bool ok = true;
      for (size_t k = 1; k <= 2; ++k) {
        char c = text[i + k];
        v <<= 4;
        if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
        else ok = false;
      }
      if (ok) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string two(int v) {
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

struct When {
  int year, month, day, hour, minute, second;
};

// The date field as FTS-0001 has tossers write it: "DD Mon YY  HH:MM:SS" (two blanks, 19
// characters, NUL-terminated).
std::string ftsDateText(const When& w) {
  return two(w.day) + " " + std::string(kMonths[w.month - 1]) + " " + two(w.year) + "  " +
         two(w.hour) + ":" + two(w.minute) + ":" + two(w.second);
}

// MS-DOS packed date (high word) and time (low word).
uint32_t dosStamp(const When& w) {
  uint32_t date = static_cast<uint32_t>(((w.year - 1980) << 9) | (w.month << 5) | w.day);
  uint32_t time = static_cast<uint32_t>((w.hour << 11) | (w.minute << 5) | (w.second / 2));
  return (date << 16) | time;
}

// ---- Bodies -----------------------------------------------------------------------------

// A body as a tosser or an editor leaves it: lines ended by CR, kludges starting with ^A,
// soft line ends in either of the two usual forms, and a final NUL added at the end.
struct Body {
  std::string bytes;

  Body& kludge(std::string_view text) {
    bytes += '\x01';
    bytes += cp437(text);
    bytes += '\r';
    return *this;
  }
  Body& line(std::string_view text = "") {
    bytes += cp437(text);
    bytes += '\r';
    return *this;
  }
  Body& lines(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) line(t);
    return *this;
  }
  // A paragraph broken at width with soft line ends: KAVEL's own form (blank, 0x8D, LF), or
  // the LF-only form of Unix editors. Both flow back into one line when read.
  enum class Soft { kKavel, kLineFeed };
  Body& softParagraph(std::string_view text, size_t width, Soft style) {
    std::string para = cp437(text);
    std::string current;
    size_t pos = 0;
    while (pos < para.size()) {
      size_t end = para.find(' ', pos);
      if (end == std::string::npos) end = para.size();
      std::string word = para.substr(pos, end - pos);
      pos = end + 1;
      if (!current.empty() && current.size() + 1 + word.size() > width) {
        bytes += current;
        bytes += style == Soft::kKavel ? " \x8D\n" : " \n";
        current.clear();
      }
      if (!current.empty()) current += ' ';
      current += word;
    }
    bytes += current;
    bytes += '\r';
    return *this;
  }
};

// ---- The demo system --------------------------------------------------------------------

struct Draft {
  std::string area;
  uint16_t number;
  std::string from, fromAddr, to, toAddr, subject;
  When when;
  uint16_t attributes;
  uint16_t replyTo;
  bool kavelDate;  // written by KAVEL itself: its own date text, no stamps
  Body body;
  uint16_t nextReply = 0;
};

constexpr uint16_t kIncomingNetmail = kAttrPrivate;
constexpr uint16_t kReadNetmail = kAttrPrivate | kAttrReceived;
constexpr uint16_t kOwnNetmail = kAttrPrivate | kAttrLocal | kAttrSent;
constexpr uint16_t kOwnEcho = kAttrLocal | kAttrSent;

constexpr std::string_view kRolf = "Rolf Hansen";
constexpr std::string_view kRolfAddr = "2:280/1";
constexpr std::string_view kMaria = "Maria Lopez";
constexpr std::string_view kMariaAddr = "1:105/6";
constexpr std::string_view kKen = "Ken Tanaka";
constexpr std::string_view kKenAddr = "2:280/1.7";
constexpr std::string_view kOskar = "Oskar M{81}ller";
constexpr std::string_view kOskarAddr = "2:280/77";
constexpr std::string_view kSysopAka = "21:3/105";

constexpr std::string_view kRolfOrigin = " * Origin: Hub of net 280, where the mail flows (2:280/1)";
constexpr std::string_view kMariaOrigin = " * Origin: Lone Star Echo Station, Austin TX (1:105/6)";
constexpr std::string_view kOskarOrigin = " * Origin: K{94}lner Mailbox - seit 1991 (2:280/77)";
constexpr std::string_view kKenOrigin = " * Origin: Ken's point in the attic (2:280/1.7)";
constexpr std::string_view kSysopOrigin = " * Origin: Kavel Demo BBS (2:280/5555)";
constexpr std::string_view kKavelTear = "--- KAVEL 3.00";

void netmail(std::vector<Draft>& out) {
  {
    Draft d{"netmail", 1, std::string(kRolf), std::string(kRolfAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), "Welcome to net 280", {2023, 12, 1, 9, 30, 12},
            kReadNetmail, 0, false, {}};
    d.body.kludge("MSGID: 2:280/1 6569a6dc")
        .kludge("PID: Wren 2.1/Linux")
        .kludge("TZUTC: 0100")
        .lines({"Hello Demo,", "",
                "your node number 2:280/5555 is now in the segment, welcome to net 280!",
                "Mail for you is routed through me, the hub at 2:280/1. Please poll at",
                "least once a day; crash mail to the hub is fine at any hour.", "",
                "This demo system holds netmail, local and store areas and seven echo",
                "areas (Latin-1, CP866 and UTF-8 text, a JAM base). Use Right and Left",
                "to move, F5 to change area, F1 for all commands, and Alt-X to quit.",
                "", "Regards,", "Rolf", "", "--- Wren 2.1/Linux"})
        .kludge("Via 2:280/1 @20231201.083012.UTC Wren 2.1");
    out.push_back(d);
  }
  {
    Draft d{"netmail", 2, std::string(kDemoSysop), std::string(kDemoAddress), std::string(kRolf),
            std::string(kRolfAddr), "Re: Welcome to net 280", {2023, 12, 1, 20, 4, 51},
            kOwnNetmail, 1, true, {}};
    d.body.kludge("MSGID: 2:280/5555 656a3b63")
        .kludge("REPLY: 2:280/1 6569a6dc")
        .lines({"Hello Rolf,", "",
                " > your node number 2:280/5555 is now in the segment, welcome to net",
                " > 280!", "",
                "Thank you! The poll runs every four hours from a timer; I will keep an",
                "eye on the outbound.", "", "Demo"});
    out.push_back(d);
  }
  {
    Draft d{"netmail", 3, std::string(kMaria), std::string(kMariaAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), "Saludos from zone 1", {2023, 12, 4, 18, 45, 0},
            kIncomingNetmail, 0, false, {}};
    d.body.kludge("INTL 2:280/5555 1:105/6")
        .kludge("MSGID: 1:105/6 656e10e4")
        .kludge("PID: Lonestar Mailer 0.9")
        .kludge("TZUTC: -0600")
        .kludge("CHRS: CP437 2")
        .lines({"{ad}Hola Demo!", "",
                "Greetings across the zones. My wife says {a8}qu{82} tal? and the cat says",
                "nothing, as usual. Ma{a4}ana I will send you the file with the echo list.",
                "", "Temperature here: 25{f8}C, which is cold for Texas. {ab} of the town",
                "stays at home when it drops below 20{f8}.", "", "Un abrazo,", "Mar{a1}a", "",
                "--- Lonestar Mailer 0.9"})
        .kludge("Via 1:105/0 @20231205.004500.UTC Lonestar 0.9")
        .kludge("Via 2:2/0 @20231205.010730.UTC Gate")
        .kludge("Via 2:280/1 @20231205.012210.UTC Wren 2.1");
    out.push_back(d);
  }
  {
    Draft d{"netmail", 4, std::string(kKen), std::string(kKenAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), "Your tosser setup, long notes", {2023, 12, 11, 8, 30, 0},
            kIncomingNetmail, 0, false, {}};
    d.body.kludge("FMPT 7")
        .kludge("MSGID: 2:280/1.7 6576c940")
        .kludge("PID: Wren 2.1/Linux")
        .line("Hi Demo,")
        .line()
        .softParagraph(
            "you asked how I run the tosser on my point. Here are my notes, a bit long, so "
            "scroll down with the arrow keys or PgDn. The paragraphs were written in a Unix "
            "editor that ends its soft lines with a bare line feed, so they come back "
            "together when you read them and are wrapped again to the width of the screen.",
            70, Body::Soft::kLineFeed)
        .line()
        .lines({"  1. The mailer runs as its own user and owns the inbound directory.",
                "  2. A systemd timer starts the tosser every ten minutes.",
                "  3. The tosser writes netmail into /fido/mail/netmail as *.msg files,",
                "     one file per message, lowercase names.",
                "  4. Echomail goes to one directory per echo, the same way.",
                "  5. The reader only reads and writes files: it never talks to the",
                "     network. New mail is exported on the next tosser run.",
                "  6. The exit code of the reader says which kinds of areas got mail,",
                "     so the batch job only scans what needs scanning.",
                "  7. KAVEL.OUT lists the echo tags that were written.", ""})
        .softParagraph(
            "The timer unit is nothing special: OnCalendar every ten minutes, Persistent "
            "set, so a laptop that was asleep catches up. The service is a oneshot that "
            "first runs the tosser, then the packer, then pokes the mailer. If the tosser "
            "finds a bad packet it moves it aside and goes on with the rest.",
            70, Body::Soft::kLineFeed)
        .line()
        .lines({"Things that bit me:", "",
                "  - Tossers on Linux write lowercase names. Old DOS tools wrote",
                "    upper case. Keep one style per area if you can.",
                "  - Never edit a message file while the tosser runs. Write a new",
                "    file under a temporary name and rename it.",
                "  - The last-read file is two bytes, little endian. Back it up with",
                "    the area, or every message shows up as unread again.",
                "  - Long lines: some editors send paragraphs as one line and leave",
                "    the wrapping to the reader.", "",
                "That's all for now. Poll me if anything is unclear.", "", "Ken", "",
                "--- Wren 2.1/Linux"})
        .kludge("Via 2:280/1 @20231211.073002.UTC Wren 2.1");
    out.push_back(d);
  }
  {
    Draft d{"netmail", 5, std::string(kRolf), std::string(kRolfAddr), "Sam Pointer",
            "2:280/5555.3", "Your point number", {2023, 12, 12, 14, 2, 33},
            kAttrPrivate | kAttrInTransit | kAttrKillSent, 0, false, {}};
    d.body.kludge("TOPT 3")
        .kludge("MSGID: 2:280/1 65787321")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hello Sam,", "",
                "your point number under 2:280/5555 is .3. This message waits at your",
                "boss node until you poll it.", "", "Rolf", "", "--- Wren 2.1/Linux"})
        .kludge("Via 2:280/1 @20231212.130233.UTC Wren 2.1");
    out.push_back(d);
  }
  {
    Draft d{"netmail", 6, "Zone Coordinator", "21:1/100", "Sysop", std::string(kSysopAka),
            "Othernet node list update", {2023, 12, 14, 6, 0, 0}, kIncomingNetmail, 0, false,
            {}};
    d.body.kludge("INTL 21:3/105 21:1/100")
        .kludge("MSGID: 21:1/100 657a8a60")
        .kludge("PID: ZCBot 1.3")
        .lines({"To the sysop of 21:3/105,", "",
                "the weekly node list of zone 21 has been published. Your entry is",
                "listed without changes. This message goes to every node of the zone.",
                "", "--- ZCBot 1.3"});
    out.push_back(d);
  }
}

void fidotest(std::vector<Draft>& out) {
  {
    Draft d{"fidotest", 1, std::string(kRolf), std::string(kRolfAddr), "All",
            std::string(kDemoAddress), "Echo test from the hub", {2023, 12, 2, 10, 0, 0}, 0, 0,
            false, {}};
    d.body.kludge("MSGID: 2:280/1 656afed0")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"This is a test message through the new hub.",
                "If you read it, please reply so I can see the path back.", "", "Rolf", "",
                "--- Wren 2.1/Linux"})
        .line(kRolfOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"fidotest", 2, std::string(kDemoSysop), std::string(kDemoAddress), std::string(kRolf),
            std::string(kDemoAddress), "Re: Echo test from the hub", {2023, 12, 2, 21, 15, 40},
            kOwnEcho, 1, true, {}};
    d.body.kludge("MSGID: 2:280/5555 656b9d48")
        .kludge("REPLY: 2:280/1 656afed0")
        .lines({"Hello Rolf,", "", " > This is a test message through the new hub.",
                " > If you read it, please reply so I can see the path back.", "",
                "Loud and clear at 2:280/5555.", "", "Demo", ""})
        .line(kKavelTear)
        .line(kSysopOrigin)
        .line("SEEN-BY: 280/5555");
    out.push_back(d);
  }
  {
    Draft d{"fidotest", 3, std::string(kRolf), std::string(kRolfAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), "Re: Echo test from the hub", {2023, 12, 3, 7, 12, 5}, 0,
            2, false, {}};
    d.body.kludge("MSGID: 2:280/1 656c2a95")
        .kludge("REPLY: 2:280/5555 656b9d48")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hello Demo,", "", "DS> Loud and clear at 2:280/5555.", "",
                "Your reply came back through 280/1 in one hop, as it should.",
                "Alt-F8 in the reader finds messages like this one, addressed to you.", "",
                "Rolf", "", "--- Wren 2.1/Linux"})
        .line(kRolfOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"fidotest", 4, std::string(kMaria), std::string(kMariaAddr), "All",
            std::string(kDemoAddress), "Long lines and soft breaks", {2023, 12, 5, 16, 20, 0}, 0,
            0, false, {}};
    d.body.kludge("MSGID: 1:105/6 656f4ef0")
        .kludge("PID: Lonestar Editor 0.9")
        .kludge("CHRS: CP437 2")
        .line("Three ways to send a paragraph:")
        .line()
        .line("One: the whole paragraph as a single line, as many web gateways do. The "
              "reader has to wrap it to the screen on its own, breaking after the last "
              "blank that still fits, so no word is cut in half and nothing is lost on "
              "the way. This paragraph is a little over four hundred characters long, "
              "which makes six or so lines on an eighty-column screen, and it has no "
              "line break at all until its very end, right here.")
        .line()
        .softParagraph(
            "Two: soft line ends, a blank followed by the byte 0x8D and a line feed, which "
            "is what a FidoNet editor writes when it wraps a paragraph itself. A reader "
            "drops the soft ends and joins the lines again, so the paragraph can be "
            "wrapped anew for the width at hand.",
            60, Body::Soft::kKavel)
        .line()
        .softParagraph(
            "Three: bare line feeds without a carriage return at the end of each line, as "
            "a Unix editor leaves them. These too are not line ends in a message: the "
            "lines run together into one paragraph.",
            55, Body::Soft::kLineFeed)
        .lines({"", "Mar{a1}a", "", "--- Lonestar Editor 0.9"})
        .line(kMariaOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 105/6 280/1");
    out.push_back(d);
  }
  {
    Draft d{"fidotest", 5, std::string(kOskar), std::string(kOskarAddr), std::string(kMaria),
            std::string(kDemoAddress), "Re: Long lines and soft breaks", {2023, 12, 6, 11, 5, 9},
            0, 4, false, {}};
    d.body.kludge("MSGID: 2:280/77 65705515")
        .kludge("REPLY: 1:105/6 656f4ef0")
        .kludge("PID: Wren 2.1/Linux")
        .kludge("CHRS: CP437 2")
        .lines({"Hallo Maria!", "",
                " ML> Three ways to send a paragraph:", "",
                "And a fourth: the old DOS way with a hard line end everywhere. Here is",
                "what CP437 shows when my umlauts come through intact:", "",
                "  Gr{81}{e1}e aus K{94}ln, sch{94}ne Gr{81}{e1}e an alle M{84}dchen und Jungen!",
                "  {8e}rger, {99}l, {9a}bung - and the pound sign {9c} and the yen {9d}.", "",
                "  {c9}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cb}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{bb}",
                "  {ba} Node     {ba} Baud  {ba}",
                "  {cc}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{ce}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{b9}",
                "  {ba} 2:280/77 {ba} 33600 {ba}",
                "  {c8}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{ca}{cd}{cd}{cd}{cd}{cd}{cd}{cd}{bc}",
                "", "  {b0}{b1}{b2}{db} shades, {fb} check, {f1} plus-minus, {e6}s micro", "",
                "Tsch{81}{e1},", "Oskar", "", "--- Wren 2.1/Linux"})
        .line(kOskarOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 280/77 280/1");
    out.push_back(d);
  }
}

void linuxGeneral(std::vector<Draft>& out) {
  {
    Draft d{"linux", 1, std::string(kKen), std::string(kKenAddr), "All",
            std::string(kDemoAddress), "Running a tosser from a systemd timer",
            {2023, 12, 8, 19, 40, 0}, 0, 0, false, {}};
    d.body.kludge("MSGID: 2:280/1.7 65737290")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hello All,", "", "for those who asked at the meeting, my timer unit:", "",
                "  [Unit]", "  Description=Toss FidoNet mail", "", "  [Timer]",
                "  OnCalendar=*:0/10", "  Persistent=true", "", "  [Install]",
                "  WantedBy=timers.target", "", "and the service it starts:", "",
                "  [Unit]", "  Description=FidoNet tosser run", "", "  [Service]",
                "  Type=oneshot", "  User=fido", "  ExecStart=/usr/local/bin/toss-all",
                "  Nice=10", "",
                "toss-all is a shell script that runs the tosser, the packer and then",
                "touches the mailer's flag file so it calls out. Nothing fancy.", "",
                "Questions welcome.", "", "Ken", "", "--- Wren 2.1/Linux"})
        .line(kKenOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"linux", 2, std::string(kMaria), std::string(kMariaAddr), std::string(kKen),
            std::string(kDemoAddress), "Re: Running a tosser from a systemd timer",
            {2023, 12, 9, 2, 10, 30}, 0, 1, false, {}};
    d.body.kludge("MSGID: 1:105/6 6573cdc6")
        .kludge("REPLY: 2:280/1.7 65737290")
        .kludge("PID: Lonestar Editor 0.9")
        .lines({"Hi Ken,", "", " KT>   OnCalendar=*:0/10", " KT>   Persistent=true", "",
                "Nice. I use the same, but every five minutes, and I added", "",
                "  ExecStartPost=/usr/local/bin/notify-new-mail", "",
                " KT> Questions welcome.", "",
                "What does your script do when the tosser fails? Mine just logs it.", "",
                "Mar{a1}a", "", "--- Lonestar Editor 0.9"})
        .line(kMariaOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 105/6 280/1");
    out.push_back(d);
  }
  {
    Draft d{"linux", 3, std::string(kRolf), std::string(kRolfAddr), "All",
            std::string(kDemoAddress), "Monthly FAQ: message bases on Linux",
            {2023, 12, 10, 0, 0, 1}, 0, 0, false, {}};
    d.body.kludge("MSGID: 2:280/1 65750001").kludge("PID: FAQbot 2.0");
    d.body.lines({"LINUX.GENERAL - Frequently Asked Questions, posted monthly", ""});
    // The FAQ is longer than a reader's buffer: a reader shows its first 297 lines.
    for (int q = 1; q <= 80; ++q) {
      d.body.line("Q" + std::to_string(q) + ": Where is item " + std::to_string(q) +
                  " of the list explained?");
      d.body.line("A" + std::to_string(q) + ": In section " + std::to_string((q + 9) / 10) +
                  " of the sysop handbook, page " + std::to_string(q * 3) + ".");
      d.body.line("    See also the file FAQ" + std::to_string(q) + ".TXT in the file area.");
      d.body.line();
    }
    d.body.lines({"End of the FAQ.", "", "--- FAQbot 2.0"})
        .line(kRolfOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"linux", 4, std::string(kKen), std::string(kKenAddr), std::string(kMaria),
            std::string(kDemoAddress), "Re: Running a tosser from a systemd timer",
            {2023, 12, 9, 9, 0, 0}, 0, 2, false, {}};
    d.body.kludge("MSGID: 2:280/1.7 65742e10")
        .kludge("REPLY: 1:105/6 6573cdc6")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hi Maria,", "",
                " ML> What does your script do when the tosser fails? Mine just logs it.",
                "", "It logs and stops: the packer must not run on half-tossed mail.", "",
                "Ken", "", "--- Wren 2.1/Linux"})
        .line(kKenOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
}

void techTalk(std::vector<Draft>& out) {
  {
    Draft d{"techtalk", 1, std::string(kOskar), std::string(kOskarAddr), "All",
            std::string(kDemoAddress), "Old BBS hardware", {2023, 11, 20, 21, 0, 0}, 0, 0, false,
            {}};
    d.body.kludge("MSGID: 2:280/77 655bc9d0")
        .lines({"Who still has a BBS machine from the nineties in the cellar?", "",
                "Mine: a 486DX2/66, 8 MB, two 14k4 modems and a tape drive that",
                "nobody can read any more.", "", "Oskar", "", "--- Wren 2.1/Linux"})
        .line(kOskarOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/77 280/1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 2, std::string(kRolf), std::string(kRolfAddr), std::string(kOskar),
            std::string(kDemoAddress), "Re: Old BBS hardware", {2023, 11, 21, 8, 15, 0}, 0, 1,
            false, {}};
    d.body.kludge("MSGID: 2:280/1 655c6434")
        .kludge("REPLY: 2:280/77 655bc9d0")
        .lines({" OM> Who still has a BBS machine from the nineties in the cellar?", "",
                "A 386 with a Hercules card. It still boots.", "", "Rolf", "",
                "--- Wren 2.1/Linux"})
        .line(kRolfOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 4, std::string(kOskar), std::string(kOskarAddr), std::string(kRolf),
            std::string(kDemoAddress), "Re: Old BBS hardware", {2023, 11, 22, 19, 30, 0}, 0, 2,
            false, {}};
    d.body.kludge("MSGID: 2:280/77 655e575a")
        .kludge("REPLY: 2:280/1 655c6434")
        .lines({" RH> A 386 with a Hercules card. It still boots.", "",
                "Then it is time for a museum. (Messages 3, 5 and 6 of this area were",
                "purged, which is why the numbers have gaps.)", "", "Oskar", "",
                "--- Wren 2.1/Linux"})
        .line(kOskarOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/77 280/1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 7, std::string(kMaria), std::string(kMariaAddr), "All",
            std::string(kDemoAddress), "Modem init strings", {2023, 11, 25, 23, 59, 59}, 0, 0,
            false, {}};
    d.body.kludge("MSGID: 1:105/6 65628a7f")
        .lines({"For the archive, the init strings that worked for me:", "",
                "  USR Courier     AT&F1&B1&H1&R2S0=0", "  ZyXEL U-1496    AT&F&D2&C1",
                "  Generic         AT&F&C1&D2S0=0", "", "Mar{a1}a", "",
                "--- Lonestar Editor 0.9"})
        .line(kMariaOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 105/6 280/1");
    out.push_back(d);
  }
}

void localNotes(std::vector<Draft>& out) {
  {
    Draft d{"local", 1, std::string(kDemoSysop), std::string(kDemoAddress), "All", "",
            "Welcome to the KAVEL demo system", {2023, 12, 1, 8, 0, 0}, kAttrLocal, 0, true, {}};
    d.body.lines({"This is a small FidoNet node, 2:280/5555, built by kavel-demo.", "",
                  "Keys to try:", "",
                  "  Right / Left      next / previous message",
                  "  Up / Down, PgDn   scroll the text",
                  "  F5                change area",
                  "  F7 / F8           the message this one answers / its reply",
                  "  Alt-F7            next unread message, on into the next areas",
                  "  Alt-F8            next message to you",
                  "  F9, Ctrl-F7       mark a message, go to the next marked one",
                  "  Ctrl-F4           show or hide the kludge lines",
                  "  F1                all commands",
                  "  Esc, Alt-X        quit", "",
                  "The netmail area has private mail for you, the echo areas FIDOTEST,",
                  "LINUX.GENERAL and TECH.TALK have threads to follow, and the store area",
                  "is still empty."});
    out.push_back(d);
  }
  {
    Draft d{"local", 2, std::string(kDemoSysop), std::string(kDemoAddress),
            std::string(kDemoSysop), "", "To do", {2023, 12, 3, 22, 0, 0}, kAttrLocal, 0, true,
            {}};
    d.body.lines({"- renew the domain", "- ask Rolf for the zone 1 gateway schedule",
                  "- answer Maria's netmail"});
    out.push_back(d);
  }
}

// ---- Material for the composing keys ---------------------------------------------------
// A netmail from our own point (a reply goes back with TOPT), a file attach whose file is on
// disk (forward it, or look at the "File:" label), and an echo thread in TECH.TALK that asks
// for cross-posts and private replies.

constexpr std::string_view kSam = "Sam Pointer";
constexpr std::string_view kSamAddr = "2:280/5555.3";
// The file attached to netmail 8, under the mailer's inbound directory of the demo.
constexpr std::string_view kAttachDir = "mail/inbound/";
constexpr std::string_view kAttachName = "net280.na";
constexpr std::string_view kAttachText =
    "; Echo list of net 280, as the hub carries it\r\n"
    "FIDOTEST        Echomail tests\r\n"
    "LINUX.GENERAL   Linux in FidoNet\r\n"
    "TECH.TALK       Old and new hardware\r\n"
    "EURO.CHAT       Chat in Europe's languages\r\n";

// The subject of a file attach names the file: its absolute path, or its name alone when the
// demo lives so deep that the path does not fit the 71 characters a subject gives it.
std::string demoAttachSubject(const std::string& root) {
  std::string path = root + std::string(kAttachDir) + std::string(kAttachName);
  return path.size() <= kSubjectMax - 1 ? path : std::string(kAttachName);
}

void composeMaterial(std::vector<Draft>& out, const std::string& root) {
  {
    Draft d{"netmail", 7, std::string(kSam), std::string(kSamAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), "Point is up", {2023, 12, 15, 19, 12, 40},
            kIncomingNetmail, 0, false, {}};
    d.body.kludge("FMPT 3")
        .kludge("MSGID: 2:280/5555.3 657ca638")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hi Demo,", "",
                "my point is up: 2:280/5555.3 polls you every hour now.", "",
                "Could you send a test netmail back? F4 answers this one. If Rolf",
                "should see it too, give your text a line of its own that starts with",
                "the letters CC and a colon, then his name and address (Rolf Hansen",
                "2:280/1): KAVEL saves a carbon copy for him.", "", "Sam", "",
                "--- Wren 2.1/Linux"});
    out.push_back(d);
  }
  {
    Draft d{"netmail", 8, std::string(kRolf), std::string(kRolfAddr), std::string(kDemoSysop),
            std::string(kDemoAddress), demoAttachSubject(root), {2023, 12, 16, 10, 5, 0},
            kIncomingNetmail | kAttrFileAttached, 0, false, {}};
    d.body.kludge("MSGID: 2:280/1 657d7761")
        .kludge("PID: Wren 2.1/Linux")
        .lines({"Hello Demo,", "",
                "here is the echo list of net 280, as promised. The mailer put the file",
                "where the subject says. Forward it (Shift-F1) to anyone who asks.", "",
                "Rolf", "", "--- Wren 2.1/Linux"})
        .kludge("Via 2:280/1 @20231216.090500.UTC Wren 2.1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 8, std::string(kMaria), std::string(kMariaAddr), "All",
            std::string(kDemoAddress), "One message, several echoes", {2023, 12, 17, 15, 0, 0},
            0, 0, false, {}};
    d.body.kludge("MSGID: 1:105/6 657f0a30")
        .lines({"How do you post the same message into two or three echoes at once?",
                "My old editor could, but I never knew how it did it.", "", "Mar{a1}a", "",
                "--- Lonestar Editor 0.9"})
        .line(kMariaOrigin)
        .line("SEEN-BY: 105/6 280/1 77 5555")
        .kludge("PATH: 105/6 280/1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 9, std::string(kKen), std::string(kKenAddr), std::string(kMaria),
            std::string(kDemoAddress), "Re: One message, several echoes", {2023, 12, 17, 21, 30, 0},
            0, 8, false, {}};
    d.body.kludge("MSGID: 2:280/1.7 657f6862")
        .kludge("REPLY: 1:105/6 657f0a30")
        .lines({" ML> How do you post the same message into two or three echoes at once?", "",
                "Cross-posting: the editor saves a copy in each echo and notes where the",
                "copies went. Whether the other echoes want it is another question.", "",
                "Ken", "", "--- Wren 2.1/Linux"})
        .line(kKenOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/1");
    out.push_back(d);
  }
  {
    Draft d{"techtalk", 10, std::string(kOskar), std::string(kOskarAddr), std::string(kKen),
            std::string(kDemoAddress), "Re: One message, several echoes", {2023, 12, 18, 7, 45, 0},
            0, 9, false, {}};
    d.body.kludge("MSGID: 2:280/77 657fed84")
        .kludge("REPLY: 2:280/1.7 657f6862")
        .lines({" KT> Whether the other echoes want it is another question.", "",
                "Exactly. Ask the moderators first, or answer Maria privately by",
                "netmail instead of here.", "", "Oskar", "", "--- Wren 2.1/Linux"})
        .line(kOskarOrigin)
        .line("SEEN-BY: 280/1 77 5555")
        .kludge("PATH: 280/77 280/1");
    out.push_back(d);
  }
}

// ---- Areas in other character sets ---------------------------------------------------

// Text written here in UTF-8 and stored in the character set of its area, through KAVEL's own
// encoder. A character the set lacks would be a bug of this file (it becomes '?').
std::string inSet(std::string_view utf8, std::string_view set) {
  return encodeText(decodeUtf8(utf8), *charsetByName(set)).bytes;
}

std::string latin1(std::string_view utf8) { return inSet(utf8, "LATIN-1"); }
std::string cp866(std::string_view utf8) { return inSet(utf8, "CP866"); }
std::string koi8r(std::string_view utf8) { return inSet(utf8, "KOI8-R"); }

constexpr std::string_view kFredericAddr = "2:320/19";
constexpr std::string_view kJuergenAddr = "2:240/33";
constexpr std::string_view kSergeyAddr = "2:5020/777";
constexpr std::string_view kOlgaAddr = "2:5030/1957";

// EURO.CHAT carries ISO 8859-1 text; its CHARSET file names LATIN-1, so entering it switches
// the translation.
void euroChat(std::vector<Draft>& out) {
  const std::string frederic = latin1("Frédéric Lefèvre");
  {
    Draft d{"euro", 1, frederic, std::string(kFredericAddr), "All", std::string(kDemoAddress),
            "Bienvenue dans EURO.CHAT", {2023, 12, 13, 18, 30, 0}, 0, 0, false, {}};
    d.body.kludge("MSGID: 2:320/19 6579f0a8")
        .kludge("PID: Ecrivain 2.0")
        .kludge("CHRS: LATIN-1 2");
    for (const char* l : {"Bonjour à tous !", "",
                          "Cette zone est écrite en ISO 8859-1 (Latin-1), comme l'écrivent les",
                          "éditeurs sous Windows et Unix. Son fichier CHARSET dit LATIN-1 : en y",
                          "entrant, KAVEL passe à cette traduction et les accents s'affichent",
                          "bien : é è ê à ç ô ù, et même les « guillemets ».", "",
                          "Ctrl-F2 choisit une autre traduction (essayez CP437 pour voir la",
                          "différence), Shift-F6 l'inscrit dans le fichier CHARSET de la zone.",
                          "", "Frédéric", "", "--- Ecrivain 2.0"})
      d.body.line(latin1(l));
    d.body.line(" * Origin: Le Minitel n'est pas mort, Lyon (2:320/19)")
        .line("SEEN-BY: 240/33 280/1 320/19 5555")
        .kludge("PATH: 320/19 280/1");
    out.push_back(d);
  }
  {
    Draft d{"euro", 2, latin1("Jürgen Weiß"), std::string(kJuergenAddr), frederic,
            std::string(kDemoAddress), "Re: Bienvenue dans EURO.CHAT", {2023, 12, 14, 7, 45, 10},
            0, 1, false, {}};
    d.body.kludge("MSGID: 2:240/33 657ab3c2").kludge("REPLY: 2:320/19 6579f0a8");
    for (const char* l : {"Salut Frédéric,", "",
                          " FL> Cette zone est écrite en ISO 8859-1 (Latin-1)", "",
                          "Und auf Deutsch: Grüße aus München, schöne Straßen, Bäcker und Käse.",
                          "Mein Editor schreibt keine CHRS-Zeile; die Zone sagt für ihn LATIN-1.",
                          "Verbrauch: 1½ Liter Kaffee am Tag, bei 21°C im Keller.", "", "Jürgen",
                          "", "--- Kellerpost 0.7"})
      d.body.line(latin1(l));
    d.body.line(latin1(" * Origin: Bierkeller-BBS, München (2:240/33)"))
        .line("SEEN-BY: 240/33 280/1 320/19 5555")
        .kludge("PATH: 240/33 280/1");
    out.push_back(d);
  }
}

// RU.SYSOP carries CP866 text, as Russian FidoNet writes it, with an FTS-5003 CHRS line; its
// CHARSET file names CP866. The answer comes from a KOI8-R system and says so in its CHRS line.
// The texts hold no capital EN (0x8D in CP866, a soft line end to older readers).
void ruSysop(std::vector<Draft>& out) {
  {
    Draft d{"rusysop", 1, "Sergey Ivanov", std::string(kSergeyAddr), "All",
            std::string(kDemoAddress), cp866("Привет из Москвы"), {2023, 12, 15, 21, 5, 0}, 0, 0,
            false, {}};
    d.body.kludge("MSGID: 2:5020/777 657cbf3c")
        .kludge("PID: Pero 1.0")
        .kludge("CHRS: CP866 2");
    for (const char* l : {"Привет, все!", "",
                          "Эта эхоконференция пишется в кодировке CP866, как принято в русском",
                          "Фидо; строка CHRS: CP866 2 говорит об этом читающей программе,",
                          "а файл CHARSET области называет CP866. Экран Unicode показывает",
                          "и буквы, и рамки:", "",
                          "  ╔════════════╦════════╗",
                          "  ║ Узел       ║ Город  ║",
                          "  ╠════════════╬════════╣",
                          "  ║ 2:5020/777 ║ Москва ║",
                          "  ╚════════════╩════════╝", "",
                          "С уважением,", "Сергей", "", "--- Pero 1.0"})
      d.body.line(cp866(l));
    d.body.line(cp866(" * Origin: Станция у Арбата (2:5020/777)"))
        .line("SEEN-BY: 280/1 5020/777 5555")
        .kludge("PATH: 5020/777 280/1");
    out.push_back(d);
  }
  {
    Draft d{"rusysop", 2, "Olga Petrova", std::string(kOlgaAddr), "Sergey Ivanov",
            std::string(kDemoAddress), koi8r("Ответ из Питера"), {2023, 12, 16, 9, 12, 30}, 0, 1,
            false, {}};
    d.body.kludge("MSGID: 2:5030/1957 657d6a11")
        .kludge("REPLY: 2:5020/777 657cbf3c")
        .kludge("CHRS: KOI8-R 2");
    for (const char* l : {"Здравствуй, Сергей!", "",
                          "А мой редактор пишет в KOI8-R, как принято в Unix. Строка CHRS",
                          "говорит об этом, и читающая программа предлагает переключиться.", "",
                          "Ольга", "", "--- Pero 1.0"})
      d.body.line(koi8r(l));
    d.body.line(koi8r(" * Origin: Белые ночи (2:5030/1957)"))
        .line("SEEN-BY: 280/1 5020/777 5030/1957 5555")
        .kludge("PATH: 5030/1957 280/1");
    out.push_back(d);
  }
}

// UTF8.CHAT carries UTF-8 text: the first message names its set in a CHRS line, the second
// names none and is found to be UTF-8 by its bytes.
void utf8Chat(std::vector<Draft>& out) {
  {
    Draft d{"utf8", 1, "Jürgen Weiß", std::string(kJuergenAddr), "All",
            std::string(kDemoAddress), "Grüße, Привет, 你好 ☕", {2023, 12, 17, 10, 0, 0}, 0, 0,
            false, {}};
    d.body.kludge("MSGID: 2:240/33 657ec5a0")
        .kludge("PID: Kellerpost 0.8")
        .kludge("CHRS: UTF-8 4");
    d.body.lines({"Hallo zusammen!", "",
                  "Diese Area ist in UTF-8 geschrieben: eine Zeile CHRS: UTF-8 4 sagt es.",
                  "Deutsch: Grüße aus München, schöne Straßen, Bäcker und Käse.",
                  "Русский: Привет из Москвы, съешь ещё булок.",
                  "中文: 你好，世界。日本語: こんにちは。",
                  "한국어: 안녕하세요.",
                  "Ein Emoji: ☕ und 😀, jedes zwei Spalten breit.", "",
                  "  ┌──────────┬────────┐",
                  "  │ Knoten   │ Stadt  │",
                  "  ├──────────┼────────┤",
                  "  │ 2:240/33 │ München│",
                  "  └──────────┴────────┘", "",
                  "Jürgen", "", "--- Kellerpost 0.8"})
        .line(" * Origin: Bierkeller-BBS, München (2:240/33)")
        .line("SEEN-BY: 240/33 280/1 5555")
        .kludge("PATH: 240/33 280/1");
    out.push_back(d);
  }
  {
    Draft d{"utf8", 2, "Sergey Ivanov", std::string(kSergeyAddr), "Jürgen Weiß",
            std::string(kDemoAddress), "Re: Grüße, Привет, 你好 ☕", {2023, 12, 17, 12, 30, 0}, 0,
            1, false, {}};
    d.body.kludge("MSGID: 2:5020/777 657ee2f1").kludge("REPLY: 2:240/33 657ec5a0");
    d.body.lines({"Привет, Jürgen!", "",
                  "Мой редактор не пишет строку CHRS,",
                  "но текст — правильный UTF-8, и",
                  "читающая программа это видит сама.", "",
                  "Сергей", "", "--- Pero 1.0"})
        .line(" * Origin: Станция у Арбата (2:5020/777)")
        .line("SEEN-BY: 240/33 280/1 5020/777 5555")
        .kludge("PATH: 5020/777 280/1");
    out.push_back(d);
  }
}

// Reply links as a reply linker leaves them: replyTo points back, the original's nextReply
// points to its first answer, and a later answer hangs at the end of that chain.
void linkThreads(std::vector<Draft>& drafts) {
  auto find = [&](const std::string& area, uint16_t n) -> Draft* {
    for (Draft& d : drafts) {
      if (d.area == area && d.number == n) return &d;
    }
    return nullptr;
  };
  std::vector<Draft*> order;
  for (Draft& d : drafts) order.push_back(&d);
  std::sort(order.begin(), order.end(), [](const Draft* a, const Draft* b) {
    return a->area != b->area ? a->area < b->area : a->number < b->number;
  });
  for (Draft* d : order) {
    if (d->replyTo == 0) continue;
    Draft* cur = find(d->area, d->replyTo);
    for (size_t guard = 0; cur != nullptr && cur->nextReply != 0 && guard < drafts.size(); ++guard) {
      cur = find(cur->area, cur->nextReply);
    }
    if (cur != nullptr) cur->nextReply = d->number;
  }
}

NetAddress netNode(const NetAddress& a) { return NetAddress{0, a.net, a.node, 0}; }

// Words 2 and 3 of the first body line that starts with ^A and the name.
std::string kludgeValue(std::string_view body, std::string_view name) {
  std::string marker = "\x01" + std::string(name);
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\r', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    if (line.starts_with(marker)) {
      std::string_view w2 = wordAt(line, 2);
      std::string_view w3 = wordAt(line, 3);
      return w3.empty() ? std::string(w2) : std::string(w2) + " " + std::string(w3);
    }
    start = end + 1;
  }
  return "";
}

std::vector<std::string> logicalLinesOf(std::string_view body) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // 0x8D is a soft line end only before a LF; alone it is a character.
    bool softEnd = c == '\x8d' && i + 1 < body.size() && body[i + 1] == '\n';
    if (c == '\0' || c == '\n' || softEnd) continue;
    if (c == '\r') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

const std::vector<NetAddress>& demoOwnAddresses() {
  static const std::vector<NetAddress> own = {parseAddress(kDemoAddress, false),
                                              parseAddress(kSysopAka, false)};
  return own;
}

bool ownAddress(const NetAddress& a) {
  for (const NetAddress& o : demoOwnAddresses()) {
    if (o.net == a.net && o.node == a.node && o.point == a.point &&
        (o.zone == 0 || a.zone == 0 || o.zone == a.zone)) {
      return true;
    }
  }
  return false;
}

std::string messageName(const DemoArea& a, uint16_t n) {
  return std::to_string(n) + (a.upperCaseNames ? ".MSG" : ".msg");
}

std::string lastReadName(const DemoArea& a) { return a.upperCaseNames ? "LASTREAD" : "lastread"; }

// The directory as AREAS.BBS names it: the techtalk area was moved from DOS, its directory is
// upper case on disk and lower case in the list (names are matched without regard to case).
std::string listedDir(const DemoArea& a) {
  std::string d = a.dir;
  if (a.upperCaseNames) {
    std::string tail = d.substr(d.rfind('/', d.size() - 2) + 1);
    d = d.substr(0, d.size() - tail.size()) + lowerAscii(tail);
  }
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

constexpr std::string_view kLinuxOriginLine = "Kavel Demo BBS - the Linux corner";
constexpr std::string_view kPassThroughLine = "P NODELIST.Z2          2:280/1";

// ---- Nodelist ----------------------------------------------------------------------------

// The raw nodelist and pointlist as a sysop gets them; kavel-nodelist's code compiles them into
// the nodelist directory, so the demo names the systems behind its addresses.
std::string demoNodelistText() {
  std::string t =
      ";A Demo Nodelist for Friday, January 5, 2024 -- Day number 005 : 00000\r\n"
      ";A\r\n"
      ";S The systems the messages of the KAVEL demo come from.\r\n"
      ";\r\n"
      "Zone,1,North_America_ZC,Saint_Louis_MO,Mona_Zone,1-314-5550000,33600,CM\r\n"
      "Host,105,Austin_Net,Austin_TX,Ned_Host,1-512-5550105,33600,CM\r\n"
      ",6,Lone_Star_Echo_Station,Austin_TX,Maria_Lopez,1-512-5550006,33600,CM,XA\r\n"
      "Zone,2,Fidonet_Europe_Gate,Amsterdam_NL,Anna_Zonecoord,31-20-5550000,33600,CM\r\n"
      "Region,28,Region_28,Utrecht_NL,Gerrit_Region,31-30-5555555,33600,CM\r\n"
      "Host,280,Net_280_Coordination,Utrecht_NL,Hanna_Host,31-30-5556666,33600,CM,IBN\r\n"
      "Hub,1,Hub_of_net_280,Utrecht_NL,Rolf_Hansen,31-30-5557777,33600,CM,IBN\r\n"
      ",5,Bobs_BBS,Utrecht,Bob_de_Vries,31-30-5558888,33600,CM\r\n"
      ",77,Koelner_Mailbox,Koeln_DE,Oskar_Mueller,49-221-5550077,33600,CM,XA\r\n"
      "Hold,90,Summer_Break_BBS,Zeist_NL,Ida_Hold,31-30-5559999,9600\r\n"
      "Down,91,Broken_Modem,Nieuwegein_NL,Jan_Down,31-30-5550091,2400\r\n"
      "Pvt,5555,Kavel_Demo_BBS,Utrecht_NL,Demo_Sysop,-Unpublished-,33600,CM,IBN\r\n";
  return t + "\x1A";
}

std::string demoPointlistText() {
  return ";S Pointlist of net 280\r\n"
         "Boss,2:280/5555\r\n"
         ",3,Sams_Point,Utrecht_NL,Sam_Pointer,-Unpublished-,9600\r\n"
         "Boss,2:280/1\r\n"
         ",7,Kens_point_in_the_attic,Utrecht_NL,Ken_Tanaka,-Unpublished-,9600\r\n";
}

// Writes one file of the demo; a failure says which file and why.
bool writeSaying(const std::string& path, std::string_view data, std::string* error) {
  if (writeFileAtomic(path, data) == 0) return true;
  *error = "cannot write \"" + path + "\": " + fileErrorReason(path, errno);
  return false;
}

// Writes the raw lists and what the compiler makes of them into the nodelist directory.
bool writeDemoNodelist(const std::string& root, std::string* error) {
  const std::string dir = root + std::string(kDemoNodelistDir) + "/";
  std::error_code ec;
  fs::create_directories(dir, ec);
  NodelistCompileOptions options;
  options.boss = parseAddress(kDemoAddress, false);
  options.pointNet = kDemoPointNet;
  const std::string nodelist = demoNodelistText(), pointlist = demoPointlistText();
  NodelistCompileResult r =
      compileNodelist(nodelist, kDemoRawNodelistName, pointlist, kDemoPointlistName, options);
  const std::pair<std::string_view, const std::string*> files[] = {
      {kDemoRawNodelistName, &nodelist}, {kDemoPointlistName, &pointlist},
      {"NODELIST.IDX", &r.index},        {"NODELIST.DAT", &r.data},
      {"FIDOUSER.LST", &r.userList}};
  for (const auto& [name, bytes] : files) {
    if (!writeSaying(dir + std::string(name), *bytes, error)) return false;
  }
  return true;
}

std::string configText(const DemoSystem& s) {
  auto dirOf = [&](const std::string& key) {
    for (const DemoArea& a : s.areas) {
      if (a.key == key) return a.dir.substr(0, a.dir.size() - 1);
    }
    return std::string();
  };
  std::string t;
  t += "; KAVEL.CFG of the demo system, built by kavel-demo.\n";
  t += "; Rebuild with: kavel-demo " + s.root + "\n\n";
  t += "SYSOP       " + std::string(kDemoSysop) + "\n";
  t += "SYSTEM      " + std::string(kDemoSystem) + "\n";
  t += "NODE        " + std::string(kDemoAddress) + "\n";
  t += "NODE        " + std::string(kSysopAka) + "        ; othernet AKA\n";
  t += "NODELIST    " + s.root + std::string(kDemoNodelistDir) + "\n";
  t += "POINTNET    " + std::to_string(kDemoPointNet) + "        ; our points, from the pointlist\n";
  t += "USEMSGID\n";
  t += "READCHARSET                 ; a message's CHRS or CHARSET line asks to switch\n";
  t += "SCANAREAS\n";
  t += "LOGFILE     " + s.root + std::string(kDemoLogName) + "\n\n";
  t += "; number,kind,name,tag,path\n";
  t += "AREA 1,M,Netmail,," + dirOf("netmail") + "\n";
  t += "AREA 2,L,Local notes,," + dirOf("local") + "\n";
  t += "STOREAREA   " + dirOf("store") + "\n\n";
  t += "; the echo areas come from the tosser's list\n";
  t += "AREASBBS    " + s.root + std::string(kDemoAreasBbsName) + "\n";
  return t;
}

std::string areasBbsText(const DemoSystem& s) {
  std::string t;
  t += std::string(kDemoSystem) + " ! " + std::string(kDemoSysop) + "\r\n";
  t += "; echo areas of 2:280/5555 - directory, tag, links\r\n";
  for (const DemoArea& a : s.areas) {
    if (a.kind != kAreaEcho) continue;
    std::string line = listedDir(a);
    line += ' ';
    line += a.echoTag;
    line += a.echoTag == "LINUX.GENERAL" ? " 2:280/1 1:105/6" : " 2:280/1";
    t += line + "\r\n";
  }
  t += "!" + s.root + std::string(kDemoJamBase) + " " + std::string(kDemoJamTag) + " 2:280/1\r\n";
  t += std::string(kPassThroughLine) + "\r\n";
  return t;
}

// The JAM echo area: a short thread of an uplink and a point, and a message to the sysop, as a
// tosser stores them (subfields for names, addresses, kludges, SEEN-BY and PATH).
std::string writeDemoJamArea(const std::string& root) {
  const std::string base = root + std::string(kDemoJamBase);
  const uint32_t date = 1798656000u;  // 30 Dec 26  18:40:00
  std::error_code ec;
  fs::create_directories(fs::path(base).parent_path(), ec);
  if (ec) return ec.message();
  if (jam::Status s = jam::createBase(base, 1, date); !s.ok()) return s.text();
  struct Text {
    const char *from, *to, *subject, *origin, *msgId, *replyId;
    std::string text;
  } texts[] = {
      {"Bob Uplink", "All", "Welcome to a JAM area", "2:280/1", "2:280/1 6b36c001", "",
       "Hello all,\r\r"
       "this echo lives in a JAM message base, as tossers like crashmail keep\r"
       "echomail today: four files (JAMTEST.jhr, .jdt, .jdx and .jlr) in place of\r"
       "one file per message. It is read, answered and tended like any other area;\r"
       "the last-read pointer is kept in the base's .jlr under the sysop's name.\r\r"
       "--- Tosser 1.7\r * Origin: The uplink (2:280/1)\r"},
      {"Carol Point", "Bob Uplink", "Re: Welcome to a JAM area", "2:280/5555.3",
       "2:280/5555.3 6b36d001", "2:280/1 6b36c001",
       "Hi Bob,\r\rthe reply links of a JAM base (ReplyTo, Reply1st, ReplyNext) walk the\r"
       "thread: the reader's thread keys follow them.\r\r"
       "--- Point Editor 2\r * Origin: Carol's point (2:280/5555.3)\r"},
      {"Bob Uplink", kDemoSysop.data(), "Your JAM base", "2:280/1",
       "2:280/1 6b36e001", "",
       "Hello sysop,\r\rkill a message here and it is marked deleted in the base; the\r"
       "tosser's pack removes it later.\r\r--- Tosser 1.7\r * Origin: The uplink (2:280/1)\r"},
  };
  jam::Writer w;
  if (jam::Status s = w.open(base); !s.ok()) return s.text();
  uint32_t when = date;
  for (const Text& t : texts) {
    jam::MessageHeader h;
    h.add(jam::kOAddress, t.origin);
    h.add(jam::kSenderName, t.from);
    h.add(jam::kReceiverName, t.to);
    h.add(jam::kSubject, t.subject);
    h.add(jam::kMsgId, t.msgId);
    if (*t.replyId != '\0') h.add(jam::kReplyId, t.replyId);
    h.add(jam::kPid, "Tosser 1.7");
    h.add(jam::kSeenBy2D, "280/1 5555");
    h.add(jam::kPath2D, "280/1");
    h.attribute = jam::kMsgTypeEcho;
    h.dateWritten = when;
    h.dateReceived = h.dateProcessed = when + 300;
    when += 3 * 3600;
    if (jam::Status s = w.append(h, t.text); !s.ok()) return s.text();
  }
  if (jam::Status s = w.setReplyLinks(1, 0, 2, 0); !s.ok()) return s.text();
  if (jam::Status s = w.setReplyLinks(2, 1, 0, 0); !s.ok()) return s.text();
  return {};
}

constexpr std::string_view kMarkerText =
    "This directory holds the KAVEL demo system: a small FidoNet node, 2:280/5555, with a\n"
    "netmail area, a local area, a store area and seven echo areas listed in AREAS.BBS\n"
    "(one of them a JAM message base).\n"
    "It was built by kavel-demo; running kavel-demo over it again rebuilds it from\n"
    "scratch, and every message written into it meanwhile is lost.\n";

bool validDirectoryName(const std::string& path, std::string* error) {
  for (char c : path) {
    if (c == ' ' || c == ';' || c == '%' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      *error = "the directory \"" + path +
               "\" contains a blank, ';', '%', '\\' or a control character, which KAVEL.CFG "
               "and AREAS.BBS cannot name; choose another directory";
      return false;
    }
  }
  return true;
}

// Every name in dir that equals name without regard to case.
std::vector<std::string> namesNoCase(const std::string& dir, std::string_view name) {
  std::vector<std::string> found;
  listDirectory(dir, [&](std::string_view n, bool) {
    if (equalsNoCase(n, name)) found.emplace_back(n);
  });
  return found;
}

}  // namespace

DemoSystem describeDemoSystem(const std::string& root) {
  DemoSystem s;
  s.root = withTrailingSeparator(root);
  s.configPath = s.root + std::string(kDemoConfigName);
  const std::string mail = s.root + std::string(kDemoMailDir) + "/";
  s.areas = {
      {"netmail", "Netmail", "", mail + "netmail/", kAreaNetmail, false, DemoLastRead::kWord, 1},
      {"local", "Local notes", "", mail + "local/", kAreaLocal, false, DemoLastRead::kNone, 0},
      {"store", std::string("KAVEL_STORE"), "", mail + "store/", kAreaNetmail, false,
       DemoLastRead::kNone, 0},
      {"fidotest", "FIDOTEST", "FIDOTEST", mail + "echo/fidotest/", kAreaEcho, false,
       DemoLastRead::kWord, 2},
      {"linux", "LINUX.GENERAL", "LINUX.GENERAL", mail + "echo/linux.general/", kAreaEcho, false,
       DemoLastRead::kEmpty, 0},
      {"techtalk", "TECH.TALK", "TECH.TALK", mail + "echo/TECHTALK/", kAreaEcho, true,
       DemoLastRead::kWord, 7},
      {"euro", "EURO.CHAT", "EURO.CHAT", mail + "echo/euro.chat/", kAreaEcho, false,
       DemoLastRead::kNone, 0},
      {"rusysop", "RU.SYSOP", "RU.SYSOP", mail + "echo/ru.sysop/", kAreaEcho, false,
       DemoLastRead::kNone, 0},
      {"utf8", "UTF8.CHAT", "UTF8.CHAT", mail + "echo/utf8.chat/", kAreaEcho, false,
       DemoLastRead::kNone, 0},
  };

  std::vector<Draft> drafts;
  netmail(drafts);
  fidotest(drafts);
  linuxGeneral(drafts);
  techTalk(drafts);
  localNotes(drafts);
  euroChat(drafts);
  ruSysop(drafts);
  utf8Chat(drafts);
  composeMaterial(drafts, s.root);
  linkThreads(drafts);

  const NetAddress main = parseAddress(kDemoAddress, false);
  for (Draft& d : drafts) {
    const DemoArea* area = nullptr;
    for (const DemoArea& a : s.areas) {
      if (a.key == d.area) area = &a;
    }
    if (area == nullptr) continue;
    DemoMessage m;
    m.areaKey = d.area;
    m.number = d.number;
    m.path = area->dir + messageName(*area, d.number);

    MsgHeader& h = m.stored;
    assignCut(h.fromName, cp437(d.from), kNameMax);
    assignCut(h.toName, cp437(d.to), kNameMax);
    assignCut(h.subject, cp437(d.subject), kSubjectMax);
    NetAddress from = parseAddress(d.fromAddr, false);
    NetAddress to = parseAddress(d.toAddr, false);
    h.origAddr = netNode(from);
    h.destAddr = netNode(to);
    h.routeTo = h.destAddr;
    h.routeFrom = h.origAddr;
    h.attributes = d.attributes;
    h.replyTo = d.replyTo;
    h.nextReply = d.nextReply;
    if (d.kavelDate) {
      std::string t = dateText(d.when.year, d.when.month, d.when.day, d.when.hour, d.when.minute,
                               d.when.second);
      h.dateText = t.substr(0, t.find('\0'));
    } else {
      h.dateText = ftsDateText(d.when);
      h.writtenStamp = dosStamp(d.when);
      if (area->kind == kAreaNetmail) h.arrivedStamp = dosStamp(d.when);
    }

    m.body = d.body.bytes;
    m.body += '\0';
    m.logicalLines = logicalLinesOf(m.body);
    m.msgId = kludgeValue(m.body, "MSGID:");
    m.replyId = kludgeValue(m.body, "REPLY:");

    switch (area->kind) {
      case kAreaNetmail:
        m.origAddr = from;
        m.destAddr = to;
        if (m.origAddr.zone == 0) m.origAddr.zone = main.zone;
        if (m.destAddr.zone == 0) m.destAddr.zone = main.zone;
        break;
      case kAreaEcho: {
        // The origin of an echomail message is the address at the end of its origin line.
        for (const std::string& l : m.logicalLines) {
          if (l.starts_with(" * Origin: ")) {
            size_t open = l.rfind('(');
            m.origAddr = parseAddress(l.substr(open + 1, l.size() - open - 2), false);
            break;
          }
        }
        m.destAddr = h.destAddr;
        break;
      }
      default:
        m.origAddr = h.origAddr;
        m.destAddr = h.destAddr;
        break;
    }
    std::string toUpper = upperCase(h.toName);
    m.toSysop = (toUpper == upperCase(kDemoSysop) || toUpper == "SYSOP") && ownAddress(m.destAddr);
    s.messages.push_back(std::move(m));
  }
  std::sort(s.messages.begin(), s.messages.end(), [](const DemoMessage& a, const DemoMessage& b) {
    return a.path < b.path;
  });
  return s;
}

bool buildDemoSystem(const std::string& dir, DemoSystem* built, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (dir.empty()) {
    *error = "no directory given";
    return false;
  }
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(dir), ec).lexically_normal();
  if (ec) {
    *error = "cannot find the directory \"" + dir + "\": " + ec.message();
    return false;
  }
  std::string root = abs.string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!validDirectoryName(root, error)) return false;
  if (root == "/") {
    *error = "will not build the demo system in the root directory";
    return false;
  }
  root += '/';

  fs::create_directories(root, ec);
  if (ec || !directoryExists(root)) {
    *error = "cannot create the directory \"" + root + "\": " + ec.message();
    return false;
  }

  // Only a directory this tool built is cleared: anything else that looks like a FidoNet
  // system may be somebody's real mail.
  const std::string_view owned[] = {kDemoConfigName, kDemoAreasBbsName, kDemoMailDir,
                                    kDemoLogName, "KAVEL.OUT", kDemoNodelistDir};
  if (namesNoCase(root, kDemoMarkerName).empty()) {
    for (std::string_view name : {kDemoConfigName, kDemoAreasBbsName, kDemoMailDir}) {
      if (!namesNoCase(root, name).empty()) {
        *error = "\"" + root + "\" already holds " + std::string(name) +
                 " and was not built by kavel-demo; it is left alone";
        return false;
      }
    }
  }
  // The marker comes first, so an interrupted build can be rebuilt.
  if (!writeSaying(root + std::string(kDemoMarkerName), kMarkerText, error)) return false;
  for (std::string_view name : owned) {
    for (const std::string& n : namesNoCase(root, name)) {
      fs::remove_all(root + n, ec);
      if (ec) {
        *error = "cannot remove \"" + root + n + "\": " + ec.message();
        return false;
      }
    }
  }

  DemoSystem s = describeDemoSystem(root);
  for (const DemoArea& a : s.areas) {
    fs::create_directories(a.dir, ec);
    if (ec) {
      *error = "cannot create \"" + a.dir + "\": " + ec.message();
      return false;
    }
  }
  auto write = [&](const std::string& path, std::string_view data) {
    return writeSaying(path, data, error);
  };
  for (const DemoMessage& m : s.messages) {
    if (!write(m.path, std::string(storedHeaderBytes(storeHeader(m.stored))) + m.body)) return false;
  }
  for (const DemoArea& a : s.areas) {
    const std::string lr = a.lastReadKind == DemoLastRead::kWord ? lastReadBytes(a.lastRead) : "";
    if (a.lastReadKind != DemoLastRead::kNone && !write(a.dir + lastReadName(a), lr)) return false;
    if (a.key == "linux" && !write(a.dir + "ORIGIN", std::string(kLinuxOriginLine) + "\r\n")) {
      return false;
    }
    if (a.key == "euro" && !write(a.dir + "CHARSET", std::string(kDemoEuroCharset) + "\r\n")) {
      return false;
    }
    if (a.key == "rusysop" && !write(a.dir + "CHARSET", std::string(kDemoRuCharset) + "\r\n")) {
      return false;
    }
    if (a.key == "utf8" && !write(a.dir + "CHARSET", std::string(kDemoUtf8Charset) + "\r\n")) {
      return false;
    }
  }
  // The file of the demo's file attach, where its subject names it.
  fs::create_directories(root + std::string(kAttachDir), ec);
  if (!write(root + std::string(kAttachDir) + std::string(kAttachName), kAttachText)) return false;
  if (!writeDemoNodelist(root, error)) return false;
  if (std::string e = writeDemoJamArea(root); !e.empty()) {
    *error = "cannot write the JAM area: " + e;
    return false;
  }
  if (!write(root + std::string(kDemoAreasBbsName), areasBbsText(s))) return false;
  if (!write(s.configPath, configText(s))) return false;
  if (built != nullptr) *built = std::move(s);
  return true;
}

}  // namespace kavel
