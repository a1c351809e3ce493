// What a value of tolvek_move_center does to the box, from the setting's rule alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/Vector.h"
#include "testhost/ErrorSink.h"

namespace tolvek::fuzz {

/// What setting tolvek_move_center to a value does to the box, worked out from the rule of
/// the setting alone: the value, trimmed of spaces, is an axis letter (x, y or z in either
/// case) and then, after any white space, a whole amount in base 10 with an optional sign
/// and nothing after it but spaces. The letter is looked at first.
struct CenterShift {
  /// Why the change handler refuses the value, if it does.
  enum class Failure { kNone, kEmpty, kNoAxis, kNoAmount, kAfterAmount, kTooFar };

  Failure failure = Failure::kNone;
  int axis = -1;            ///< 0, 1 or 2 for x, y and z; -1 when the box stays
  std::int32_t amount = 0;  ///< what the box moves along the axis
};

CenterShift centerShift(std::string_view value);

/// `center` moved by `shift`, in single precision.
Vector shifted(Vector center, const CenterShift& shift);

/// The kind of error the handler throws: std::out_of_range for an empty value or an amount
/// beyond 32 bits, std::invalid_argument for the rest. Not for kNone.
testhost::HandlerFailure::Kind failureKind(CenterShift::Failure failure);

/// Words that the message of the failure holds, "" for none.
const char* messageWords(CenterShift::Failure failure);

}  // namespace tolvek::fuzz
