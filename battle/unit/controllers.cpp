#include "battle/unit/controllers.h"

#include "vlib/packed_value.h"

namespace velkor::battle::logic {

namespace {

controller_factory_t& installed() {
  static controller_factory_t factory;
  return factory;
}

}  // namespace

std::vector<std::int64_t> controller_properties(const std::vector<std::int64_t>& restored) {
  if (restored.empty()) return {1};
  return restored;
}

void install_controller_factory(controller_factory_t factory) { installed() = std::move(factory); }

const controller_factory_t& controller_factory() { return installed(); }

bool next_bool_or(const packed_node_t*& cursor, const packed_node_t* end, bool fallback) {
  if (cursor == nullptr || cursor >= end) return fallback;
  const packed_result_t<bool> value = (cursor++)->as_bool();
  return value.ok ? value.value : fallback;
}

}  // namespace velkor::battle::logic
