// The printer ports LPT1 and LPT2. Linux has no such devices, so each port is a setting, the
// environment variable KAVEL_LPT1 or KAVEL_LPT2: a path (a device such as /dev/usb/lp0, or a
// plain file), opened create/truncate and given the exact bytes; or "|command", run through
// /bin/sh with the text on its standard input in UTF-8, as spoolers expect (converted from the
// screen's code page when it is in that; a printed message is UTF-8 already). Both default to
// "|lpr" (the CUPS client).
#pragma once

#include <string>
#include <string_view>

namespace kavel {

constexpr std::string_view kDefaultPrinterSetting = "|lpr";
constexpr std::string_view kPrinterSettingPrefix = "KAVEL_LPT";

// DOS's "device write fault": what a printer that does not take the text gives.
constexpr int kDosDeviceWriteFault = 160;

// How long a print command may go without taking text or ending before it is stopped.
constexpr int kPrintStallMs = 30000;

// 1 for "LPT1", 2 for "LPT2" (any case, a trailing colon allowed, blanks around ignored);
// 0 for every other name.
int printerPort(std::string_view name);
// The setting of port 1 or 2: its environment variable with blanks around removed, or "|lpr"
// when that is unset or empty.
std::string printerSetting(int port);

struct PrintResult {
  int dosError = 0;     // 0 = the text was taken
  std::string message;  // what a failing command said (its output, at most a few lines), or
                        // "exit code N" / "signal N" when it said nothing
  bool ok() const { return dosError == 0; }
};

// The code page of a text that is UTF-8 already: it goes to a command as it is.
constexpr int kUtf8CodePage = 65001;

// Sends text to port 1 or 2 as its setting says. codePage (437, 866 or kUtf8CodePage) is the
// code page of the text, for the conversion to UTF-8 on the way to a command.
PrintResult printText(int port, std::string_view text, int codePage);
// The same for a setting as printerSetting gives it.
PrintResult printToSetting(std::string_view setting, std::string_view text, int codePage);

// Runs command through /bin/sh -c with input on its standard input; its standard output and
// error are taken in (never the terminal's), the first 4 KiB kept for the message. The
// command runs in a session of its own, so it cannot reach the terminal KAVEL draws on. It is
// always waited for (no zombie); a command that neither takes input nor ends for stallMs is
// killed. A command that fails gives kDosDeviceWriteFault with its message.
PrintResult runPrintCommand(const std::string& command, std::string_view input,
                            int stallMs = kPrintStallMs);

// Text of code page 437 or 866 in UTF-8 (kUtf8CodePage: as it is; any other code page is
// taken as 437). Bytes below
// 0x80 stay as they are, so line ends and the form feed pass unchanged.
std::string codePageToUtf8(std::string_view text, int codePage);

// What a test takes the text a port would get with, instead of printing it.
using PrintOverride = PrintResult (*)(int port, std::string_view text);

}  // namespace kavel
