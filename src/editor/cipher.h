// The text cipher: a block encrypted with a password travels as printable text between two
// marker lines; the same password decrypts it, in the editor (^KE, ^KD) or in the reader
// (Alt-F1). Only the bytes 32..127 change, into bytes 32..127, and every other byte passes
// as it is: so the editor's UTF-8 lines and the bytes of any ASCII-based set they are saved
// in encrypt to the same text, and the editor can work on its lines directly.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

constexpr std::string_view kCipherBeginMarker = "\x01JFCB";
constexpr std::string_view kCipherEndMarker = "\x01JFCE";
constexpr size_t kPasswordMax = 64;

struct CipherState {
  std::string password;      // the one entered last in this run, offered again
  std::vector<uint8_t> key;  // one value 0..127 per password character
  size_t position = 0;       // the key position, advancing over the key cyclically
};
extern CipherState cipherState;

// The key value of one password character (upper-cased first, so case does not matter).
uint8_t cipherKeyValue(char c);
// Sets the password (UTF-8, as typed), its key and position 0; an empty password gives no key.
void setPassword(std::string_view password);
// One character through the key stream (characters outside 32..127 pass unchanged and do not
// advance it).
uint8_t encryptChar(uint8_t c);
uint8_t decryptChar(uint8_t c);

// The password window; true when the user cancelled (Esc, or an empty password, which would
// give no key to encrypt with).
bool askPassword();

// Encrypts lines first..last between a begin and an end marker line; the block grows by one at
// each end to stay on the encrypted lines. Nothing when there is no block, when the markers
// would push the block's end past line 300, or when the password is cancelled.
Redraw encryptBlock(MsgLines& t, EditorState& s);
// Applies a password already given to lines first..last and adds the markers (no question).
// False when there is no room for them.
bool encryptLines(MsgLines& t, int first, int last);
// Asks the password and decrypts the lines between the first begin and the first end marker,
// removing both markers. False (nothing changed) when cancelled or when the text does not hold
// a begin marker followed by an end marker.
bool decryptText(MsgLines& t);
// Decrypts with the password already given (no question).
bool decryptLines(MsgLines& t);

// Alt-F1 in the reader: decrypts the message shown and redraws its body.
void decryptMessageCommand(ReaderState& s);

void resetCipherState();

}  // namespace kavel
