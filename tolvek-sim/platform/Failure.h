// Why something failed, and what a call that may fail gives back: the one way the platform,
// the settings file and the session tell a failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tolvek_sim {

/// Why something could not be done, in a person's words, as a message puts it after a colon:
/// "there is no such file", "it is a FIFO", the system's "Permission denied", "another run
/// held its lock for 10 s". The caller's message says what was being done; the failure says
/// why it was not, and is put in that message byte for byte.
struct Failure {
  std::string reason;  ///< never empty
};

/// What a call that may fail gives back: its value when it went well, and its Failure when
/// not, never both. Expected<> is a call that gives nothing back but whether it went well.
template <class T = void>
class [[nodiscard]] Expected {
 public:
  /// It went well, giving `value`.
  Expected(T value) : value_(std::move(value)) {}
  /// It failed.
  Expected(Failure failure) : failure_(std::move(failure)) {}

  /// True when it went well.
  explicit operator bool() const { return !failure_; }
  /// What it gave, when it went well.
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  /// Why it failed, when it did.
  const Failure& failure() const { return *failure_; }
  /// Why it failed, when it did: the failure's reason.
  const std::string& reason() const { return failure_->reason; }

 private:
  std::optional<T> value_;
  std::optional<Failure> failure_;
};

/// A call that gives nothing back but whether it went well.
template <>
class [[nodiscard]] Expected<void> {
 public:
  /// It went well.
  Expected() = default;
  /// It failed.
  Expected(Failure failure) : failure_(std::move(failure)) {}

  /// True when it went well.
  explicit operator bool() const { return !failure_; }
  /// Why it failed, when it did.
  const Failure& failure() const { return *failure_; }
  /// Why it failed, when it did: the failure's reason.
  const std::string& reason() const { return failure_->reason; }

 private:
  std::optional<Failure> failure_;
};

}  // namespace tolvek_sim
