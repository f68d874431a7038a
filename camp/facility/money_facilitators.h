/*
 * Layers panels over the command facility: one class adds the status viewer, and four classes
 * below it each add a different money viewer. A concrete facility therefore picks its money panel
 * by its base class, and with it how the two hook flags are set.
 */
#pragma once
// The command facilities by the money panel they show; they differ in nothing else.
#include <cstdint>
#include <memory>

#include "camp/facility/facilitator.h"

namespace velkor::camp {

// Every command facility shows the status panel.
class status_facilitator_t : public command_facilitator_t {
 public:
  using command_facilitator_t::command_facilitator_t;

  std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system) override;
};

class static_money_facilitator_t : public status_facilitator_t {
 public:
  // With these flags the camp keeps neither the battle nor the scenario process running beneath
  // it.
  static_money_facilitator_t() : status_facilitator_t(true, false) {}

  std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};

class dynamic_money_facilitator_t : public status_facilitator_t {
 public:
  explicit dynamic_money_facilitator_t(int32_t money_source)
      : status_facilitator_t(true, false), money_source(money_source) {}

  std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;

  int32_t money_source;
};

// The constructor is inherited so that the derived class can choose the hook flags, as camp_t does
// from its mode.
class static_youkon_facilitator_t : public status_facilitator_t {
 public:
  using status_facilitator_t::status_facilitator_t;

  std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};

class dynamic_youkon_facilitator_t : public status_facilitator_t {
 public:
  dynamic_youkon_facilitator_t() : status_facilitator_t(true, false) {}

  std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};

}  // namespace velkor::camp
