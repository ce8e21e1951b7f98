// What every fuzz input needs: a broken invariant that aborts (so the fuzzer keeps the input),
// a scratch directory per process, and a cursor that takes the parts of a structured input
// (lengths, option bytes, key bytes) from its front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_state.h"
#include "ui/keys.h"

namespace kavel {
// The reader's state the targets drive; back to start-up values with resetAll.
extern ReaderState readerState;
}  // namespace kavel

namespace kavel::fuzz {

// Says which invariant broke and aborts.
void require(bool ok, const char* what);

// A directory of this process, on a memory file system when there is one; ends in '/'.
const std::string& scratchDir();
std::string scratchPath(std::string_view name);
// Removes everything inside the scratch directory, so that an input finds it as the first did.
void emptyScratchDir();
void writeFileOrDie(const std::string& path, const uint8_t* data, size_t size);
void writeFileOrDie(const std::string& path, std::string_view bytes);

// The console lines of the configuration readers and start-up steps go here, not to stdout;
// every state back to start-up values.
void resetAll();

// Takes the parts of an input from its front; past the end every part is empty or zero, so
// any input is a valid one.
struct InputCursor {
  std::string_view rest;
  InputCursor(const uint8_t* data, size_t size)
      : rest(reinterpret_cast<const char*>(data), size) {}
  uint8_t byte();
  uint16_t word();  // little-endian
  std::string_view take(size_t n);
};

// Key bytes as the keys a browser or viewer reacts to (arrows, pages, Enter, Esc, letters,
// digits, mouse), so that most random bytes do something.
std::vector<KeyCode> keysFromBytes(std::string_view bytes);

}  // namespace kavel::fuzz
