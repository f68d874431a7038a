/*
 * Gives tests a real Direct3D device on a hidden SDL window. CreateDevice builds the window, the
 * Direct3D object and the device in that order, since each needs the one before, and the state
 * readers need its device_. TearDown copes with a creation that stopped halfway.
 */
#include "tests/support/headless_device.h"

#include "tests/support/temp_folder.h"

namespace test_support {

void HeadlessDeviceTest::SetUpTestSuite() {
  // Static, so the folder outlives the suite and is shared by all suites built on this fixture in
  // the same program.
  static TempFolder home;
  UseTemporaryHome(home.path());
}

void HeadlessDeviceTest::CreateDevice(int width, int height, D3DFORMAT depth_format) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  sdl_ = SDL_CreateWindow("device", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdl_, nullptr) << SDL_GetError();
  window_.sdl = sdl_;
  ASSERT_TRUE(CreateDirect3D(false));
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = static_cast<uint32_t>(width);
  params.BackBufferHeight = static_cast<uint32_t>(height);
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = depth_format;
  // Without the lockable flag, tests could not lock the back buffer to read its pixels.
  params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  testing::internal::CaptureStderr();
  const HRESULT hr = D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_);
  // Ends the capture and discards what device creation printed. It comes before the assertion so
  // that a failure does not leave stderr captured.
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(hr, D3D_OK);
  device_ = g_D3DApplication->device.get();
}

void HeadlessDeviceTest::TearDown() {
  // The application goes first because its device still uses the window.
  if (g_D3DApplication) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  if (sdl_) SDL_DestroyWindow(sdl_);
  sdl_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t HeadlessDeviceTest::Render(D3DRENDERSTATETYPE state) {
  // A marker that stays in place if the call does not write a value, so a failed read is easy to
  // spot.
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK) << state;
  return value;
}

uint32_t HeadlessDeviceTest::Sampler(uint32_t sampler, D3DSAMPLERSTATETYPE type) {
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(device_->GetSamplerState(sampler, type, &value), D3D_OK) << sampler << " " << type;
  return value;
}

uint32_t HeadlessDeviceTest::Stage(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) {
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(device_->GetTextureStageState(stage, type, &value), D3D_OK) << stage << " " << type;
  return value;
}

}  // namespace test_support
