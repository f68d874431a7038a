#pragma once
// Numbers written as member names of the battle's data trees ("btParam", "btRange"): read in
// the "C" locale whatever the process locale says, as the C library's atoi and atof read them
// (leading blanks, an optional sign, the longest number that follows; nothing gives 0).
#include <cstdint>
#include <string_view>

namespace velkor::battle {

// A name whose number does not fit 32 bits gives 0.
std::int32_t decimal_int_name(std::string_view name);
double decimal_real_name(std::string_view name);

}  // namespace velkor::battle
