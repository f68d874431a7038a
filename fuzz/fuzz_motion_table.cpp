// The motion table "btMotion": a value tree of motion ids and variants whose definitions are
// read into motion records; keys, values and events of the wrong kind are skipped, and nothing
// is read past an event.
#include <cstddef>
#include <cstdint>

#include "battle/act/motion/motion.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  const uint8_t* position = data;
  const packed_node_t root = packed_node_t::read(position, data + size, false);
  velkor::battle::act::motion_map_t motions;
  velkor::battle::act::add_motion_definitions(motions, root, "btMotion");
  return 0;
}
