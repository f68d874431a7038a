// Creating the Direct3D application: the creation order of the Direct3D object, the capability
// query, device creation with its log, the teardown of registered resources, format names and
// the video-memory report.
#include "device/graphics/application/d3d_application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/graphics/application/d3d_resource_registry.h"
#include "platform/win/window_object.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A small windowed setup that the tests copy and alter. The back buffer format is left unknown so
// that the device picks it, which the device test checks afterwards.
D3DPRESENT_PARAMETERS PresentTemplate() {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  params.BackBufferFormat = D3DFMT_UNKNOWN;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

class D3DApplicationTest : public ::testing::Test {
 protected:
  // The folder is static, so it is made once and lasts until the process ends; each test of the
  // suite works with the same temporary home.
  static void SetUpTestSuite() {
    static test_support::TempFolder home;
    test_support::UseTemporaryHome(home.path());
  }
  // Each test gets its own hidden window. The SDL video subsystem is started here and stopped in
  // TearDown, so the two calls have to stay paired.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl_ = SDL_CreateWindow("device", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
  }
  void TearDown() override {
    // The application goes before the window, because its device may have been created on that
    // window. The pointer can be null here, for instance after a test whose last creation failed
    // or that destroyed the application itself.
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
};

// Entry points that count their calls and succeed or fail on request.
struct EntryLog {
  int plain = 0;
  int nineOn12 = 0;
  // Starts at -1 so that a call passing 0 can be told from no call at all.
  int enable9On12 = -1;
  uint32_t argCount = 0;
};
// The entry points are plain function pointers with no user argument, so they can only report
// through a global. Each case resets it before use.
EntryLog g_entries;

// Counts the call and then creates a real object, so a successful case ends with a usable Direct3D
// interface.
HRESULT WorkingPlain(uint32_t version, IDirect3D9Ex** object) {
  ++g_entries.plain;
  return Direct3DCreate9Ex(version, object);
}
HRESULT FailingPlain(uint32_t, IDirect3D9Ex** object) {
  ++g_entries.plain;
  *object = nullptr;
  return D3DERR_NOTAVAILABLE;
}
// Notes the arguments but creates the ordinary object, so the 9-on-12 path can be followed on a
// machine that has no such entry point.
HRESULT Working9On12(uint32_t version, D3D9ON12_ARGS* args, uint32_t count, IDirect3D9Ex** object) {
  ++g_entries.nineOn12;
  g_entries.enable9On12 = args->Enable9On12;
  g_entries.argCount = count;
  return Direct3DCreate9Ex(version, object);
}
HRESULT Failing9On12(uint32_t, D3D9ON12_ARGS* args, uint32_t count, IDirect3D9Ex** object) {
  ++g_entries.nineOn12;
  g_entries.enable9On12 = args->Enable9On12;
  g_entries.argCount = count;
  *object = nullptr;
  return E_FAIL;
}

// The preferred entry point is tried first and the other one only if that fails or is absent. With
// the preference set and both working, the counts are 0 plain and 1 9-on-12; if the preferred one
// fails, both counts are 1. Without a 9-on-12 entry point the plain one is called once, whatever
// the preference.
TEST_F(D3DApplicationTest, CreationTriesThePreferredObjectFirstAndFallsBackAsDescribed) {
  struct Case {
    bool prefer9On12;
    Direct3DCreate9ExProc plain;
    Direct3DCreate9On12ExProc nineOn12;
    bool created;
    int plainCalls;
    int nineOn12Calls;
  } cases[] = {
      {false, WorkingPlain, nullptr, true, 1, 0},
      {true, WorkingPlain, nullptr, true, 1, 0},  // preference without the entry point
      {false, FailingPlain, nullptr, false, 1, 0},
      {false, WorkingPlain, Working9On12, true, 1, 0},
      {false, FailingPlain, Working9On12, true, 1, 1},
      {false, FailingPlain, Failing9On12, false, 1, 1},
      {true, WorkingPlain, Working9On12, true, 0, 1},
      {true, WorkingPlain, Failing9On12, true, 1, 1},
      {true, FailingPlain, Failing9On12, false, 1, 1},
  };
  // The application of one case is still alive when the next begins. The second case succeeds and
  // the third fails, so the third also shows that a failed creation leaves the global null instead
  // of keeping the earlier application.
  for (const Case& c : cases) {
    g_entries = EntryLog{};
    testing::internal::CaptureStderr();
    const bool created = CreateDirect3D(c.prefer9On12, Direct3DEntryPoints{c.plain, c.nineOn12});
    const std::string log = testing::internal::GetCapturedStderr();
    SCOPED_TRACE(testing::Message() << "prefer " << c.prefer9On12 << " plain calls "
                                    << g_entries.plain << " 9-on-12 calls " << g_entries.nineOn12);
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(g_entries.plain, c.plainCalls);
    EXPECT_EQ(g_entries.nineOn12, c.nineOn12Calls);
    if (c.nineOn12Calls) {
      EXPECT_EQ(g_entries.enable9On12, 1);
      EXPECT_EQ(g_entries.argCount, 1u);
    }
    if (created) {
      ASSERT_NE(g_D3DApplication, nullptr);
      EXPECT_TRUE(g_D3DApplication->d3d);
      EXPECT_FALSE(g_D3DApplication->device);
      // A creation that succeeds through the fallback is silent too: the failure of the first
      // attempt is not logged.
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(g_D3DApplication, nullptr);
      EXPECT_NE(log.find("CreateDirect3D: "), std::string::npos);
    }
  }
}

TEST_F(D3DApplicationTest, CreatingAgainReplacesTheApplication) {
  ASSERT_TRUE(CreateDirect3D(false));
  D3DApplication* first = g_D3DApplication;
  // A marker in the old object shows the replacement even if the new one happens to be allocated
  // at the same address. The old pointer must not be used after the next creation.
  first->capFlags = 7;
  ASSERT_TRUE(CreateDirect3D(true));  // no 9-on-12 here: the plain object again
  ASSERT_NE(g_D3DApplication, nullptr);
  EXPECT_EQ(g_D3DApplication->capFlags, 0u);
  // The application has to lie on a 16-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(g_D3DApplication) % 16, 0u);
}

TEST_F(D3DApplicationTest, CheckDeviceRecordsCapabilitiesAndFailsForOtherDeviceTypes) {
  ASSERT_TRUE(CreateDirect3D(false));
  ASSERT_EQ(D3DApp::CheckDevice(0, D3DDEVTYPE_HAL), D3D_OK);
  EXPECT_EQ(g_D3DApplication->capFlags, kCapFullscreenX8R8G8B8 | kCapWindowed);
  EXPECT_EQ(g_D3DApplication->devType, D3DDEVTYPE_HAL);
  EXPECT_EQ(g_D3DApplication->caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(g_D3DApplication->caps.PixelShaderVersion, D3DPS_VERSION(3, 0));

  testing::internal::CaptureStderr();
  EXPECT_EQ(D3DApp::CheckDevice(0, D3DDEVTYPE_REF), D3DERR_NOTAVAILABLE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(": D3DERR_NOTAVAILABLE"),
            std::string::npos);
  // The flags found by the earlier successful query outlast the failed one.
  EXPECT_EQ(g_D3DApplication->capFlags, kCapFullscreenX8R8G8B8 | kCapWindowed);  // never cleared
}

TEST_F(D3DApplicationTest, SetDeviceCreatesTheDeviceAndLogsItsIdentity) {
  ASSERT_TRUE(CreateDirect3D(false));
  D3DPRESENT_PARAMETERS params = PresentTemplate();
  testing::internal::CaptureStderr();
  ASSERT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3D_OK);
  const std::string log = testing::internal::GetCapturedStderr();
  D3DApplication& app = *g_D3DApplication;
  ASSERT_TRUE(app.device);
  EXPECT_EQ(app.present.BackBufferFormat, D3DFMT_X8R8G8B8);  // chosen by the device
  EXPECT_EQ(app.viewport.Width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(app.viewport.Height, static_cast<uint32_t>(kHeight));
  EXPECT_EQ(app.viewport.MaxZ, 1.0f);
  // Each line is searched for on its own, so their order in the log is not checked. The 32 in
  // 64x48x32 is the bit depth of X8R8G8B8.
  for (const std::string& line :
       {std::string("Display Driver Name: ") + app.identifier.Description,
        std::string("Driver File Name: ") + app.identifier.Driver, std::string("Driver Version: "),
        std::string("Device Type: HAL"), std::string("Behavior: Hardware vp"),
        std::string("Pixel Shader: 3.0"), std::string("Vertex Shader: 3.0"),
        std::string("Backend: Direct3D 9"), std::string("Desktop: "),
        std::string("Changed windowed mode: 64x48x32:"),
        std::string("Back Buffer:  64x48(X8R8G8B8)"), std::string("Depth Buffer: 64x48(D16)")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("WHQL"), std::string::npos);
}

TEST_F(D3DApplicationTest, SetDeviceFailureIsLoggedAndLeavesNoDevice) {
  ASSERT_TRUE(CreateDirect3D(false));
  D3DPRESENT_PARAMETERS params = PresentTemplate();
  // Multisampling is the only change from the template that succeeds elsewhere. Direct3D 9 does
  // not allow it together with the lockable back buffer the template asks for.
  params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(4);
  testing::internal::CaptureStderr();
  EXPECT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3DERR_INVALIDCALL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("D3DApp::SetDevice: D3DERR_INVALIDCALL"),
            std::string::npos);
  EXPECT_FALSE(g_D3DApplication->device);
}

// A registered resource that records what the teardown does to it.
class CountedResource final : public D3DDeviceResource {
 public:
  // Registers itself on construction and unregisters in its destructor. The destructor is private,
  // so instances must come from new and can only go away by dropping their last reference.
  CountedResource(D3DResourceKind kind, std::string name, int references,
                  std::vector<std::string>* events)
      : kind_(kind), name_(std::move(name)), references_(references), events_(events) {
    RegisterD3DResource(kind_, this);
  }
  void ReleaseForReset() override {}
  HRESULT RestoreAfterReset() override { return D3D_OK; }
  int DropReference() override {
    events_->push_back(name_);
    // The count is copied first because the object may delete itself on the next line, after which
    // its members can't be read.
    const int left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ~CountedResource() { UnregisterD3DResource(kind_, this); }
  D3DResourceKind kind_;
  std::string name_;
  int references_;
  std::vector<std::string>* events_;
};

// The teardown keeps dropping references until each object is gone, so a name appears once per
// reference: three for the effect, two for the surface, one each for the plane and the texture,
// seven in all. Effects are expected first, then surfaces, planes and textures. Nothing here
// deletes the objects, so the teardown has to.
TEST_F(D3DApplicationTest, TeardownDestroysEveryResourceWhateverItsReferences) {
  ASSERT_TRUE(CreateDirect3D(false));
  std::vector<std::string> events;
  new CountedResource(D3DResourceKind::Texture, "texture", 1, &events);
  new CountedResource(D3DResourceKind::Plane, "plane", 1, &events);
  new CountedResource(D3DResourceKind::Surface, "surface", 2, &events);
  new CountedResource(D3DResourceKind::Effect, "effect", 3, &events);
  DestroyD3DApplication(g_D3DApplication);
  // Cleared so that TearDown does not destroy the same application again.
  g_D3DApplication = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"effect", "effect", "effect", "surface", "surface",
                                              "plane", "texture"}));
  EXPECT_TRUE(D3DTextureSet().empty());
  EXPECT_TRUE(D3DSurfaceSet().empty());
  EXPECT_TRUE(D3DPlaneList().empty());
  EXPECT_TRUE(D3DEffectSet().empty());
}

