// The token's bits from getrandom, or rand_s on Windows, compared in time that tells nothing.
#include "tolvek-sim/live/Token.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
// rand_s, which the build declares with _CRT_RAND_S: the system's RtlGenRandom.
#include <stdlib.h>
#else
#include <sys/random.h>
#endif

namespace tolvek_sim {

std::optional<std::string> Token::systemRandom(std::array<std::uint8_t, 16>& bytes) {
#if defined(_WIN32)
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // Each call yields 32 bits, so four words fill the 16 bytes.
    unsigned int word = 0;
    if (rand_s(&word) != 0) return "the system's random source failed";
    std::memcpy(bytes.data() + i, &word, 4);
  }
  return std::nullopt;
#else
  std::size_t filled = 0;
  // A call may give fewer bytes than asked for, so each pass asks for the rest, after those
  // already filled.
  while (filled < bytes.size()) {
    const ssize_t count = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // A signal that interrupts the call before it gives a byte is no failure: the same request is
    // made again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::string("the system's random source failed: ") + std::strerror(errno);
    filled += static_cast<std::size_t>(count);
  }
  return std::nullopt;
#endif
}

std::optional<Token> Token::random(std::string& error, RandomSource source) {
  std::array<std::uint8_t, 16> bytes{};
  // A value here is the reason for failure, so no token is made from bytes left zero or partly
  // filled.
  if (std::optional<std::string> problem = source(bytes)) {
    error = *problem;
    return std::nullopt;
  }
  return Token(bytes);
}

Token::Token(const std::array<std::uint8_t, 16>& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (const std::uint8_t byte : bytes) {
    // The high half goes first and zeros are kept: 0x0f gives "0f", so 16 bytes always make 32
    // digits.
    text_ += kDigits[byte >> 4];
    text_ += kDigits[byte & 15];
  }
}

bool Token::matches(std::string_view given) const {
  if (given.size() != text_.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // A differing bit, once set, stays set: 'a' against 'c' leaves 2, whatever follows.
    difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(text_[i]);
  }
  return difference == 0;
}

}  // namespace tolvek_sim
