// What every tool of KAVEL does alike on its command line and in its messages: options are
// never taken for file names, --help and --version answer at once, a usage error exits 2,
// file errors name their reason, and bytes read from an input file reach the terminal only
// as printable text.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// Exit code of a wrong command line, for every tool.
constexpr int kToolUsageError = 2;

// One option of a tool. A value option is given as "-o FILE", "--output FILE" or
// "--output=FILE"; a switch takes no value.
struct ToolOption {
  std::string_view name;       // the long name, "--output"
  std::string_view shortName;  // "-o", or "" for none
  bool takesValue = false;
};

struct ToolCommandLine {
  bool help = false;     // --help or -h
  bool version = false;  // --version or -V
  std::map<std::string, std::string, std::less<>> values;  // by long name; a switch maps to ""
  std::vector<std::string> operands;                       // everything that is not an option

  bool has(std::string_view name) const { return values.find(name) != values.end(); }
  std::string value(std::string_view name, std::string fallback = {}) const;
};

// Parses args against the tool's options. Anything beginning with '-' (a lone "-" aside) is an
// option: one not in the table is an error, never a file name; "--" ends the options, so a
// file named "-x" is given as "-- -x". Gives "" or the error to show (without the tool's
// name). --help and --version stop the parse: the tool answers them whatever else was given.
std::string parseToolCommandLine(const std::vector<std::string>& args,
                                 std::span<const ToolOption> options, ToolCommandLine& out);

// The standard answers: "TOOL (KAVEL 3.00)" for --version, and for a usage error the error
// with the hint to --help ("TOOL: ERROR\nTry TOOL --help.\n").
std::string toolVersionText(std::string_view tool);
std::string toolUsageErrorText(std::string_view tool, std::string_view error);

// What a tool answers before doing anything: --help (the usage) and --version on out with exit
// code 0, else a usage error (the parse's or the tool's own about its operands, "" for none) on
// err with exit code 2. -1 when it is none of them and the tool goes on.
int toolFirstAnswer(std::string_view tool, std::string_view usage, const ToolCommandLine& cl,
                    const std::string& error, std::string& out, std::string& err);
// The same, written to standard output and standard error.
int toolFirstAnswer(std::string_view tool, std::string_view usage, const ToolCommandLine& cl,
                    const std::string& error);

// Why a file could not be read or written, from the errno of the failure; a name that is a
// directory, a pipe or a device (which the tools refuse rather than wait on) says so.
std::string fileErrorReason(const std::string& path, int err);

// Reads a whole input file of at most maxBytes. Only a regular file is read: a pipe or a
// device under the name is refused at once instead of waited on. False with the reason.
bool readInputFile(const std::string& path, std::string& out, size_t maxBytes, std::string& reason);

// Bytes as a terminal may show them: control bytes, DEL and every byte from 0x80 on that is
// not part of a well-formed UTF-8 character of U+00A0 and up (so also the C1 controls) are
// written as \xNN, and a backslash as \\: an escape sequence in a nodelist line cannot reach
// the terminal. At most maxBytes of the input, "..." marking the cut.
std::string printableBytes(std::string_view bytes, size_t maxBytes = 80);

// Whether the C library's iconv knows the set and it maps single bytes: every byte alone is a
// character or an invalid byte, none only the start of one (UTF-8, UTF-16, the CJK sets) and
// none a shift without a character (the stateful sets). The screen and message code pages of
// KAVEL are all single-byte.
bool singleByteCharset(const std::string& iconvName);

// "1 page", "2 pages": the count with the singular or the plural noun.
std::string countOf(size_t n, std::string_view one, std::string_view many);

}  // namespace kavel
