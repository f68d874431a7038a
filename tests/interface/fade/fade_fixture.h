#pragma once
// Actors of a small sprite table in a view whose core runs the frames the tests ask for.
#include "puppet/factor_list.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "tests/interface/actor/actor_fixture.h"

namespace fade_test {

using namespace actor_test;

class FadeFixture : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({SpriteRecord(kRace)});
  }
  std::shared_ptr<actor_t> AddWith(std::int32_t unit, std::int32_t kind, bool flag_a) {
    auto init = Init(unit, kRace, 3, 2);
    init->kind = kind;
    init->flag_a = flag_a;
    return view_->add_actor(init);
  }
  // One frame of the core's advancers; a paused frame when `running` is false.
  void Frame(double seconds, bool running = true) {
    velkor::inputter::state_t frame;
    frame.dt = seconds;
    frame.elapsed = running ? seconds : 0.0;
    frame.running = running;
    core_->advancers->advance_all(frame);
  }
  void Frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }
  // The product of the live opacity factors the actor's figure watches.
  static double FigureOpacity(const actor_t& actor) {
    double product = 1.0;
    for (const auto& factor : velkor::puppet::snapshot_live(actor.puppet->get()->alpha_factors.get())) {
      product *= *factor;
    }
    return product;
  }
};

}  // namespace fade_test
