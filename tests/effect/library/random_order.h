#pragma once
// Checks that an effect draws its random values in the order it is meant to: the global engine
// is seeded, a copy of it gives the reference values (through the same draw functions), the
// test compares what the effect made with values built from the reference, and at the end the
// global engine must stand where the reference stands, so no draw was added, dropped or moved
// past another.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect.h"
#include "effect/effect_list.h"
#include "effect/effect_random.h"
#include "tests/effect/recording_effect.h"
#include "vlib/random/random_engine.h"

namespace fx_test {

inline constexpr velkor::random_seed128_t kOrderSeed = {0x2545F491u, 0x9E3779B9u, 0x7F4A7C15u, 0x6A09E667u};

// What an effect made, in list order: the billboards of layers 0 to 15 by slot, and the listed
// effects other than the billboard managers by slot.
struct made_t {
  std::vector<CBillboard*> billboards;
  std::vector<efEffect::CEffect*> effects;
};

inline made_t CollectMade() {
  made_t made;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
    if (manager == nullptr) continue;
    for (size_t slot = 0; slot < manager->SlotCount(); ++slot) {
      if (CBillboard* billboard = manager->Slot(slot)) made.billboards.push_back(billboard);
    }
  }
  for (size_t slot = 0; slot < efEffect::EffectSlotCount(); ++slot) {
    efEffect::CEffect* effect = efEffect::EffectSlot(slot);
    if (effect != nullptr && dynamic_cast<CVertexMgr*>(effect) == nullptr) made.effects.push_back(effect);
  }
  return made;
}

class random_order_t {
 public:
  explicit random_order_t(const velkor::random_seed128_t& seed = kOrderSeed) {
    velkor::seed_global_random_engine(seed);
    reference_ = velkor::global_random_engine();
  }

  // The effects' draws, taken from the reference.
  float Uniform() { return Draw([] { return velkor::draw_uniform_real(efEffect::kEffectAmountRange); }); }
  float UniformBelowOne() { return Draw([] { return velkor::draw_uniform_real(efEffect::kEffectAngleRange); }); }
  float UniformIn(float lo, float hi) {
    return Draw([=] { return velkor::draw_uniform_real({lo, hi}); });
  }
  double Unit() { return Draw([] { return efEffect::RandomUnit(); }); }
  double Real53(double lo, double hi) { return Draw([=] { return efEffect::RandomReal53(lo, hi); }); }
  int Int(int32_t lo, int32_t hi) { return Draw([=] { return velkor::draw_uniform_int({lo, hi}); }); }
  uint32_t U32() { return Draw([] { return velkor::random_u32(); }); }
  D3DXVECTOR3 UnitVector() { return Draw([] { return efEffect::RandomUnitVector(); }); }
  // Reference draws the test does not look at.
  void Skip(int count) {
    for (int i = 0; i < count; ++i) U32();
  }

  // True when the global engine has taken exactly the reference's draws.
  ::testing::AssertionResult EngineMatchesReference() const {
    const auto& engine = velkor::global_random_engine();
    if (engine.x == reference_.x && engine.y == reference_.y && engine.z == reference_.z &&
        engine.w == reference_.w) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the effect took other draws than the reference (" << Distance()
                                         << ")";
  }

 private:
  template <class F>
  std::invoke_result_t<F> Draw(F draw) {
    std::swap(reference_, velkor::global_random_engine());
    auto value = draw();
    std::swap(reference_, velkor::global_random_engine());
    return value;
  }

  // How far the engine stands from the reference, within 4096 steps either way.
  std::string Distance() const {
    const auto engine = velkor::global_random_engine();
    for (auto [from, to, sign] : {std::tuple{reference_, engine, "+"}, std::tuple{engine, reference_, "-"}}) {
      for (int steps = 1; steps <= 4096; ++steps) {
        from.next();
        if (from.x == to.x && from.y == to.y && from.z == to.z && from.w == to.w) {
          return std::string("engine ") + sign + std::to_string(steps) + " draws";
        }
      }
    }
    return "engine on another sequence";
  }

  velkor::Xorshift::xorshift128_t reference_;
};

// One row of a random-order table: `spawn` makes the effect from the seeded engine, `check`
// compares what it made with values drawn from the reference in the intended order.
struct random_order_case_t {
  const char* name;
  std::function<void()> spawn;
  std::function<void(random_order_t& reference, const made_t& made)> check;
};

// Runs a row on an emptied effect list and leaves the list empty again.
inline void RunRandomOrderCase(const random_order_case_t& row) {
  SCOPED_TRACE(row.name);
  effect_test::ResetEffectEngine();
  random_order_t reference;
  row.spawn();
  const made_t made = CollectMade();
  row.check(reference, made);
  EXPECT_TRUE(reference.EngineMatchesReference());
  effect_test::ResetEffectEngine();
}

}  // namespace fx_test
