#pragma once
// How units leave the floor without a defeat of their own and how new ones come: the actor
// taken off like a dead one (as an order or inside an action), a sound played with the action,
// and the companion panel of a unit that joins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"

namespace velkor::battle::act {

// The unit's motion was started by the action that removed it: this only waits for it (after
// `delay`) and takes the actor off. Queue 1 names the unit alone, queue 2 the units of `units`
// too; either way the order waits behind their pending commands.
class dead_to_hide_like_t : public toppable_t, public has_target_t {
 public:
  dead_to_hide_like_t(std::int32_t target, std::int32_t kind, std::int32_t queue, double delay)
      : toppable_t(target), kind_id(kind), delay(delay) {
    this->target = target;
    this->queue = queue;
  }
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "dead_to_hide_like"; }
  std::vector<std::int32_t> serials() const override {
    std::vector<std::int32_t> out{target};
    out.insert(out.end(), units.begin(), units.end());
    return out;
  }

  std::int32_t kind_id;  // the unit's kind
  double delay;
  std::uint8_t animate = 0;
  std::uint8_t vanish = 1;
};

// Inside an action, at its moment 8 on the second chain: the death motion (when `animate`), then
// the actor taken off.
class dead_to_hide_like_so : public suborder_t {
 public:
  dead_to_hide_like_so(std::int32_t unit, std::int32_t kind, std::uint8_t animate, std::uint8_t vanish)
      : unit(unit), kind_id(kind), animate(animate), vanish(vanish) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "dead_to_hide_like_so"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::int32_t unit;
  std::int32_t kind_id;
  std::uint8_t animate;
  std::uint8_t vanish;
};

// Late sounds start at the action's moment 6, the others at moment 1.
class sound_so : public suborder_t {
 public:
  sound_so(std::shared_ptr<const std::string> sound, float volume, std::uint8_t late)
      : sound(std::move(sound)), volume(volume), late(late) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "sound_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::shared_ptr<const std::string> sound;
  float volume;
  std::uint8_t late;
};

// The seven arguments of the companion panel of a unit that joins.
struct valet_cockpit_fields_t {
  std::int32_t valet = 0;  // the companion key
  std::int32_t level = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  std::int32_t serial = 0;
  std::int32_t turn_key = 0;
  std::uint8_t turn_flag = 0;
};

class add_valet_cockpit_so : public suborder_t, public valet_cockpit_fields_t {
 public:
  explicit add_valet_cockpit_so(const valet_cockpit_fields_t& fields) : valet_cockpit_fields_t(fields) {}
  // At moment 6.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "add_valet_cockpit_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class add_valet_cockpit_t : public toppable_t, public valet_cockpit_fields_t {
 public:
  explicit add_valet_cockpit_t(const valet_cockpit_fields_t& fields) : valet_cockpit_fields_t(fields) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "add_valet_cockpit"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  // Set when the panel comes in the place of the unit named as the subject.
  std::uint8_t has_target = 0;
};

}  // namespace velkor::battle::act
