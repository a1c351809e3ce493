#pragma once

#include <cstdint>
#include <string_view>

#include "host/Vector.h"

namespace tolvek::fuzz {

/// What setting tolvek_move_center to a value does to the box, worked out from the rule of
/// the setting alone: the value, trimmed of spaces, is an axis letter and an amount read as
/// std::stoi reads it; the amount is read first, and only x, y and z move the box.
struct CenterShift {
  /// The exception that the change handler ends with.
  enum class Failure { kNone, kOutOfRange, kInvalidArgument };

  Failure failure = Failure::kNone;
  int axis = -1;            ///< 0, 1 or 2 for x, y and z; -1 when the box stays
  std::int32_t amount = 0;  ///< what the box moves along the axis
};

CenterShift centerShift(std::string_view value);

/// `center` moved by `shift`, in single precision.
Vector shifted(Vector center, const CenterShift& shift);

/// The type of the exception as the host names it in its report, "" for none.
const char* exceptionName(CenterShift::Failure failure);

}  // namespace tolvek::fuzz
