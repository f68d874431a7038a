// The recycled memory of effects and particles: a steady stream of them asks the heap for nothing
// once the busiest moment has passed, near sizes share their blocks, a population creeping
// upwards asks it only now and then, a kept block is poisoned until it is handed out again, and
// blocks too large to keep go back to the heap.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_block_pool.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/counting/allocation_counter.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace efEffect;
using effect_test::EffectListTest;

// Lives three frames and throws four particles of 0.1 s every update, as the library's emitters do.
class ParticleEmitter final : public CEffect {
 public:
  ParticleEmitter() : CEffect(3, kEffectAllGroups, kEffectAllGroups, 0.0, kRegisterInsert) {}

  bool Update(double) override {
    for (int i = 0; i < 4; ++i) {
      SBillboardDesc desc;
      desc.width = desc.height = 0.5f;
      desc.color = 0x80FFFFFF;
      CVertexMgr::Add(new CBillboard(desc, 5, 0.1));
    }
    return elapsed < 0.04;
  }
};

SBillboardDesc SmallQuad() {
  SBillboardDesc desc;
  desc.width = desc.height = 1.0f;
  return desc;
}

}  // namespace

TEST_F(EffectListTest, ARollingStreamOfEffectsAndParticlesAllocatesNothingOnceWarm) {
  constexpr double kFrame = 1.0 / 60.0;
  auto frame = [] {
    new ParticleEmitter();
    new ParticleEmitter();
    UpdateEffects(kFrame);
  };
  for (int i = 0; i < 30; ++i) frame();  // past the particles' life: as many end as start
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_GT(CVertexMgr::OfLayer(5)->SlotCount(), CVertexMgr::OfLayer(5)->FreeSlots().size());
}

TEST_F(EffectListTest, ALayerWhoseBillboardsAllEndAndStartAgainAllocatesNothingOnceWarm) {
  constexpr double kFrame = 1.0 / 60.0;
  // A burst of 40 particles of 0.05 s, run until its layer's manager is gone with them.
  auto burst = [] {
    for (int i = 0; i < 40; ++i) CVertexMgr::Add(new CBillboard(SmallQuad(), 6, 0.05));
    for (int frame = 0; frame < 10 && CVertexMgr::OfLayer(6) != nullptr; ++frame) UpdateEffects(kFrame);
    EXPECT_EQ(CVertexMgr::OfLayer(6), nullptr);
  };
  burst();
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 5; ++i) burst();
  EXPECT_EQ(allocations.count(), 0);
}

TEST(EffectBlockPool, AKeptBlockIsPoisonedUntilTheNextParticleOfItsSizeTakesIt) {
#if defined(__SANITIZE_ADDRESS__)
  auto* first = new CBillboard(SmallQuad(), 5, 1.0);
  void* const block = first;
  delete first;
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(block) + sizeof(CBillboard) - 1));
  auto* second = new CBillboard(SmallQuad(), 5, 1.0);
  EXPECT_EQ(static_cast<void*>(second), block);
  EXPECT_FALSE(__asan_address_is_poisoned(block));
  EXPECT_EQ(second->life, 1.0);
  delete second;
#else
  GTEST_SKIP() << "only the address sanitizer poisons";
#endif
}

TEST(EffectBlockPool, BlocksAreKeptBySizeUpTo4096BytesAndLargerOnesGoBackToTheHeap) {
  struct Case {
    std::size_t size;
    bool kept;
  } cases[] = {{1, true}, {24, true}, {200, true}, {4096, true}, {4097, false}, {20000, false}};
  for (const Case& c : cases) {
    void* block = AllocateEffectBlock(c.size);
    const std::size_t keptBefore = KeptEffectBlocks();
    FreeEffectBlock(block, c.size);
    EXPECT_EQ(KeptEffectBlocks(), keptBefore + (c.kept ? 1 : 0)) << c.size;
    if (!c.kept) continue;
    // Another size never takes it; the same size does, without the heap.
    void* other = AllocateEffectBlock(c.size + 64);
    EXPECT_NE(other, block) << c.size;
    const std::size_t keptBetween = KeptEffectBlocks();
    const test_support::AllocationCount allocations;
    void* again = AllocateEffectBlock(c.size);
    EXPECT_EQ(allocations.count(), 0) << c.size;
    EXPECT_EQ(again, block) << c.size;
    EXPECT_EQ(KeptEffectBlocks(), keptBetween - 1) << c.size;
    FreeEffectBlock(again, c.size);
    FreeEffectBlock(other, c.size + 64);
  }
}

