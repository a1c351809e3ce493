// Typed bytes turned into the wide characters libedit edits and back, byte for byte.
#pragma once

#include <cwchar>
#include <string>
#include <string_view>

namespace tolvek_sim {

// libedit edits wide characters, decoded from the bytes typed in the user's language
// (LC_CTYPE): a byte that starts no character of it would be lost or turned into another
// character on the way back to bytes. Such a byte is kept as a character of its own that no
// language has, one of the 256 from U+DC00 (low surrogates, which no text holds), so that
// the line comes back byte for byte, and a file name that is no UTF-8 is written as typed.

/// Decodes typed bytes one at a time, as they come.
class ByteDecoder {
 public:
  /// Appends to `characters` those that `byte` completes: none while a character of several
  /// bytes is not whole, or the character, or a byte kept as its own for each byte that
  /// starts none.
  void take(char byte, std::wstring& characters);
  /// Appends the bytes of a character left unfinished, each kept as its own.
  void finish(std::wstring& characters);

 private:
  std::string pending_;  ///< the bytes of a character not yet whole
};

/// The characters of `bytes`, as a ByteDecoder gives them.
std::wstring charactersOf(std::string_view bytes);
/// The bytes of `characters`: each byte kept as its own becomes that byte again.
std::string bytesOf(std::wstring_view characters);

}  // namespace tolvek_sim
