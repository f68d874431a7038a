#pragma once
// The field renderer's stage hook of a 3D scene node, whose context is the node.
#include <cstdint>

class CFieldMap;

namespace velkor::core {

int field_stage_hook(int stage, uint32_t pass, CFieldMap* map);

}  // namespace velkor::core
