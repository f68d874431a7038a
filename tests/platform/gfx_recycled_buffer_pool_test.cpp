// The pools of recycled device buffers: a buffer given back is handed to the next request of its
// device, format and length class, never once the device has been reset or replaced, and the
// pools stay within their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/device/device_generation.h"
#include "platform/gfx/resources/recycled_buffer_pool.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

using platform::gfx::BufferOrigin;
using platform::gfx::DeviceGeneration;
using platform::gfx::IndexBufferPool;
using platform::gfx::PooledBufferLength;
using platform::gfx::VertexBufferPool;
using VertexPool = platform::gfx::RecycledBufferPool<IDirect3DVertexBuffer9>;

constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GfxRecycledBufferPool : public gfx_test::GfxWindowTest {
 protected:
  GfxRecycledBufferPool() : GfxWindowTest(16, 16) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GfxWindowTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
  }
  void TearDown() override {
    VertexBufferPool().Clear();
    IndexBufferPool().Clear();
    GfxWindowTest::TearDown();
  }

  void CreateDevice() {
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    ASSERT_EQ(CreateDeviceOnWindow(&params), D3D_OK);
  }

  struct Held {
    ComPtr<IDirect3DVertexBuffer9> buffer;
    BufferOrigin origin;
  };
  Held Take(uint32_t length, uint32_t fvf = kFvf) {
    Held held;
    held.buffer = VertexBufferPool().Take(device_.get(), length, fvf, &held.origin);
    return held;
  }
  // Gives a second reference back and keeps the first, so that the buffer cannot die and its
  // address come back for another buffer.
  static void GiveCopy(const Held& held) { VertexBufferPool().Give(held.buffer, held.origin); }

  static uint32_t Size(IDirect3DVertexBuffer9* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    EXPECT_EQ(buffer->GetDesc(&desc), D3D_OK);
    return desc.Size;
  }
};

}  // namespace

TEST(GfxRecycledBufferLength, RoundsUpToAPowerOfTwoFrom64BytesUpToTheLargestKept) {
  const uint32_t largest = VertexPool::kLargestKept;
  const struct {
    uint32_t length;
    uint32_t pooled;
  } cases[] = {{1, 64}, {64, 64}, {65, 128}, {1000, 1024}, {largest, largest}, {largest + 1, largest + 1}};
  for (const auto& c : cases) EXPECT_EQ(PooledBufferLength(c.length), c.pooled) << c.length;
}

