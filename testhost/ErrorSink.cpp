#include "testhost/ErrorSink.h"

#include <exception>
#include <stdexcept>

namespace testhost {

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::invalid_argument& e) {
    return std::string("std::invalid_argument: ") + e.what();
  } catch (const std::out_of_range& e) {
    return std::string("std::out_of_range: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("std::exception: ") + e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace testhost
