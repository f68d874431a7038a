/*
 * Construction looks the name up in the shared table, then installs a holder: a figure goes on to
 * a face controller and standing motion requests, while an effect stops at the holder. Destruction
 * drops the motion side first and hands the holder's live observers to the core. The attach point
 * and motion store accessors answer null when the part they depend on is missing.
 */
#include "puppet/implement.h"
#include "puppet/locus.h"

#include <utility>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "puppet/accessory.h"
#include "puppet/holder/effect_holder.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/motion_face.h"
#include "puppet/motion/passive.h"
#include "puppet/player.h"
#include "puppet/shadow.h"
#include "puppet/table/shared_table.h"
#include "puppet/table/table_entry.h"
#include "scene/core/core.h"

namespace velkor::puppet {

implement_t::implement_t(float base_scale) : base_scale(base_scale) {}

implement_t::implement_t(puppet_t* owner, core::core_t* core, core::has_3d_t* host, char category,
                         const velkor::string_t& name, float base_scale, bool turn)
    : host(host), core(core), owner(owner), category(category), inversion_changes(1), base_scale(base_scale) {
  priority = kAdvanceOrder;
  attach_table(name);
  // Read after attach_table has set the entry; a name the table does not list loads with 0 for
  // both.
  const std::int32_t load_option = entry ? entry->load_option : 0;
  const std::int32_t pattern = entry ? entry->suffix_pattern : 0;
  set_holder(make_holder(category, name, turn, load_option, pattern, this));
  make_face_controller(name);
  add_standing_requests();
}

implement_t::implement_t(puppet_t* owner, core::core_t* core, core::has_3d_t* host, char category,
                         const velkor::string_t& name, float base_scale, const effect_arguments_t& effect)
    : host(host), core(core), owner(owner), category(category), inversion_changes(0), base_scale(base_scale) {
  priority = kAdvanceOrder;
  attach_table(name);
  set_holder(std::make_unique<effect_t>(effect.id, effect.own_mask, effect.parameter, effect.first_value,
                                        effect.second_value));
}

implement_t::~implement_t() {
  // The player's parts and the holder's motions go before the holder they drive.
  player.reset();
  holder_motions = nullptr;
  // Observers outlive the figure they followed: the core advances them from now on.
  if (main_holder && main_holder->observers && core != nullptr && core->advancers) {
    // Members are destroyed only after this body, so the holder and its list still exist here;
    // expired observers are skipped.
    for (const auto& observer : *main_holder->observers) {
      if (auto node = observer.lock()) core->advancers->insert(node);
    }
  }
}

void implement_t::attach_table(const velkor::string_t& name) {
  table = shared_t::instance();
  // The entry is a bare pointer, looked up in the table that the puppet keeps a share of.
  entry = table ? table->find(category, name) : nullptr;
}

void implement_t::set_holder(std::unique_ptr<holder_t> holder) {
  main_holder = std::move(holder);
  holder_motions = main_holder.get();
}

std::unique_ptr<locater_t> implement_t::make_locater(const velkor::string_t& name) {
  if (name.empty() || !main_holder) return nullptr;
  // The weak reference is empty until a shared_ptr owns the puppet, so a model_locater_t made
  // during construction would answer neutral values for good.
  return main_holder->make_locater(weak_from_this(), name.c_str());
}

implement_t::motion_store_t* implement_t::motion_store() {
  if (!player) return nullptr;
  // The store belongs to the player and goes with it, so the returned pointer must not outlive
  // that player.
  if (!player->store) player->store = std::make_unique<motion_store_t>();
  return player->store.get();
}

}  // namespace velkor::puppet