// Sizes within an eighth of each other (16 bytes up to 128) share their kept blocks: the block
// given back last is the next one handed out in its class, without the heap.
TEST(EffectBlockPool, NearSizesShareTheirKeptBlocks) {
  struct Case {
    std::size_t freed;
    std::size_t asked;
    bool shared;
  } cases[] = {{24, 32, true},     {32, 33, false},    {129, 144, true},   {144, 145, false}, {257, 288, true},
               {288, 289, false},  {432, 448, true},   {448, 449, false},  {3900, 4096, true}, {3840, 3841, false}};
  for (const Case& c : cases) {
    void* block = AllocateEffectBlock(c.freed);
    FreeEffectBlock(block, c.freed);
    const test_support::AllocationCount allocations;
    void* taken = AllocateEffectBlock(c.asked);
    EXPECT_EQ(taken == block, c.shared) << c.freed << " then " << c.asked;
    if (c.shared) {
      EXPECT_EQ(allocations.count(), 0) << c.freed << " then " << c.asked;
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_region_is_poisoned(taken, c.asked)) << c.freed << " then " << c.asked;
#endif
    FreeEffectBlock(taken, c.asked);
  }
}

TEST(EffectBlockPool, APopulationCreepingUpwardsAsksTheHeapInFewOfItsStepsAndNeverToGiveBack) {
  constexpr std::size_t kSize = 3008;  // a size no other test keeps
  std::vector<void*> live;
  live.reserve(128);
  for (int i = 0; i < 64; ++i) live.push_back(AllocateEffectBlock(kSize));
  int stepsAllocating = 0;
  for (int i = 0; i < 64; ++i) {
    const test_support::AllocationCount allocations;
    live.push_back(AllocateEffectBlock(kSize));
    stepsAllocating += allocations.count() != 0 ? 1 : 0;
  }
  EXPECT_LE(stepsAllocating, 8);
  const test_support::AllocationCount givingBack;
  for (void* block : live) FreeEffectBlock(block, kSize);
  EXPECT_EQ(givingBack.count(), 0);
}

// Blocks carved from one heap block a new high (as outside the address sanitizer) and blocks that
// are each their own heap block: either way the blocks are distinct, aligned for any object and
// handed out again, and carving asks the heap about once a new high instead of once a block.
TEST(EffectBlockPool, EitherWayOfGrowingHandsOutDistinctAlignedBlocksAndReusesThem) {
  constexpr std::size_t kSize = 440;  // in the class of 448-byte blocks
  constexpr int kBlocks = 200;
  for (const bool carved : {false, true}) {
    effect_block_pool_t pool(carved);
    std::vector<unsigned char*> blocks;
    blocks.reserve(kBlocks);
    long growing = 0;
    for (int i = 0; i < kBlocks; ++i) {
      const test_support::AllocationCount allocations;
      auto* block = static_cast<unsigned char*>(pool.Allocate(kSize));
      growing += allocations.count();
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << carved;
      std::memset(block, i, kSize);
      blocks.push_back(block);
    }
    for (int i = 0; i < kBlocks; ++i) {
      for (std::size_t at : {std::size_t{0}, kSize - 1}) {
        ASSERT_EQ(blocks[i][at], static_cast<unsigned char>(i)) << carved;
      }
    }
    if (carved) {
      EXPECT_LT(growing, 60);
    } else {
      EXPECT_GE(growing, kBlocks);
    }
    EXPECT_LE(pool.Kept(), std::size_t{kBlocks / 4 + 1}) << carved;

    for (unsigned char* block : blocks) pool.Free(block, kSize);
    EXPECT_GE(pool.Kept(), std::size_t{kBlocks}) << carved;
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(blocks.front())) << carved;
#endif
    const test_support::AllocationCount again;
    for (unsigned char*& block : blocks) block = static_cast<unsigned char*>(pool.Allocate(kSize));
    EXPECT_EQ(again.count(), 0) << carved;
    for (unsigned char* block : blocks) pool.Free(block, kSize);
  }
}
