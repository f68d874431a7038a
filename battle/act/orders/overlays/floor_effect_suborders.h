#pragma once
// The display suborders of the floor-wide effects a skill starts: the alert, the anacoustic
// state, the loss state shown or taken away, and the stopped time. Each switches its overlay on
// the second chain when the action's motion reaches it.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::act {

template <const char* Name>
class show_flag_so : public suborder_t {
 public:
  explicit show_flag_so(bool show) : show(show) {}
  // At moment 1.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return Name; }
  std::vector<std::int32_t> serials() const override { return {}; }

  bool show;
};

inline constexpr char kShowAlertName[] = "show_alert_so";
inline constexpr char kShowAnacousticName[] = "show_anacoustic_so";
inline constexpr char kShowLossName[] = "show_loss_so";

using show_alert_so = show_flag_so<kShowAlertName>;
using show_anacoustic_so = show_flag_so<kShowAnacousticName>;
using show_loss_so = show_flag_so<kShowLossName>;

template <>
void show_alert_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing);
template <>
void show_anacoustic_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing);
// The flag is the loss state's: true hides the status readouts.
template <>
void show_loss_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing);

class the_world_so : public suborder_t {
 public:
  explicit the_world_so(system_t* world) : world(world) {}
  // At moment 3; the battle's time-stop record keeps the view's holder, so the stop lasts while
  // it is held there. Without a battle or a running stop no holder is kept.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "the_world_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  system_t* world;
};

}  // namespace velkor::battle::act
