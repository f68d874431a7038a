/*
 * Walks the draw tree in separate prepare and draw passes, where each node with a bone combines
 * the parent's context with its own and hands the result to its children.
 */
#include "scene/node/draw.h"

namespace velkor::draw {

int inserted_count = 0;

void node_t::prepare(const bone_t&) {}

// Leaves early on equal values, so that setting the same order every frame causes no new sort.
void node_t::set_order(int32_t new_priority, float new_depth) {
  if (new_priority == priority && new_depth == depth) return;
  priority = new_priority;
  depth = new_depth;
  ++inserted_count;
}

namespace detail {

void container_t::prepare_all(const bone_t& context) {
  call_each([&context](node_t& node) { node.prepare(context); });
}

void container_t::draw_sorted(const bone_t& context) {
  sort_if_inserted();
  call_each([&context](node_t& node) { node.draw(context); });
}

void container_t::draw_range(const bone_t& context, int32_t lo, int32_t hi) {
  sort_if_inserted();
  call_matching([&context](node_t& node) { node.draw(context); },
                [lo, hi](const node_t& node) { return lo <= node.priority && node.priority <= hi; });
}

}  // namespace detail

void has_bone_t::prepare(const bone_t& parent) {
  bone_t own(parent, bone);
  prepare_content(own, parent);
}

// `own` stays alive until the content is drawn, so its guards cover all the children; prepare
// applies none.
void has_bone_t::draw(const bone_t& parent) {
  bone_t own(parent, bone);
  own.apply_guards();
  draw_content(own, parent);
}

void has_bone_t::prepare_content(const bone_t&, const bone_t&) {}

void has_children_t::prepare_content(const bone_t& own, const bone_t&) { children.prepare_all(own); }

void has_children_t::draw_content(const bone_t& own, const bone_t&) { children.draw_sorted(own); }

}  // namespace velkor::draw
