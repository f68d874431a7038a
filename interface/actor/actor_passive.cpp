// The actor's idle motions by kind, and the colour inversions and pose freezes other objects ask
// of it for as long as they live.
#include <tuple>

#include "interface/actor/actor.h"
#include "interface/actor/actor_take_along.h"
#include "interface/actor/motion_table.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

// The motion lasts as long as the returned handle is held. Without a puppet the handle is null.
std::shared_ptr<const void> play_passive(puppet::puppet_t* puppet, std::uint32_t kind) {
  if (puppet == nullptr) return nullptr;
  const motion_entry_t& motion = motion_of(kind);
  return puppet->add_passive(motion.name, static_cast<std::int32_t>(kind), true, false, motion.number,
                             motion.flag ? 1 : 0);
}

}  // namespace

// Keeps one handle per kind; switching a kind off drops its handle. Switching on a kind that
// already plays changes nothing unless restart is set.
void actor_t::passive(std::uint32_t kind, bool on, bool restart) {
  const auto key = static_cast<std::int32_t>(kind);
  if (!on) {
    if (passives) passives->erase(key);
    return;
  }
  if (!passives) {
    passives = std::make_unique<std::unordered_map<std::int32_t, std::shared_ptr<const void>>>();
    passives->max_load_factor(1.0f);
  }
  // Creates an empty entry for a new kind. If there is no puppet the entry stays empty, so a later
  // call tries again.
  std::shared_ptr<const void>& handle = (*passives)[key];
  if (restart) handle.reset();
  if (handle) return;
  // Reached only when the idle motion really has to start; a call that finds it playing leaves the
  // other motions alone.
  motions.clear();
  handle = play_passive(puppet.get(), kind);
}

// The inversion, and with stop the freeze too, is tied to the life of key.
void actor_t::invert(std::shared_ptr<const void> key, bool stop) {
  if (!key || view == nullptr || view->core == nullptr) return;
  namespace take_along = core::TAKE_ALONG_HOLDER;
  auto flag = std::make_shared<bool>(true);
  if (puppet) puppet->get()->push_invert(flag);
  // Recorded even without a puppet, so that modify can apply the request to a figure made later.
  take_along::take_along_append(*view->core, invert_holder, key,
                                std::make_tuple(std::shared_ptr<const void>(flag), stop));
  if (stop) take_along::take_along_append(*view->core, stop_passive_holder, key,
                                          play_passive(puppet.get(), motion_kind_freeze));
}

bool actor_t::passive_stopped() { return is_passive_stopped(invert_holder); }

}  // namespace velkor::Interface
