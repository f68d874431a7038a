// The Direct3D object: adapters, modes, identity, capabilities and the checks of device creation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "platform/gfx/device/adapter_report.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/win/window_object.h"

namespace {

// Checks the Direct3D 9Ex object against a real SDL video driver: what it reports about adapters,
// display modes and capabilities, and which device requests it refuses. The fixture makes the
// object and a hidden OpenGL window for a test, and its helpers build windowed parameters and try
// a creation, handing back the result code. Queries go straight to the object, while creation
// cases start from acceptable parameters and spoil them one way at a time. Two plain tests at the
// end need no window: one covers the entry points, the other the packing of a driver version out
// of an OpenGL version string.
class GfxDirect3D : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.put()), D3D_OK);
    sdl_ = SDL_CreateWindow("gfx", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
  }
  void TearDown() override {
    // Released here by hand because the member's own destructor runs after TearDown, when the
    // window and SDL's video subsystem are already gone.
    d3d_.reset();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the window may never have
    // been made.
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Zeroed fields matter here: back buffer width, height and format of 0 leave the size and format
  // to the window and desktop, and multisampling and the depth buffer stay off.
  D3DPRESENT_PARAMETERS Windowed() const {
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
  }
  // Takes the parameters by value, so whatever creation writes back lands in a copy and the
  // caller's set can be reused. The device is released on return; callers see just the result
  // code.
  HRESULT Create(D3DPRESENT_PARAMETERS params, D3DDISPLAYMODEEX* mode = nullptr,
                 uint32_t flags = D3DCREATE_HARDWARE_VERTEXPROCESSING,
                 D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    ComPtr<IDirect3DDevice9Ex> device;
    return d3d_->CreateDeviceEx(0, type, &window_, flags, &params, mode, device.put());
  }

  ComPtr<IDirect3D9Ex> d3d_;
  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
};

TEST_F(GfxDirect3D, AdapterReportsOpenGlIdentityAndShaderModelThreeCaps) {
  ASSERT_GE(d3d_->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);                      // the OpenGL renderer
  EXPECT_NE(std::string(id.Driver).find('.'), std::string::npos);  // the OpenGL version

  D3DCAPS9 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  // Shader versions keep the major number in bits 8 to 15 and the minor in bits 0 to 7, so 0x0300
  // is 3.0; the high word is 0xFFFE for vertex and 0xFFFF for pixel shaders.
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0300u);
  EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0300u);
  // Plain integer comparison works because both values share the high word: 0xFFFE0300 is above
  // 0xFFFE0101.
  EXPECT_GT(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);

  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
  // The adapter count is one past the last valid ordinal. A bad ordinal is an invalid call,
  // whereas the reference device type on a good ordinal is merely not available.
  EXPECT_EQ(d3d_->GetDeviceCaps(d3d_->GetAdapterCount(), D3DDEVTYPE_HAL, &caps),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->GetAdapterIdentifier(99, 0, &id), D3DERR_INVALIDCALL);
}

TEST_F(GfxDirect3D, ModesAreSortedAndIncludeTheDesktop) {
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  const uint32_t count = d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  ASSERT_GE(count, 1u);
  bool desktopListed = false;
  D3DDISPLAYMODE previous{};
  for (uint32_t i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GT(mode.Height, 0u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    if (i > 0) {
      // Tuples compare by width, then height, then refresh rate, so 1280x720 comes before
      // 1280x1024. The strict comparison also fails on a mode listed twice.
      EXPECT_TRUE(std::tie(previous.Width, previous.Height, previous.RefreshRate) <
                  std::tie(mode.Width, mode.Height, mode.RefreshRate));
    }
    previous = mode;
    // Refresh rate is left out of the match; a listed mode of the desktop's size is enough.
    desktopListed |= mode.Width == desktop.Width && mode.Height == desktop.Height;
  }
  EXPECT_TRUE(desktopListed);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
  // A format without modes counts zero, and enumerating it fails as not available even at index 0,
  // unlike an index past the end of a supported format.
  EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_A2R10G10B10), 0u);
  EXPECT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_A2R10G10B10, 0, &mode), D3DERR_NOTAVAILABLE);
}

