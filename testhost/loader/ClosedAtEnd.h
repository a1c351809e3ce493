// A system resource (a file descriptor, a handle) that is closed when its holder goes.
#pragma once

namespace testhost {

/// Holds `Resource` from its opening to the end of the scope, where `close` is called on it
/// unless it is the system's value for none (the opening failed). Neither copied nor moved:
/// one holder closes it once. Any thread; one holder belongs to one.
template <typename Resource, typename Close>
class ClosedAtEnd {
 public:
  /// Takes `resource`, closed with `close` at the end unless it equals `none`.
  ClosedAtEnd(Resource resource, Resource none, Close close)
      : resource_(resource), none_(none), close_(close) {}
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
  ~ClosedAtEnd() {
    if (resource_ != none_) close_(resource_);
  }
  /// The resource, or none.
  Resource get() const { return resource_; }
  /// True when the opening failed.
  bool none() const { return resource_ == none_; }

 private:
  Resource resource_;  ///< what is closed at the end
  Resource none_;      ///< the value that holds nothing
  Close close_;        ///< what closes it
};

}  // namespace testhost
