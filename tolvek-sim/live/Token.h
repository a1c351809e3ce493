// The secret that opens a served session's socket: 128 random bits as 32 hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// The secret that opens a served session's socket: 128 random bits from the system's
/// random source, written as 32 lowercase hexadecimal digits.
class Token {
 public:
  /// Fills the bytes given from a random source; the reason when it could not.
  using RandomSource = std::optional<std::string> (*)(std::array<std::uint8_t, 16>& bytes);
  /// The system's random source.
  static std::optional<std::string> systemRandom(std::array<std::uint8_t, 16>& bytes);

  /// A new token from `source`, or nothing with `error` saying why it gave no random bytes.
  static std::optional<Token> random(std::string& error, RandomSource source = systemRandom);
  /// The token of these bytes, for tests.
  explicit Token(const std::array<std::uint8_t, 16>& bytes);

  /// The 32 digits.
  const std::string& text() const { return text_; }
  /// True when `given` is the token's text. Takes as long whatever `given` holds, for a
  /// given length, so that the time of a refusal tells nothing of the digits.
  bool matches(std::string_view given) const;

 private:
  std::string text_;
};

}  // namespace tolvek_sim
