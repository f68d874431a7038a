#pragma once
// The display suborders of the floor-wide effects a skill starts: the alert, the anacoustic
// state, the loss state shown or taken away, and the stopped time.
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

class the_world_so : public suborder_t {
 public:
  explicit the_world_so(system_t* world) : world(world) {}
  std::string kind() const override { return "the_world_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  system_t* world;
};

}  // namespace velkor::battle::act
