// The device reset: reset callbacks and resource registries in their order, nothing at all while
// the device is lost, and what a failed reset leaves for the next attempt.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "platform/win/window_object.h"
#include "tests/support/temp_folder.h"

namespace {

// Records what a device reset does, as a list of short strings compared with the expected order.
// RecordingResource objects stand in for real resources in the four registries, and RecordCallback
// notes the phase and outcome passed to reset callbacks. The fixture opens a hidden SDL window and
// creates Direct3D; a test then creates the full-screen device, registers its recorders and calls
// Reset. Registries and callbacks are shared by the process, so TearDown removes what a test
// added.
std::vector<std::string> g_events;

// An entry reads "name phase succeeded": phase 0 runs before the reset, phase 1 after it. The name
// is the data pointer given at registration.
void RecordCallback(int phase, int succeeded, void* data) {
  g_events.push_back(std::string(static_cast<const char*>(data)) + " " + std::to_string(phase) +
                     " " + std::to_string(succeeded));
}

// Registers itself for its whole lifetime. The registry keeps the object's address, so copying is
// forbidden: a copy would unregister an address that was not registered.
class RecordingResource : public D3DDeviceResource {
 public:
  RecordingResource(D3DResourceKind kind, std::string name, HRESULT restoreResult = D3D_OK)
      : kind_(kind), name_(std::move(name)), restoreResult_(restoreResult) {
    RegisterD3DResource(kind_, this);
  }
  ~RecordingResource() { UnregisterD3DResource(kind_, this); }
  RecordingResource(const RecordingResource&) = delete;
  RecordingResource& operator=(const RecordingResource&) = delete;

  void ReleaseForReset() override { g_events.push_back(name_ + " release"); }
  HRESULT RestoreAfterReset() override {
    g_events.push_back(name_ + " restore");
    return restoreResult_;
  }
  int DropReference() override { return 1; }  // owned by the test
  // The result stays until it is set again, so a test must restore D3D_OK before it expects a
  // later reset to succeed.
  void FailRestoreWith(HRESULT hr) { restoreResult_ = hr; }

 private:
  D3DResourceKind kind_;
  std::string name_;
  HRESULT restoreResult_;
};

class D3DResetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so the folder outlives all tests of the suite and is removed when the process ends.
    static test_support::TempFolder home;
    test_support::UseTemporaryHome(home.path());
  }
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl_ = SDL_CreateWindow("reset", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
    ASSERT_TRUE(CreateDirect3D(false));
    g_events.clear();
  }
  // Order matters: recorders unregister before the application goes, and the application with its
  // device goes before the window it was created on. Removing a callback that was not added is
  // harmless, so tests need not register both.
  void TearDown() override {
    D3D_RemoveResetCallback(RecordCallback, const_cast<char*>("A"));
    D3D_RemoveResetCallback(RecordCallback, const_cast<char*>("B"));
    resources_.clear();
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
    if (sdl_) SDL_DestroyWindow(sdl_);
    // Window events pushed by a test must not reach the device of the next one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A full-screen device at the desktop's size, so that minimising the window loses it.
  void CreateFullscreenDevice() {
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(g_D3DApplication->d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    D3DPRESENT_PARAMETERS params{};
    // The desktop's size is a mode the adapter is known to support; a full-screen device with an
    // unsupported size is refused.
    params.BackBufferWidth = desktop.Width;
    params.BackBufferHeight = desktop.Height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 0;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    ASSERT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3D_OK);
  }

  // The texture comes first because Texture() returns entry 0. The callbacks are added as A, B and
  // run as B, A.
  void RegisterOneOfEach() {
    resources_.push_back(std::make_unique<RecordingResource>(D3DResourceKind::Texture, "texture"));
    resources_.push_back(std::make_unique<RecordingResource>(D3DResourceKind::Plane, "plane"));
    resources_.push_back(std::make_unique<RecordingResource>(D3DResourceKind::Surface, "surface"));
    resources_.push_back(std::make_unique<RecordingResource>(D3DResourceKind::Effect, "effect"));
    D3D_AddResetCallback(RecordCallback, const_cast<char*>("A"));
    D3D_AddResetCallback(RecordCallback, const_cast<char*>("B"));
  }

  // Puts a made-up event in the SDL queue; the hidden window itself is not minimised or restored.
  void SendWindowEvent(uint8_t what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl_);
    event.window.event = what;
    SDL_PushEvent(&event);
  }

  RecordingResource& Texture() { return *resources_[0]; }

  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
  std::vector<std::unique_ptr<RecordingResource>> resources_;
};

// Planes are released before textures and restored after them, as a plane may hold a texture.
// Restoring is not simply releasing backwards: effects come first both times. Phase 0 passes 0 for
// success because the outcome is not known yet.
const std::vector<std::string> kFullReset = {
    "B 0 0",         "A 0 0",           "effect release", "surface release",
    "plane release", "texture release", "effect restore", "texture restore",
    "plane restore", "surface restore", "B 1 1",          "A 1 1"};

TEST_F(D3DResetTest, ResetRunsCallbacksAndRegistriesInOrder) {
  // The device is created before anything is registered, so its creation leaves no entries in the
  // list.
  CreateFullscreenDevice();
  RegisterOneOfEach();
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  EXPECT_EQ(g_events, kFullReset);
}

