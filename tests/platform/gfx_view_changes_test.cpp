// The device's count of view changes: every setter of what makes a view (the view and projection
// transforms, the viewport, the fog's enable and end, and a new render target or a reset, which
// put the viewport back) moves it when it changes something, and nothing else does.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/gfx/device/change_counts.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

// Each row of the test's table pairs a setter with whether the counter should move; the loop reads
// ViewChanges(), runs the setter and compares. All rows share one device, built by the fixture in
// SetUp, so each row starts from the state the rows before it left behind. The rows therefore
// cannot be reordered freely: a "same again" row proves nothing unless the row that first set the
// value ran just before it.
constexpr int kWidth = 32;
constexpr int kHeight = 16;

class GfxViewChanges : public gfx_test::GfxWindowTest {
 protected:
  GfxViewChanges() : GfxWindowTest(kWidth, kHeight) {}

  void SetUp() override {
    GfxWindowTest::SetUp();
    // An ASSERT in the base SetUp returns only from that function, so without this check the code
    // would go on to create a device with no Direct3D object or window.
    if (HasFatalFailure()) return;
    params_ = LockableWindowed(D3DFMT_D16);
    ASSERT_EQ(CreateDeviceOnWindow(&params_), D3D_OK);
  }

  D3DPRESENT_PARAMETERS params_{};
};

D3DMATRIX Scaled(float s) {
  D3DMATRIX m{};
  m._11 = s;
  m._22 = s;
  m._33 = 1.0f;
  m._44 = 1.0f;
  return m;
}

// SetRenderState takes a 32-bit integer, so a float state such as the fog end is passed as its bit
// pattern; memcpy copies it without breaking the aliasing rules.
uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TEST_F(GfxViewChanges, EveryChangeOfTheViewCountsAndNothingElse) {
  IDirect3DDevice9Ex* device = device_.get();
  const D3DMATRIX two = Scaled(2.0f);
  const D3DVIEWPORT9 corner{0, 0, 8, 8, 0.0f, 1.0f};
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, target.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> backBuffer;
  ASSERT_EQ(device->GetRenderTarget(0, backBuffer.put()), D3D_OK);
  const struct {
    const char* call;
    std::function<HRESULT()> set;
    bool counts;
  } cases[] = {
      {"view", [&] { return device->SetTransform(D3DTS_VIEW, &two); }, true},
      {"the same view again", [&] { return device->SetTransform(D3DTS_VIEW, &two); }, false},
      {"projection", [&] { return device->SetTransform(D3DTS_PROJECTION, &two); }, true},
      {"the same projection again", [&] { return device->SetTransform(D3DTS_PROJECTION, &two); }, false},
      {"world", [&] { return device->SetTransform(D3DTS_WORLD, &two); }, false},
      {"texture transform", [&] { return device->SetTransform(D3DTS_TEXTURE0, &two); }, false},
      {"viewport", [&] { return device->SetViewport(&corner); }, true},
      {"the same viewport again", [&] { return device->SetViewport(&corner); }, false},
      {"fog enable", [&] { return device->SetRenderState(D3DRS_FOGENABLE, 1); }, true},
      {"the same fog enable again", [&] { return device->SetRenderState(D3DRS_FOGENABLE, 1); }, false},
      {"fog end", [&] { return device->SetRenderState(D3DRS_FOGEND, Bits(40.0f)); }, true},
      {"the same fog end again", [&] { return device->SetRenderState(D3DRS_FOGEND, Bits(40.0f)); }, false},
      {"fog start", [&] { return device->SetRenderState(D3DRS_FOGSTART, Bits(4.0f)); }, false},
      {"another render state", [&] { return device->SetRenderState(D3DRS_ZWRITEENABLE, 0); }, false},
      {"render target", [&] { return device->SetRenderTarget(0, target.get()); }, true},
      {"back buffer again", [&] { return device->SetRenderTarget(0, backBuffer.get()); }, true},
      {"refused viewport", [&] {
         // The back buffer is the target again here, 32 wide, so a width of 33 does not fit. The
         // expected refusal is turned into D3D_OK to pass the loop's check on every row.
         const D3DVIEWPORT9 beyond{0, 0, kWidth + 1, kHeight, 0.0f, 1.0f};
         return device->SetViewport(&beyond) == D3DERR_INVALIDCALL ? D3D_OK : E_FAIL;
       },
       false},
      {"reset", [&] {
         // A reset fails while references to the render target or back buffer are still held, so
         // both go first. This must stay the last row, since earlier ones use these surfaces.
         target.reset();
         backBuffer.reset();
         return device->ResetEx(&params_, nullptr);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const uint64_t before = platform::gfx::ViewChanges();
    ASSERT_EQ(c.set(), D3D_OK);
    EXPECT_EQ(platform::gfx::ViewChanges() != before, c.counts);
  }
}

}  // namespace