// Needs no window or device, hence no fixture. Block-compressed, packed YUV and unknown formats
// report 0 bits.
TEST(D3DFormatNames, NamesAndBitsFollowTheTable) {
  struct Case {
    D3DFORMAT format;
    const char* name;
    int bits;
  } cases[] = {
      {D3DFMT_X8R8G8B8, "X8R8G8B8", 32},
      {D3DFMT_R5G6B5, "R5G6B5", 16},
      {D3DFMT_R8G8B8, "R8G8B8", 24},
      {D3DFMT_D16, "D16", 16},
      {D3DFMT_D24S8, "D24S8", 32},
      {D3DFMT_A8, "A8", 8},
      {D3DFMT_A16B16G16R16F, "A16B16G16R16F", 64},
      {D3DFMT_A32B32G32R32F, "A32B32G32R32F", 128},
      {D3DFMT_DXT5, "DXT5", 0},
      {D3DFMT_UYVY, "UYVY", 0},
      {D3DFMT_UNKNOWN, "Unknown", 0},
      {static_cast<D3DFORMAT>(0x12345), "Unknown", 0},
  };
  for (const Case& c : cases) {
    // Preset to -1, so an expected 0 proves that the function wrote the value.
    int bits = -1;
    EXPECT_STREQ(D3DFormatName(c.format, &bits), c.name);
    EXPECT_EQ(bits, c.bits) << c.name;
  }
  // The bit count is optional: a null pointer is accepted.
  EXPECT_STREQ(D3DFormatName(D3DFMT_D16, nullptr), "D16");
}

TEST_F(D3DApplicationTest, VideoMemoryReportEndsWithTheMissingLibrary) {
  ASSERT_TRUE(CreateDirect3D(false));
  D3DPRESENT_PARAMETERS params = PresentTemplate();
  ASSERT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3D_OK);
  testing::internal::CaptureStderr();
  // The report returns an error here, but the texture memory line must already be in the log along
  // with the error line.
  EXPECT_EQ(D3D_DispInfo(), HResultFromWin32(126));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("AvailableTextureMem     : "), std::string::npos) << log;
  EXPECT_NE(log.find("D3D_DispInfo: "), std::string::npos) << log;
}

}  // namespace
