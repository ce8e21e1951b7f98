// Entry points that feed one outside input (a message file, a configuration file, a command
// line, a last-read file, a data file) through the program's own parsers. The libFuzzer executables call
// one each; the replay test runs the kept corpora and crash inputs through all of them in the
// normal and sanitizer builds. A broken invariant aborts, so the fuzzer reports it as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavel::fuzz {

using InputFn = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
  std::string_view name;  // also the folder of its corpus and regressions under fuzz/
  InputFn run;
};

// A *.MSG file read through readMessage in a netmail and in an echomail area, then drawn.
void runMessageFile(const uint8_t* data, size_t size);
// The bytes after the header through loadBodyFromBytes and through loadBody from a file:
// both must give the same lines and header.
void runMessageBody(const uint8_t* data, size_t size);
// KAVEL.CFG through readConfiguration and checkConfiguration.
void runKavelCfg(const uint8_t* data, size_t size);
// BINKLEY.CFG through readBinkleyCfg.
void runBinkleyCfg(const uint8_t* data, size_t size);
// AREAS.BBS through readAreasBbs.
void runAreasBbs(const uint8_t* data, size_t size);
// Parameters separated by NUL bytes through readCommandLine.
void runCommandLine(const uint8_t* data, size_t size);
// A last-read file through ScanArea, WriteLastRead and ReadLastRead.
void runLastRead(const uint8_t* data, size_t size);

// KAVEL.TLT through parseTranslationFile and loadTranslations; every table put in force.
void runTltFile(const uint8_t* data, size_t size);
// KAVEL.HLP through parseHelpFile, then the help viewer on it under keys taken from the bytes
// after its last whole page.
void runHelpFile(const uint8_t* data, size_t size);
// Help sources (separated by NUL bytes) through the help compiler.
void runHelpSource(const uint8_t* data, size_t size);
// Options, a raw nodelist, NUL, a pointlist through compileNodelist; what it writes is read
// back as KAVEL reads it.
void runRawNodelist(const uint8_t* data, size_t size);
// A crashmail.prefs through kavel-setup's reader and the KAVEL.CFG and AREAS.BBS it makes.
void runCrashmailPrefs(const uint8_t* data, size_t size);
// NODELIST.IDX (after its 2-byte length), flags, browser keys and NODELIST.DAT through the
// look-ups, the reader's header and the node browser.
void runNodelistFiles(const uint8_t* data, size_t size);
// Browser keys, a typed name and FIDOUSER.LST through the binary search, the searches of the
// composing flows and the user browser.
void runUserList(const uint8_t* data, size_t size);

// A body (after its 2-byte length) in the editor, then the rest as raw key bytes; the buffer's
// invariants are checked after every command.
void runEditorKeys(const uint8_t* data, size_t size);
void runEditorUtf8(const uint8_t* data, size_t size);
// A body (after its 2-byte length), the line and the piece size, then a text file imported.
void runImport(const uint8_t* data, size_t size);
// Two option bytes (technical, control lines stripped), then a body quoted for a reply.
void runQuote(const uint8_t* data, size_t size);
// An option byte (the kind of the area written in), then a body whose "CP:" and "CC:" lines
// are processed as after the editor.
void runListLines(const uint8_t* data, size_t size);
// An option byte (which files exist, the case of their names, the stamp written), the ORIGIN
// file, NUL, the CHARSET file; read as on entering an area and saving an echomail message.
void runAreaSettings(const uint8_t* data, size_t size);
// New messages, replies, Kill, Delete (X->Y, First->X, Keep, Marked) and Change Message on a
// small area, as the bytes choose; the reply links are checked after every step.
void runLinks(const uint8_t* data, size_t size);

// A text drawn from the bytes (words, over-long words and URLs, CP866 bytes, 0x8D, empty
// lines, CR, LF and CR LF), imported or typed, saved and read back: the same words in the same
// order and the same hard line ends.
void runText(const uint8_t* data, size_t size);
// Raw bytes from a terminal (keys, escape sequences, mouse reports) through the terminal's key
// decoder on a pseudo-terminal: every key is read, and no more keys than bytes.
void runTerminalKeys(const uint8_t* data, size_t size);
// MACRO texts (key character, text, NUL; up to an empty text) bound and played in the editor
// through the rest of the bytes as keys, with Alt keys and the macro list among them.
void runMacros(const uint8_t* data, size_t size);
// A password (up to NUL) and a body: decrypting it keeps the buffer sound, and a text without
// markers encrypted and decrypted with the password comes back as it was.
void runDecrypt(const uint8_t* data, size_t size);

// Option bytes (a single-byte set, a line width, a read size), then text decoded as UTF-8 and
// in that set, encoded back, laid out in lines, searched and folded.
void runUnicodeText(const uint8_t* data, size_t size);
// A screen code page, then writes (code points from UTF-8, code-page bytes, fills, scrolls,
// windows), each as operation, column, row, length and text: whole characters in every row, no
// control code in a cell, a closed window gives back what it covered.
void runScreenText(const uint8_t* data, size_t size);

// A JAM base: .jhr, .jdx and .jlr (each after its 2-byte length), then the .jdt; walked as the
// reader walks it, then appended to and read back when it reads whole.
void runJamBase(const uint8_t* data, size_t size);

const std::vector<FuzzTarget>& fuzzTargets();
const FuzzTarget* findFuzzTarget(std::string_view name);

}  // namespace kavel::fuzz
