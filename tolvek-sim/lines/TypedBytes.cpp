// Typed bytes decoded with mbrtowc, a byte that starts no character kept as one of its own.
#include "tolvek-sim/lines/TypedBytes.h"

#include <climits>
#include <cstdlib>

namespace tolvek_sim {

namespace {

/// The first of the characters that stand for a byte kept as it is.
constexpr wchar_t kKeptByte = 0xdc00;

// Where char is signed, a byte above 0x7f would be negative without the cast and land below
// kKeptByte.
wchar_t keptByte(char byte) { return kKeptByte + static_cast<unsigned char>(byte); }

}  // namespace

void ByteDecoder::take(char byte, std::wstring& characters) {
  pending_ += byte;
  while (!pending_.empty()) {
    // The state is fresh on each try because pending_ is decoded again from its first byte.
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t size = std::mbrtowc(&character, pending_.data(), pending_.size(), &state);
    if (size == static_cast<std::size_t>(-2)) return;
    // A character decoded into the kept range is refused too, or bytesOf() would shrink it to one
    // byte. In UTF-8, 0xC3 followed by 'a' gives U+DCC3, and the loop then decodes 'a' by itself.
    if (size == static_cast<std::size_t>(-1) ||
        (character >= kKeptByte && character <= kKeptByte + 0xff)) {
      // The first byte starts no character; those after it may.
      characters += keptByte(pending_.front());
      pending_.erase(0, 1);
      continue;
    }
    characters += character;
    // mbrtowc returns 0 for a null character, which still used up one byte.
    pending_.erase(0, size == 0 ? 1 : size);
  }
}

void ByteDecoder::finish(std::wstring& characters) {
  for (const char byte : pending_) characters += keptByte(byte);
  pending_.clear();
}

std::wstring charactersOf(std::string_view bytes) {
  ByteDecoder decoder;
  std::wstring characters;
  for (const char byte : bytes) decoder.take(byte, characters);
  decoder.finish(characters);
  return characters;
}

std::string bytesOf(std::wstring_view characters) {
  std::string bytes;
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  for (const wchar_t character : characters) {
    if (character >= kKeptByte && character <= kKeptByte + 0xff) {
      bytes += static_cast<char>(character - kKeptByte);
      continue;
    }
    const std::size_t size = std::wcrtomb(encoded, character, &state);
    // A character the locale cannot encode is dropped, and the state is reset because a failed
    // conversion leaves it unspecified.
    if (size == static_cast<std::size_t>(-1)) {
      state = {};
      continue;
    }
    bytes.append(encoded, size);
  }
  return bytes;
}

}  // namespace tolvek_sim
