#pragma once
// Key values read as the pose needs them. Each gives nothing for a value of a kind that does
// not convert, and the field it was meant for stays as it was.
#include <optional>
#include <string>

#include "vlib/any.h"

namespace articulated {

// A real directly, else the value converted to one.
std::optional<float> ReadReal(const any::CAny& value);
// A boolean directly; an integer is true when not 0; a real, or a text read as a real, from 0.5 up.
std::optional<bool> ReadBool(const any::CAny& value);
// An integer directly, else the value converted to one.
std::optional<long long> ReadInteger(const any::CAny& value);
// A text directly; a number as its text, a boolean as "true" or "false".
std::optional<std::string> ReadText(const any::CAny& value);

}  // namespace articulated
