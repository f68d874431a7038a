// Changes to an existing actor at a fixed instant of an action: its look and footer, its idle
// motion, condition marks, aura and face, the start and end of a hug, and a dash onto a cell.
#include <limits>
#include <memory>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/actors/dash_actor.h"
#include "battle/act/orders.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"

namespace velkor::battle::act {
namespace {

using node_ptr = std::shared_ptr<driver::node_t>;

}  // namespace

// The change goes on the first chain, at its start when `immediate`, else at moment 1. The footer
// is pushed behind the new look, so it never shows ahead of it.
void modify_actor_s::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr wait = cached_wait_time(chains.first, immediate ? 0.0 : timing.moments[1]);
  const node_ptr modified =
      iface->modify_actor(*wait, serial, shape, form_scale, size_scale, special_form ? 1 : 0, marker);
  // Both a null and an empty text fall back to the HP footer.
  if (footer.text && !footer.text->empty()) {
    iface->footer_text(*modified, serial, *footer.text);
  } else {
    iface->footer_hp(*modified, serial, footer.in_danger, footer.max_hp, footer.hp);
  }
}

// Goes on the second chain, unlike the look change above, which uses the first.
void set_pasive_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->set_passive(*cached_wait_time(chains.second, timing.moments[1]), serial, static_cast<std::uint32_t>(effect),
                     on, cleared != 0);
}

void actor_condition_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const double at = second ? timing.moments[8] : first ? timing.moments[3] : timing.moments[6];
  iface->conditions(*cached_wait_time(chains.second, at), serial, marks, second_marks);
}

void change_aura_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->change_aura(*cached_wait_time(chains.second, timing.moments[6]), serial, {aura_kind, first, second}, on);
}

void change_face_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->change_face(*cached_wait_time(chains.second, timing.moments[3]), serial, face);
}

void begin_hug_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // A moment 1 of -0.2 becomes 0, since the chain has no place before its start.
  const double at = timing.moments[1] < 0.0 ? 0.0 : timing.moments[1];
  iface->begin_hug(*cached_wait_time(chains.second, at), holder, partner, at_once != 0);
}

// Reading the nested calls from the inside out, the partner is put on its place, turned, and only
// then let go, so the hug ends with it already standing where it should. This runs on the first
// chain, while the start of the hug runs on the second.
void end_hug_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr placed = iface->locate(*cached_wait_time(chains.first, timing.moments[1]), partner, x, z);
  iface->end_hug(*iface->turn(*placed, partner, dir, false, false), partner);
}

// At moment 3 the subject turns and then lands on the cell. For the player, two view commands come
// first on the same chain, so the turn and the landing are pushed behind them.
void dash_actor_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  node_ptr chain = cached_wait_time(chains.second, timing.moments[3]);
  if (player) {
    // The rectangle's far edge is exclusive, so x + 1 and z + 1 span one cell: cell (4, 7) gives
    // 4, 7, 5, 8 and the centre of that cell.
    const world_point_t centre = rect_center_to_world({x, z, x + 1, z + 1});
    const float keep = std::numeric_limits<float>::quiet_NaN();
    // The old regard is ended before the new look is set. NaN stands for the values that are to
    // stay as they are, so only x and z change.
    chain = iface->look_at(*iface->end_regard(*chain), centre.x, keep, centre.z, keep);
  }
  iface->locate(*iface->turn(*chain, subject, facing, false, false), subject, x, z);
}

}  // namespace velkor::battle::act
