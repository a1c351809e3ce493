// What a handler threw, told apart by kind, and the message made of it, naming what failed.
#include "testhost/ErrorSink.h"

#include <exception>
#include <stdexcept>

namespace testhost {

HandlerFailure currentFailure() {
  using Kind = HandlerFailure::Kind;
  try {
    // With no exception being handled this calls std::terminate. The narrower types are caught
    // before std::exception, their base.
    throw;
  } catch (const std::invalid_argument& e) {
    return {Kind::InvalidArgument, e.what()};
  } catch (const std::out_of_range& e) {
    return {Kind::OutOfRange, e.what()};
  } catch (const std::exception& e) {
    return {Kind::OtherException, e.what()};
  } catch (...) {
    return {Kind::Unknown, "it failed and gave no reason"};
  }
}

std::string failureMessage(const std::string& subject, const HandlerFailure& failure) {
  // With subject "a", the text "a: b" stays as it is and "b" becomes "a: b".
  if (failure.text.starts_with(subject + ": ")) return failure.text;
  return subject + ": " + failure.text;
}

}  // namespace testhost