TEST_F(GfxDirect3D, CheckDeviceTypeFollowsDisplayAndBackBufferRules) {
  // In a window the back buffer may differ from the display, so R5G6B5 on X8R8G8B8 passes and
  // UNKNOWN is accepted; full screen the same R5G6B5 pair is refused, and A8R8G8B8 passes because
  // it differs from the display format in alpha alone.
  struct Case {
    D3DDEVTYPE type;
    D3DFORMAT display;
    D3DFORMAT backBuffer;
    int32_t windowed;
    HRESULT expected;
  } cases[] = {
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1, D3D_OK},
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 1, D3D_OK},
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 1, D3D_OK},
      {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1, D3DERR_NOTAVAILABLE},  // not the desktop
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0, D3D_OK},
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0, D3D_OK},
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 0, D3DERR_NOTAVAILABLE},
      {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D16, 0, D3DERR_NOTAVAILABLE},
      {D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_->CheckDeviceType(0, c.type, c.display, c.backBuffer, c.windowed), c.expected)
        << c.display << " " << c.backBuffer << " windowed " << c.windowed;
  }
  EXPECT_EQ(d3d_->CheckDeviceType(99, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxDirect3D, CreationRejectsParametersTheDeviceCannotHonour) {
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  // The structure begins with its own size. The refresh rate of 0 names no particular rate.
  D3DDISPLAYMODEEX mode{sizeof(D3DDISPLAYMODEEX), desktop.Width,
                        desktop.Height,           0,
                        D3DFMT_X8R8G8B8,          D3DSCANLINEORDERING_UNKNOWN};

  D3DPRESENT_PARAMETERS multisampled = Windowed();
  multisampled.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(4);
  D3DPRESENT_PARAMETERS badDepth = Windowed();
  badDepth.EnableAutoDepthStencil = 1;
  // A colour format where a depth-stencil format is required.
  badDepth.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
  D3DPRESENT_PARAMETERS badSwap = Windowed();
  badSwap.SwapEffect = static_cast<D3DSWAPEFFECT>(9);
  D3DPRESENT_PARAMETERS fullscreen = Windowed();
  fullscreen.Windowed = 0;
  fullscreen.BackBufferWidth = desktop.Width;
  fullscreen.BackBufferHeight = desktop.Height;
  fullscreen.BackBufferFormat = D3DFMT_X8R8G8B8;
  D3DPRESENT_PARAMETERS noSuchMode = fullscreen;
  noSuchMode.BackBufferWidth = 333;
  D3DDISPLAYMODEEX noSuchModeEx = mode;
  // The width is changed in the mode as well as in the parameters, so the two agree and the
  // refusal comes from 333 not being a display mode's width rather than from a mismatch.
  noSuchModeEx.Width = 333;

  EXPECT_EQ(Create(multisampled), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(badDepth), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(badSwap), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(Windowed(), &mode), D3DERR_INVALIDCALL);  // a window takes no display mode
  EXPECT_EQ(Create(fullscreen, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(noSuchMode, &noSuchModeEx), D3DERR_INVALIDCALL);
  // Flags must name a way of processing vertices: this call names none, the next names two at
  // once.
  EXPECT_EQ(Create(Windowed(), nullptr, D3DCREATE_MULTITHREADED), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(Windowed(), nullptr,
                   D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(Windowed(), nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DDEVTYPE_REF),
            D3DERR_NOTAVAILABLE);

  ComPtr<IDirect3DDevice9Ex> device;
  D3DPRESENT_PARAMETERS params = Windowed();
  EXPECT_EQ(d3d_->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, nullptr, device.put()),
            D3DERR_INVALIDCALL);
  // A window object with no SDL window assigned is refused just like a null pointer.
  platform::win::Window noWindow;
  EXPECT_EQ(d3d_->CreateDeviceEx(0, D3DDEVTYPE_HAL, &noWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, nullptr, device.put()),
            D3DERR_INVALIDCALL);
  EXPECT_FALSE(device);
}

TEST(GfxDirect3DEntry, WrongSdkVersionAndAbsentNineOnTwelve) {
  ComPtr<IDirect3D9Ex> d3d;
  // D3D_SDK_VERSION is 32, so 31 stands for a caller built against another SDK; the output pointer
  // must stay empty.
  EXPECT_EQ(Direct3DCreate9Ex(31, d3d.put()), D3DERR_NOTAVAILABLE);
  EXPECT_FALSE(d3d);
  EXPECT_EQ(platform::gfx::FindDirect3DCreate9On12Ex(), nullptr);
}

// The last dotted run is packed as four 16-bit fields, highest first, with absent fields zero.
// "Mesa 22.3.6" gives 0x0016, 0x0003, 0x0006, 0x0000, and the leading "4.5" is passed over.
TEST(GfxAdapterReport, DriverVersionIsTheLastNumberRunOfTheGlVersion) {
  struct Case {
    const char* version;
    int64_t expected;
  } cases[] = {
      {"4.5 (Core Profile) Mesa 22.3.6", 0x0016000300060000},
      {"3.3.0 NVIDIA 535.104.05", 0x0217006800050000},
      {"4.6.0 Build 31.0.101.2111", 0x001F00000065083F},
      {"4.6", 0x0004000600000000},
      {"99999.1", static_cast<int64_t>(0xFFFF000100000000)},
      {"no digits", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::gfx::DriverVersionFromGlVersion(c.version), c.expected) << c.version;
  }
}

}  // namespace
