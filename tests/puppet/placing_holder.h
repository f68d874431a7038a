#pragma once
// A holder of no figure that notes its update steps, its placements and the alphas it is
// rendered with; its update rate is the test's to choose, and it knows every motion (1 s long).
#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/holder/holder.h"
#include "puppet/render/render_pass.h"

namespace puppet_test {

class placing_holder_t final : public velkor::puppet::holder_t {
 public:
  explicit placing_holder_t(std::uint32_t rate = 0) : rate(rate) {}

  void collect_resources(velkor::puppet::resource_list_t&) override {}
  std::unique_ptr<velkor::puppet::holder_t> clone() const override {
    auto copy = std::make_unique<placing_holder_t>(rate);
    copy_base_to(*copy);
    return copy;
  }
  double motion_length(const velkor::string_t&) override { return 1.0; }
  double animation_length(const velkor::string_t&) override { return 1.0; }
  bool play(const velkor::string_t&, bool) override { return playing = true; }
  bool play_at(const velkor::string_t&, double) override { return playing = true; }
  bool play_repeat(const velkor::string_t&, double, std::int32_t) override { return playing = true; }
  void stop() override { playing = false; }
  std::uint32_t update_rate() const override { return rate; }
  void update(double dt) override { steps.push_back(dt); }
  void place(const velkor::puppet::placement_t& placement) override { placements.push_back(placement); }
  void render(const velkor::puppet::render_pass_t& pass, std::uint32_t alpha,
              const velkor::puppet::render_param_t&) override {
    rendered.push_back({pass.kind, alpha});
  }

  struct rendered_t {
    std::int32_t kind;
    std::uint32_t alpha;
  };

  std::uint32_t rate;
  std::vector<double> steps;
  std::vector<velkor::puppet::placement_t> placements;
  std::vector<rendered_t> rendered;
};

}  // namespace puppet_test
