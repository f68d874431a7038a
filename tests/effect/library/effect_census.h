#pragma once
// What the effect library made, as the tests look at it: the listed effects of a class, the
// billboards of a layer, frames of the effect list, and a fixture that starts every test with
// an empty list, the random engine at a fixed seed and the effect globals at their start values.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/headless_device.h"
#include "vlib/random/random_engine.h"

namespace effect_census {

template <class Effect>
std::vector<Effect*> ListedEffects() {
  std::vector<Effect*> found;
  for (size_t i = 0; i < efEffect::EffectSlotCount(); ++i) {
    if (auto* effect = dynamic_cast<Effect*>(efEffect::EffectSlot(i))) found.push_back(effect);
  }
  return found;
}

template <class Particle = CBillboard>
std::vector<Particle*> Billboards(int layer) {
  std::vector<Particle*> found;
  const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
  if (manager == nullptr) return found;
  for (size_t i = 0; i < manager->SlotCount(); ++i) {
    if (auto* particle = dynamic_cast<Particle*>(manager->Slot(i))) found.push_back(particle);
  }
  return found;
}

// The billboards of a layer drawn over the scene (depth test off).
inline size_t DrawnOverScene(int layer) {
  size_t count = 0;
  for (const CBillboard* billboard : Billboards(layer)) count += billboard->depthTest ? 0 : 1;
  return count;
}

// `count` frames of `dt` each.
inline void RunFrames(int count, double dt) {
  for (int i = 0; i < count; ++i) efEffect::UpdateEffects(dt);
}

// One update of `effect` from `elapsed` − dt to `elapsed`, as the list would run it.
inline bool UpdateAt(efEffect::CEffect& effect, double elapsed, double dt) {
  effect.elapsed = elapsed;
  return effect.Update(dt);
}

// Keeps every billboard of the watched layers and every listed effect of class Kept that it
// sees after a frame: they are marked kept on finish, so the batcher and the list only take
// them off when they end, and this deletes them. Its end clears the effect list.
template <class Kept>
class Collector {
 public:
  explicit Collector(std::vector<int> layers) : layers_(std::move(layers)) {}
  ~Collector() {
    for (auto& effect : effects) effect->Unregister();
    efEffect::ClearEffects();
  }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  void Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
      efEffect::UpdateEffects(dt);
      Collect();
    }
  }
  void Collect() {
    for (int layer : layers_) {
      const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
      for (size_t i = 0; manager != nullptr && i < manager->SlotCount(); ++i) {
        CBillboard* particle = manager->Slot(i);
        if (particle == nullptr || !seenParticles_.insert(particle).second) continue;
        particle->flags |= kBillboardKeepOnFinish;
        particles.emplace_back(particle);
      }
    }
    for (Kept* effect : ListedEffects<Kept>()) {
      if (!seenEffects_.insert(effect).second) continue;
      effect->flags |= efEffect::kEffectKeepOnFinish;
      effects.emplace_back(effect);
    }
  }
  template <class Particle>
  std::vector<Particle*> Of(int layer) const {
    std::vector<Particle*> found;
    for (const auto& particle : particles) {
      if (particle->layer != layer) continue;
      if (auto* kind = dynamic_cast<Particle*>(particle.get())) found.push_back(kind);
    }
    return found;
  }

  std::vector<std::unique_ptr<CBillboard>> particles;  // in the order seen
  std::vector<std::unique_ptr<Kept>> effects;

 private:
  std::vector<int> layers_;
  std::set<const void*> seenParticles_;
  std::set<const void*> seenEffects_;
};

inline constexpr velkor::random_seed128_t kSeed = {0x1234567u, 0x89ABCDEFu, 0x2468ACEu, 0x13579BDFu};

class EffectLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    velkor::seed_global_random_engine(kSeed);
  }
  void TearDown() override { effect_test::ResetEffectEngine(); }
};

// The same on an 8 x 8 headless device.
class EffectLibraryDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    velkor::seed_global_random_engine(kSeed);
    ASSERT_NO_FATAL_FAILURE(CreateDevice(8, 8));
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    HeadlessDeviceTest::TearDown();
  }
};

}  // namespace effect_census
