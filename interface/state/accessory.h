#pragma once
// Another race's figure carried at an accessory slot of a unit's figure.
#include <cstdint>

namespace velkor::Interface {

class implement_t;

// Without the race's record, the unit's actor or its figure, nothing changes; a slot the figure
// lacks carries nothing.
void set_accessory(implement_t& view, std::int32_t unit, std::int32_t slot, std::int32_t record);

}  // namespace velkor::Interface