TEST_F(GfxRecycledBufferPool, ABufferGivenBackGoesToTheNextRequestOfItsFormatAndLengthClassOnly) {
  const struct {
    const char* name;
    uint32_t length;
    uint32_t fvf;
    bool reused;
  } cases[] = {
      {"the same length", 100, kFvf, true},
      {"another length of the class", 120, kFvf, true},
      {"the next class", 129, kFvf, false},
      {"another vertex format", 100, D3DFVF_XYZ, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Held first = Take(100);
    ASSERT_TRUE(first.buffer);
    EXPECT_EQ(Size(first.buffer.get()), 128u);
    GiveCopy(first);
    EXPECT_EQ(VertexBufferPool().kept(), 1u);
    const Held next = Take(c.length, c.fvf);
    ASSERT_TRUE(next.buffer);
    EXPECT_EQ(next.buffer.get() == first.buffer.get(), c.reused);
    EXPECT_EQ(VertexBufferPool().kept(), c.reused ? 0u : 1u);
    EXPECT_GE(Size(next.buffer.get()), c.length);
    VertexBufferPool().Clear();
  }
}

TEST_F(GfxRecycledBufferPool, IndexBuffersAreKeptApartByIndexFormat) {
  BufferOrigin origin;
  ComPtr<IDirect3DIndexBuffer9> narrow = IndexBufferPool().Take(device_.get(), 12, D3DFMT_INDEX16, &origin);
  ASSERT_TRUE(narrow);
  IndexBufferPool().Give(narrow, origin);
  BufferOrigin wideOrigin;
  ComPtr<IDirect3DIndexBuffer9> wide = IndexBufferPool().Take(device_.get(), 12, D3DFMT_INDEX32, &wideOrigin);
  ASSERT_TRUE(wide);
  EXPECT_NE(wide.get(), narrow.get());
  BufferOrigin againOrigin;
  EXPECT_EQ(IndexBufferPool().Take(device_.get(), 12, D3DFMT_INDEX16, &againOrigin).get(), narrow.get());
}

TEST_F(GfxRecycledBufferPool, NoBufferSurvivesAResetOrAReplacedDevice) {
  const struct {
    const char* name;
    bool replace;  // else reset
  } cases[] = {{"reset", false}, {"replaced", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Held kept = Take(100);
    const Held givenLater = Take(100);
    ASSERT_TRUE(kept.buffer && givenLater.buffer);
    GiveCopy(kept);
    const uint64_t before = DeviceGeneration();
    if (c.replace) {
      device_.reset();
      ASSERT_NO_FATAL_FAILURE(CreateDevice());
    } else {
      D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
      ASSERT_EQ(device_->ResetEx(&params, nullptr), D3D_OK);
    }
    EXPECT_NE(DeviceGeneration(), before);
    EXPECT_EQ(VertexBufferPool().kept(), 0u);
    // A buffer of the old generation given back now is not kept, even when it names the device
    // now at work (a new device may sit at the old one's address).
    BufferOrigin stale = givenLater.origin;
    stale.device = device_.get();
    VertexBufferPool().Give(givenLater.buffer, stale);
    EXPECT_EQ(VertexBufferPool().kept(), 0u);
    const Held fresh = Take(100);
    ASSERT_TRUE(fresh.buffer);
    EXPECT_NE(fresh.buffer.get(), kept.buffer.get());
    EXPECT_NE(fresh.buffer.get(), givenLater.buffer.get());
    EXPECT_EQ(fresh.origin.generation, DeviceGeneration());
  }
}

TEST_F(GfxRecycledBufferPool, ThePoolKeepsAtMostItsCountAndBytesAndNothingTooLong) {
  {
    std::vector<Held> many;
    for (size_t i = 0; i < VertexPool::kKeptBuffers + 8; ++i) many.push_back(Take(64));
    ::testing::internal::CaptureStderr();
    for (const Held& held : many) GiveCopy(held);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(VertexBufferPool().kept(), VertexPool::kKeptBuffers);
    // Eight refused, one line said.
    EXPECT_NE(log.find("pool full"), std::string::npos) << log;
    EXPECT_EQ(log.find("pool full"), log.rfind("pool full")) << log;
    VertexBufferPool().Clear();
  }
  {
    const uint32_t largest = VertexPool::kLargestKept;
    std::vector<Held> large;
    for (uint64_t bytes = 0; bytes <= VertexPool::kKeptBytes + largest; bytes += largest) {
      large.push_back(Take(largest));
    }
    for (const Held& held : large) GiveCopy(held);
    EXPECT_EQ(VertexBufferPool().keptBytes(), VertexPool::kKeptBytes);
    VertexBufferPool().Clear();
  }
  const Held tooLong = Take(VertexPool::kLargestKept + 1);
  ASSERT_TRUE(tooLong.buffer);
  EXPECT_EQ(Size(tooLong.buffer.get()), VertexPool::kLargestKept + 1);
  GiveCopy(tooLong);
  EXPECT_EQ(VertexBufferPool().kept(), 0u);
}

// Alike meshes whose number keeps rising, none given back yet: past the first few, a buffer made
// for a new high brings an eighth more along, so that most requests find one kept.
TEST_F(GfxRecycledBufferPool, ARisingNumberOfAlikeBuffersMakesBuffersInFewOfItsSteps) {
  constexpr int kTaken = 128;
  std::vector<Held> held;
  int made = 0;
  for (int i = 0; i < kTaken; ++i) {
    made += VertexBufferPool().kept() == 0 ? 1 : 0;
    held.push_back(Take(100));
    ASSERT_TRUE(held.back().buffer);
    EXPECT_EQ(Size(held.back().buffer.get()), 128u);
  }
  EXPECT_LT(made, 40);
  for (int i = 0; i < kTaken; ++i) {
    for (int j = 0; j < i; ++j) ASSERT_NE(held[i].buffer.get(), held[j].buffer.get()) << i << " " << j;
  }
  // The first eight come one at a time: a class used a few times keeps no spares.
  VertexBufferPool().Clear();
  for (int i = 0; i < 7; ++i) {
    held.push_back(Take(300));
    EXPECT_EQ(VertexBufferPool().kept(), 0u) << i;
  }
}
