#include "camp/effects/growth_demo.h"

#include "camp/effects/buildup_effect.h"
#include "camp/report/valet_growth_report.h"
#include "camp/system/camp_system.h"
#include "data/party/youkon.h"
#include "data/script_bodies/companion_script_bodies.h"
#include "lua/script_variables.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::camp {
namespace {

constexpr int32_t kLevelsGained = 2;
constexpr int32_t kRaisedYoukon = 1;

// The camp's scene camera eases into place over its first frames, and the flash fades only while
// time runs: the demo waits half a second of running time.
constexpr double kDelaySeconds = 0.5;

class growth_demo_t : public advancer::node_t, public suicider::node_t {
 public:
  growth_demo_t(system_t& system, int32_t race) : system_(system), race_(race) {}

  void advance(const inputter::state_t& state) override {
    if (!state.running) return;
    waited_ += state.elapsed;
    if (waited_ < kDelaySeconds) return;
    run_growth_demo(system_, race_);
    suicide();
  }

 private:
  system_t& system_;
  int32_t race_;
  double waited_ = 0.0;
};

}  // namespace

void schedule_requested_growth_demo(system_t* system) {
  const int32_t race = GetScriptVar(kGrowthDemoVariable);
  if (race == 0 || system == nullptr) return;
  SetScriptVar(kGrowthDemoVariable, 0);
  auto demo = std::make_shared<growth_demo_t>(*system, race);
  system->advancers->insert(std::shared_ptr<advancer::node_t>(demo, static_cast<advancer::node_t*>(demo.get())));
  system->owned->attach(demo);
}

std::shared_ptr<void> run_growth_demo(system_t& system, int32_t race) {
  valet_snapshot_t before;
  before.race = race;
  before.capture(race);
  // The same changes the scenario's companion bindings make.
  data::BTL_SetValetLevel(race, before.level + kLevelsGained);
  data::add_valet_youkon(race, kRaisedYoukon, 1);
  buildup_effect_t().play(system);
  return report_valet_changes(before, &system, notice_options_t{}, kGrowthReportPlacement);
}

}  // namespace velkor::camp
