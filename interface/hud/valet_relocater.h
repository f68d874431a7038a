#pragma once
// Lays the companion column out at most once per frame: the first change of a frame makes one,
// later changes join it, and it runs the layout when it removes itself on its first step.
#include "scene/driver/driver.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class cockpit_t;

class valet_relocater_t final : public advancer::node_t,
                                public suicider::node_t,
                                public suicider::has_on_suicide,
                                public driver::has_on_drive_t {
 public:
  valet_relocater_t(cockpit_t* cockpit, bool immediate) : cockpit(cockpit), immediate(immediate) {}

  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;
  bool on_frame() override;

  cockpit_t* cockpit;
  bool pending = true;
  bool immediate;
};

// The column's layout: rows in turn order below the DP block, which shows while a row exists.
void lay_out_valets(cockpit_t& cockpit, bool immediate);

}  // namespace velkor::Interface
