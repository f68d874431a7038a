#pragma once
// How a hide or show request moves a figure's opacity: a flag (true: at once; false: at the
// default pace) or the seconds a full change from 0 to 1 takes.
#include <optional>
#include <variant>

namespace velkor::Interface {

using fade_spec_t = std::variant<bool, double>;

// The flag true, or a time of 0 or less.
bool is_instant(const fade_spec_t& spec);
// The time the spec holds; none for a flag. A NaN time counts as none: it would leave the
// opacity NaN for good.
std::optional<double> fade_seconds(const fade_spec_t& spec);

}  // namespace velkor::Interface