TEST_F(D3DResetTest, LostDeviceResetTouchesNothingUntilTheWindowReturns) {
  CreateFullscreenDevice();
  RegisterOneOfEach();
  SendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_D3DApplication->Reset(nullptr), D3DERR_DEVICELOST);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("D3DApplication::Reset: D3DERR_DEVICELOST"),
            std::string::npos);
  // A lost device cannot be reset yet, so callbacks are not told and resources keep what they
  // hold.
  EXPECT_TRUE(g_events.empty());

  SendWindowEvent(SDL_WINDOWEVENT_RESTORED);
  // The window is back, but the device stays unusable until a reset succeeds. This is the state in
  // which Direct3D 9 accepts one.
  EXPECT_EQ(g_D3DApplication->device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  EXPECT_EQ(g_events, kFullReset);
  EXPECT_EQ(g_D3DApplication->device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3DResetTest, FailedRestoreStopsThereAndTheNextResetRestoresEverything) {
  CreateFullscreenDevice();
  RegisterOneOfEach();
  Texture().FailRestoreWith(E_OUTOFMEMORY);
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_D3DApplication->Reset(nullptr), E_OUTOFMEMORY);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("D3DApplication::Reset: E_OUTOFMEMORY"),
            std::string::npos);
  // The plane and the surface come after the texture and are not restored. The callbacks still get
  // phase 1, now with 0 for success.
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"B 0 0", "A 0 0", "effect release", "surface release",
                                      "plane release", "texture release", "effect restore",
                                      "texture restore", "B 1 0", "A 1 0"}));
  g_events.clear();
  Texture().FailRestoreWith(D3D_OK);
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  // The plane and the surface are released a second time without a restore in between, so
  // ReleaseForReset has to cope with having nothing left to release.
  EXPECT_EQ(g_events, kFullReset);
}

TEST_F(D3DResetTest, RejectedParametersRestoreNothingAndReportFailureToCallbacks) {
  CreateFullscreenDevice();
  RegisterOneOfEach();
  // A copy, so that both later sets of parameters start from values that worked.
  const D3DPRESENT_PARAMETERS good = g_D3DApplication->present;
  D3DPRESENT_PARAMETERS bad = good;
  bad.BackBufferWidth = 333;  // no such display mode
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_D3DApplication->Reset(&bad), D3DERR_INVALIDCALL);
  testing::internal::GetCapturedStderr();
  // Everything was released before the device refused the parameters, and nothing is restored onto
  // a device that was not reset.
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"B 0 0", "A 0 0", "effect release", "surface release",
                                      "plane release", "texture release", "B 1 0", "A 1 0"}));
  EXPECT_EQ(g_D3DApplication->device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  g_events.clear();
  // A windowed back buffer need not match a display mode, so 32 by 24 is accepted where 333 was
  // not. Success also makes these the current parameters.
  D3DPRESENT_PARAMETERS windowed = good;
  windowed.Windowed = 1;
  windowed.BackBufferWidth = 32;
  windowed.BackBufferHeight = 24;
  ASSERT_EQ(g_D3DApplication->Reset(&windowed), D3D_OK);
  EXPECT_EQ(g_events, kFullReset);
  EXPECT_EQ(g_D3DApplication->present.BackBufferWidth, 32u);
  EXPECT_EQ(g_D3DApplication->present.Windowed, 1);
}

TEST_F(D3DResetTest, ResetWithoutDeviceFailsWithoutCallbacks) {
  // SetUp creates Direct3D but no device. The callback is registered to show that Reset gives up
  // before running it.
  D3D_AddResetCallback(RecordCallback, const_cast<char*>("A"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_D3DApplication->Reset(nullptr), E_FAIL);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_events.empty());
}

// A registration is the pair of function and data, and the same pair may be added more than once.
// Callbacks run newest first.
TEST(D3DResetCallbacks, RemovalTakesTheMostRecentRegistrationOfThePair) {
  g_events.clear();
  char x[] = "x";
  char y[] = "y";
  D3D_AddResetCallback(RecordCallback, x);
  D3D_AddResetCallback(RecordCallback, y);
  D3D_AddResetCallback(RecordCallback, x);
  RunD3DResetCallbacks(0, 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"x 0 0", "y 0 0", "x 0 0"}));

  g_events.clear();
  EXPECT_EQ(D3D_RemoveResetCallback(RecordCallback, x), 1);
  RunD3DResetCallbacks(1, 1);
  // The order shows which x was removed: dropping the older one would have left "x, y" instead.
  EXPECT_EQ(g_events, (std::vector<std::string>{"y 1 1", "x 1 1"}));

  char z[] = "z";
  EXPECT_EQ(D3D_RemoveResetCallback(RecordCallback, z), 0);
  // Each removal takes one registration, so the remaining x goes once and a second try returns 0.
  // Removing y as well leaves the shared list empty for other tests.
  EXPECT_EQ(D3D_RemoveResetCallback(RecordCallback, x), 1);
  EXPECT_EQ(D3D_RemoveResetCallback(RecordCallback, x), 0);
  EXPECT_EQ(D3D_RemoveResetCallback(RecordCallback, y), 1);
  g_events.clear();
  RunD3DResetCallbacks(0, 0);
  EXPECT_TRUE(g_events.empty());
}

}  // namespace
