#pragma once
// The orders and suborders that show what a change of a unit's conditions did to it: its new
// look, its aura, its TP gauge, the end of its hug, its face and its passive marks. Each pair
// shares its fields; the order form is bound to its units, the suborder form runs inside the
// action being presented.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/gauges/gauge_orders.h"
#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// What the footer bar under a unit's actor shows after a form change: the disguise form's name
// (empty otherwise) and the unit's HP.
struct footer_value_t {
  std::shared_ptr<const std::string> text;
  double hp = 0.0;
  double max_hp = 0.0;
  std::int32_t in_danger = 0;
};

struct modify_actor_fields_t {
  std::int32_t serial = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t shape = 0;
  float form_scale = 1.0f;
  float size_scale = 1.0f;
  bool special_form = false;
  // The new look at once, without the changing effects.
  bool quiet = false;
  std::int32_t marker = 0;
  footer_value_t footer;
};

class modify_actor_t : public toppable_t, public modify_actor_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "modify_actor"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  // Forces the changing effects on a hidden actor.
  bool set = true;
  // A minimal wait after the footer instead of 0.3 s.
  bool cleared = false;
};

// The new look on the first chain, at its start when `immediate`, else at moment 1; then the
// footer: the form's name when there is one, else the HP.
class modify_actor_s : public suborder_t, public modify_actor_fields_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "modify_actor_s"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  bool immediate = false;
};

// Aura kinds: 2 the passive-79 aura, 5 the special form's aura.
struct change_aura_fields_t {
  std::int32_t serial = 0;
  std::int32_t aura_kind = 0;
  float first = 1.0f;
  float second = 1.0f;
  bool on = false;
};

class change_aura_t : public toppable_t, public change_aura_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_aura"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// At moment 6.
class change_aura_so : public suborder_t, public change_aura_fields_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "change_aura_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class show_tp_t : public suborder_t, public tp_fields_t {
 public:
  std::string kind() const override { return "show_tp"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// Where the partner of an ended hug stands and faces.
struct end_hug_fields_t {
  std::int32_t partner = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t dir = 0;
};

// Puts `partner` (the unit that ends its hug) on its cell, turns it, then ends the hug.
class end_hug_t : public toppable_t, public end_hug_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "end_hug"; }
  std::vector<std::int32_t> serials() const override { return {partner}; }
};

// On the first chain at moment 1 the partner is put back on its cell and faced, then let go.
class end_hug_so : public suborder_t, public end_hug_fields_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "end_hug_so"; }
  std::vector<std::int32_t> serials() const override { return {partner}; }
};

// -1: no face.
struct face_fields_t {
  std::int32_t serial = 0;
  std::int32_t face = -1;
};

class change_face_t : public toppable_t, public face_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_face"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// At moment 3.
class change_face_so : public suborder_t, public face_fields_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "change_face_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// Passive display effects: 2 and 4, switched by condition flag bits 22 and 23.
struct passive_mark_fields_t {
  std::int32_t serial = 0;
  std::int32_t effect = 0;
  bool on = false;
  std::uint8_t cleared = 0;
};

class set_passive_t : public toppable_t, public passive_mark_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "set_passive"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// At moment 1.
class set_pasive_so : public suborder_t, public passive_mark_fields_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "set_pasive_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

}  // namespace velkor::battle::act
