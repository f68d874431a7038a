/*
 * Runs both node passes through call_each, which skips expired nodes.
 */
#include "scene/node/render.h"

namespace velkor::render {

std::uint32_t inserted_count = 0;

void node_t::pre_render(const view_capture_t&) {}

void container_t::render(context_t& context) {
  // Sorts only outside a running pass; a nested render keeps the current order.
  sort_if_inserted();
  call_each([&context](node_t& node) { node.render(context); });
}

void container_t::pre_render_all(const view_capture_t& view) {
  call_each([&view](node_t& node) { node.pre_render(view); });
}

}  // namespace velkor::render
