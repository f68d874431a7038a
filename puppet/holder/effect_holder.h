#pragma once
// The holder of a puppet that is only an effect: the effect runs while the puppet is visible
// (alpha above 16) and starts again from its beginning after an invisible stretch, or after the
// effect list was cleared under it.
#include <cstdint>
#include <memory>

#include "effect/dispatch/effect_request.h"
#include "effect/held_effect.h"
#include "puppet/holder/holder.h"

namespace velkor::puppet {

class effect_t final : public holder_t {
 public:
  effect_t(std::int32_t id, bool own_mask, std::int32_t parameter, float first_value, float second_value);
  ~effect_t() override;

  void collect_resources(resource_list_t&) override {}
  double motion_length(const velkor::string_t&) override { return 0.0; }
  double animation_length(const velkor::string_t&) override { return 0.0; }
  bool play(const velkor::string_t&, bool) override { return false; }
  bool play_at(const velkor::string_t&, double) override { return false; }
  bool play_repeat(const velkor::string_t&, double, std::int32_t) override { return false; }
  void stop() override {}
  void update(double) override {}
  void place(const placement_t& placement) override;
  void render(const render_pass_t&, std::uint32_t, const render_param_t&) override {}

  efEffect::CEffect* running() const { return effect_.Get(); }
  std::int32_t pending_id() const { return request_.id; }

 private:
  void start(const placement_t& placement);
  void follow(const placement_t& placement);
  void end();

  efEffect::SEffectRequest request_;
  std::int32_t saved_id_ = 0;
  efEffect::CHeldEffect effect_;
  bool own_mask_;
};

}  // namespace velkor::puppet
