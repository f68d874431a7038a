// Textures of the device layer: sharing by name, private blank textures, reduction with the
// source rectangle still in file pixels, the format fallback chain, clamped fills, content kept
// across a device reset, damaged images, and the image cache on the load path.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/d3d_surface.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/image/image.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace image = platform::image;
using platform::win::RECT;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// A PNG whose four quadrants have the given colours (top-left, top-right, bottom-left,
// bottom-right).
std::string QuadrantPng(uint32_t width, uint32_t height, const uint32_t (&colours)[4],
                        bool alpha = false) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The lower half adds 2 to the index and the right half adds 1, so in an 8 x 8 image pixel
      // (5, 2) takes colours[1], the top right. With an odd size the middle row or column belongs
      // to the lower or right half.
      pixels[size_t{y} * width + x] = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  // A failed encode is reported but does not stop the caller, which then goes on with whatever
  // bytes the encoder left.
  EXPECT_TRUE(image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, alpha, file,
      error))
      << error;
  return std::string(file.begin(), file.end());
}

std::string SolidPng(uint32_t width, uint32_t height, uint32_t colour, bool alpha = false) {
  return QuadrantPng(width, height, {colour, colour, colour, colour}, alpha);
}

// Forwards to the real Direct3D object but refuses texture formats of a list, recording what
// was asked.
class RefusingDirect3D final : public IDirect3D9Ex {
 public:
  // Takes over one reference to the real object and holds it as long as the wrapper lives, so the
  // forwarded calls keep a valid target.
  RefusingDirect3D(ComPtr<IDirect3D9Ex> real, std::vector<D3DFORMAT> refused)
      : real_(std::move(real)), refused_(std::move(refused)) {}

  uint32_t GetAdapterCount() override { return real_->GetAdapterCount(); }
  HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                               D3DADAPTER_IDENTIFIER9* identifier) override {
    return real_->GetAdapterIdentifier(adapter, flags, identifier);
  }
  uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override {
    return real_->GetAdapterModeCount(adapter, format);
  }
  HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                           D3DDISPLAYMODE* mode) override {
    return real_->EnumAdapterModes(adapter, format, index, mode);
  }
  HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override {
    return real_->GetAdapterDisplayMode(adapter, mode);
  }
  HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                          D3DFORMAT backBufferFormat, int32_t windowed) override {
    return real_->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed);
  }
  HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    return real_->GetDeviceCaps(adapter, type, caps);
  }
  HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            uint32_t usage, D3DRESOURCETYPE resourceType,
                            D3DFORMAT checkFormat) override {
    // The format is recorded before the refusal is decided, so the list holds refused formats as
    // well as the accepted one, in the order they were asked.
    asked.push_back(checkFormat);
    types.push_back(type);
    for (D3DFORMAT refused : refused_) {
      if (refused == checkFormat) return D3DERR_NOTAVAILABLE;
    }
    return real_->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType,
                                    checkFormat);
  }
  HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow,
                         uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                         D3DDISPLAYMODEEX* fullscreenMode, IDirect3DDevice9Ex** device) override {
    return real_->CreateDeviceEx(adapter, type, focusWindow, behaviorFlags, params,
                                 fullscreenMode, device);
  }

  std::vector<D3DFORMAT> asked;
  std::vector<D3DDEVTYPE> types;

 private:
  ComPtr<IDirect3D9Ex> real_;
  std::vector<D3DFORMAT> refused_;
};

// A device texture whose levels cannot be reached, so that a backup of it fails.
class UnreachableTexture final : public IDirect3DTexture9 {
 public:
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  // It claims one level, yet describing, fetching or locking that level fails with
  // D3DERR_INVALIDCALL. A caller therefore gets past the level count and fails on the first real
  // access.
  uint32_t GetLevelCount() override { return 1; }
  void GenerateMipSubLevels() override {}
  HRESULT GetLevelDesc(uint32_t, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetSurfaceLevel(uint32_t, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  HRESULT LockRect(uint32_t, D3DLOCKED_RECT*, const RECT*, uint32_t) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT UnlockRect(uint32_t) override { return D3DERR_INVALIDCALL; }
  HRESULT AddDirtyRect(const RECT*) override { return D3DERR_INVALIDCALL; }
};

// Releases the texture when the test ends, whatever it asserted.
struct TextureRef {
  D3DTexture* texture = nullptr;
  // The slot may be null here, after a failed load or after a test has released it by hand through
  // put().
  ~TextureRef() { D3DTexture::ReleaseSlot(&texture); }
  D3DTexture* operator->() const { return texture; }
  // Hands out the slot itself and releases nothing, so a load that is given this address should
  // find the slot empty.
  D3DTexture** put() { return &texture; }
  D3DTexture* get() const { return texture; }
};

// The image cache, the program folder and the g_ settings are shared by the whole process. SetUp
// puts them in a known state, so that a test does not depend on the ones that ran before it.
class D3DTextureTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    // Relative names such as "pic\\a.png" are then looked up in the temporary folder that Write
    // fills.
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    // With the cache off, a load has to decode the file itself. The one test that is about the
    // cache turns it on.
    SetImageCacheEnabled(false);
    g_ImageCacheBypass = 0;
    g_TextureReduce = 1;
    g_TextureMipLevels = 1;
  }
  void TearDown() override {
    g_TextureReduce = 1;
    ClearImageCache();
    SetImageCacheEnabled(true);
    // The program folder is cleared while program_ still exists; the temporary folder goes away
    // only when the fixture object is destroyed, after TearDown.
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  void Write(const std::string& name, const std::string& bytes) { program_.write(name, bytes); }

  // Level 0 of a device texture as 0xAARRGGBB, rows top to bottom.
  std::vector<uint32_t> ReadLevel0(IDirect3DTexture9* texture) {
    // Copies level 0 into a system memory texture of the same size in A8R8G8B8, then reads that
    // copy, since a texture in the default pool cannot in general be locked. When no copy can be
    // made or locked the result is empty, so callers that index it check the size first.
    std::vector<uint32_t> pixels;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    ComPtr<IDirect3DTexture9> copy;
    EXPECT_EQ(D3DXCreateTexture(device_, desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8,
                                D3DPOOL_SYSTEMMEM, copy.put()),
              D3D_OK);
    if (!copy) return pixels;
    ComPtr<IDirect3DSurface9> source, dest;
    texture->GetSurfaceLevel(0, source.put());
    copy->GetSurfaceLevel(0, dest.put());
    // A render target is read back by the device; D3DX cannot lock it.
    EXPECT_EQ((desc.Usage & D3DUSAGE_RENDERTARGET) && desc.Format == D3DFMT_A8R8G8B8
                  ? device_->GetRenderTargetData(source.get(), dest.get())
                  : D3DXLoadSurfaceFromSurface(dest.get(), nullptr, nullptr, source.get(),
                                               nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    // Zeroed first, so that a failed lock leaves pBits null and the check below can catch it.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (!locked.pBits) return pixels;
    pixels.resize(size_t{desc.Width} * desc.Height);
    // Copied row by row because the pitch may be larger than width * 4; one single copy would then
    // shear the image.
    for (uint32_t y = 0; y < desc.Height; ++y) {
      std::memcpy(&pixels[size_t{y} * desc.Width],
                  static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch, desc.Width * 4);
    }
    copy->UnlockRect(0);
    return pixels;
  }

  // The back buffer's pixel at (x, y).
  uint32_t BackBufferPixel(int x, int y) {
    return test_support::BackBufferPixel(device_, x, y);
  }

  // Draws through `draw` inside a scene on a black back buffer.
  template <class Draw>
  void DrawScene(Draw draw) {
    // The ASSERT macros return from this method only and need it to return void. After a failure
    // here the calling test carries on with its own checks.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  test_support::TempFolder program_;
};

TEST_F(D3DTextureTest, SameNameInAnyCaseSharesOneTextureUnlessForcedNew) {
  Write("pic/a.png", SolidPng(4, 4, kRed));
  TextureRef first, second, third, forced;
  // The managed pool is asked for on purpose: the pool check below shows that the texture records
  // the default pool instead.
  ASSERT_EQ(LoadTexture("pic\\a.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, first.put()), S_OK);
  ASSERT_EQ(LoadTexture("PIC\\A.PNG", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, second.put()), S_OK);
  // The second name differs only in case, so the existing object is returned with one more
  // reference, and two slots now own it.
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(first->pool, D3DPOOL_DEFAULT);  // no managed pool on this device
  EXPECT_EQ(*first->displayName, "a.png");
  EXPECT_EQ(D3DTexture::FindByDisplayName("A.PNG"), first.get());

  ASSERT_EQ(LoadTexture("pic\\a.png", kLoadTextureForceNew, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                        forced.put()),
            S_OK);
  EXPECT_NE(forced.get(), first.get());
  EXPECT_EQ(forced->refCount, 1);
  // Two objects exist for three filled slots: the shared one and the forced one.
  EXPECT_EQ(D3DTextureSet().size(), 2u);

  // Another format is another texture.
  ASSERT_EQ(LoadTexture("pic\\a.png", 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, third.put()), S_OK);
  EXPECT_NE(third.get(), first.get());
  EXPECT_EQ(third->format, D3DFMT_A4R4G4B4);
  EXPECT_EQ(D3DTexture::Find("pic\\a.png", true, D3DFMT_A4R4G4B4), third.get());

  // The last release destroys it and takes it out of the name index.
  D3DTexture::ReleaseSlot(forced.put());
  D3DTexture::ReleaseSlot(third.put());
  D3DTexture::ReleaseSlot(second.put());
  // Only the reference in first is left at this point. The texture must still be found by name,
  // which shows that releasing the others, including the forced one of the same name, did not
  // remove its entry.
  EXPECT_EQ(D3DTexture::Find("pic\\a.png", true, D3DFMT_UNKNOWN), first.get());
  D3DTexture::ReleaseSlot(first.put());
  EXPECT_EQ(D3DTexture::Find("pic\\a.png", true, D3DFMT_UNKNOWN), nullptr);
  EXPECT_TRUE(D3DTextureSet().empty());
}

TEST_F(D3DTextureTest, BlankTextureIsNeverFoundByName) {
  Write("b.png", SolidPng(4, 4, kGreen));
  TextureRef blank, loaded;
  ASSERT_EQ(CreateTexture(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, blank.put()), S_OK);
  EXPECT_EQ(blank->flags & D3DTexture::kFlagPrivate, D3DTexture::kFlagPrivate);
  EXPECT_EQ(blank->texWidth, 16u);
  EXPECT_EQ(blank->imageHeight, 8u);
  // The blank texture is given the very name of the file, so the load further down would pick it
  // up if private textures took part in sharing.
  ASSERT_TRUE(blank->SetName("b.png"));
  // With true as the second argument the search passes over private textures; with false it
  // returns them too, again without regard to case.
  EXPECT_EQ(D3DTexture::Find("b.png", true, D3DFMT_UNKNOWN), nullptr);
  EXPECT_EQ(D3DTexture::Find("B.PNG", false, D3DFMT_UNKNOWN), blank.get());

  ASSERT_EQ(LoadTexture("b.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, loaded.put()), S_OK);
  EXPECT_NE(loaded.get(), blank.get());
  EXPECT_EQ(D3DTexture::Find("b.png", true, D3DFMT_UNKNOWN), loaded.get());
  // A null or empty name finds nothing, even though the search that includes private textures is
  // used.
  EXPECT_EQ(D3DTexture::Find(nullptr, false, D3DFMT_UNKNOWN), nullptr);
  EXPECT_EQ(D3DTexture::Find("", false, D3DFMT_UNKNOWN), nullptr);
}

TEST_F(D3DTextureTest, ReducedTextureDrawsTheSourceRectangleGivenInFilePixels) {
  Write("big.png", QuadrantPng(1024, 512, {kRed, kGreen, kBlue, kWhite}));
  for (uint32_t reduce : {1u, 2u}) {
    SCOPED_TRACE(reduce);
    // With a factor of 2 the 1024 x 512 file becomes a 512 x 256 texture, while sourceWidth and
    // sourceHeight keep the file's size. Factor 1 runs the same checks as the baseline.
    g_TextureReduce = reduce;
    TextureRef texture;
    ASSERT_EQ(LoadTexture("big.png", kLoadTextureForceNew, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                          texture.put()),
              S_OK);
    // Put back before drawing, so the draw has to scale the source rectangle from the sizes stored
    // in the texture and not from the current global setting.
    g_TextureReduce = 1;
    EXPECT_EQ(texture->texWidth, 1024 / reduce);
    EXPECT_EQ(texture->texHeight, 512 / reduce);
    EXPECT_EQ(texture->imageWidth, 1024 / reduce);
    EXPECT_EQ(texture->sourceWidth, 1024u);
    EXPECT_EQ(texture->sourceHeight, 512u);
    EXPECT_EQ(texture->filter, reduce > 1 ? D3DX_FILTER_LINEAR : D3DX_FILTER_NONE);

    const float dest[4] = {0, 0, 16, 16};
    // In file pixels this is the bottom right quadrant. Taken as pixels of the halved texture it
    // would start at x = 512, its right edge, and miss the quadrant.
    const float bottomRight[4] = {512, 256, 1024, 512};
    const float topRight[4] = {512, 0, 1024, 256};
    DrawScene([&] {
      EXPECT_EQ(texture->Draw(dest, bottomRight, kWhite, 0.0f), D3D_OK);
      const float dest2[4] = {32, 0, 48, 16};
      EXPECT_EQ(texture->Draw(dest2, topRight, kWhite, 0.0f), D3D_OK);
      // No source rectangle: the whole image.
      const RECT whole{0, 32, 32, 64};
      EXPECT_EQ(texture->DrawRect(&whole, nullptr, kWhite, 0.0f), D3D_OK);
    });
    // The samples stay at least one pixel inside the 16 x 16 squares, away from edges where
    // filtering could mix in a neighbouring quadrant.
    for (int p : {1, 8, 14}) {
      EXPECT_EQ(BackBufferPixel(p, p), kWhite) << p;
      EXPECT_EQ(BackBufferPixel(32 + p, p), kGreen) << p;
    }
    // The whole image fills x 0 to 31 and y 32 to 63, so its quadrants meet at (16, 48) and each
    // sample lies well inside one of them.
    EXPECT_EQ(BackBufferPixel(4, 36), kRed);
    EXPECT_EQ(BackBufferPixel(28, 36), kGreen);
    EXPECT_EQ(BackBufferPixel(4, 60), kBlue);
    EXPECT_EQ(BackBufferPixel(28, 60), kWhite);
  }
}

TEST_F(D3DTextureTest, DrawWithAnAngleRotatesAboutTheRectangleCentre) {
  Write("lr.png", QuadrantPng(8, 8, {kRed, kBlue, kRed, kBlue}));
  TextureRef texture;
  ASSERT_EQ(LoadTexture("lr.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, texture.put()), S_OK);
  const float dest[4] = {16, 16, 48, 48};
  // Half a turn about the centre (32, 32) swaps the sides, so blue appears on the left at x = 20
  // and red on the right at x = 44. The square still covers the same area; a turn about the screen
  // origin would have moved it off the screen.
  DrawScene([&] { EXPECT_EQ(texture->Draw(dest, nullptr, kWhite, D3DX_PI), D3D_OK); });
  EXPECT_EQ(BackBufferPixel(20, 32), kBlue);
  EXPECT_EQ(BackBufferPixel(44, 32), kRed);
  EXPECT_EQ(BackBufferPixel(8, 32), kBlack);
}

TEST_F(D3DTextureTest, DrawRectWithANegativeSourceWidthMirrorsWhicheverWayTheDestinationRuns) {
  Write("lr.png", QuadrantPng(8, 8, {kRed, kBlue, kRed, kBlue}));
  TextureRef texture;
  ASSERT_EQ(LoadTexture("lr.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, texture.put()), S_OK);
  // Right minus left is -8, which asks for the full 8 pixel width mirrored.
  const RECT mirrored{0, 0, -8, 8};
  // The second destination has left and right exchanged. Both must give the same picture, blue on
  // the left, so the reversed destination must not cancel the mirroring.
  for (const RECT& dest : {RECT{16, 16, 48, 48}, RECT{48, 16, 16, 48}}) {
    SCOPED_TRACE(dest.left);
    DrawScene([&] { EXPECT_EQ(texture->DrawRect(&dest, &mirrored, kWhite, 0.0f), D3D_OK); });
    // The covered columns are 16 to 47. Columns 17 and 46 lie just inside, while 15 and 48 must
    // stay black, which catches a mirrored quad that is off by a pixel.
    EXPECT_EQ(BackBufferPixel(17, 32), kBlue);
    EXPECT_EQ(BackBufferPixel(46, 32), kRed);
    EXPECT_EQ(BackBufferPixel(15, 32), kBlack);
    EXPECT_EQ(BackBufferPixel(48, 32), kBlack);
  }
}

TEST_F(D3DTextureTest, RefusedFormatsFallBackAlongTheChain) {
  Write("alpha.png", SolidPng(4, 4, 0x80FF0000, true));
  // Each case gives the formats to refuse, the format requested and the exact queries expected.
  // The second requests no format, so the image's alpha makes the chain start at A8R8G8B8. The
  // third shows L8 going straight to X8R8G8B8. The last refuses the whole chain, and the load
  // fails.
  struct Case {
    std::vector<D3DFORMAT> refused;
    D3DFORMAT requested;
    std::vector<D3DFORMAT> asked;
    HRESULT result;
  } cases[] = {
      {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8},
       D3DFMT_A8R8G8B8,
       {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5},
       S_OK},
      {{D3DFMT_A8R8G8B8}, D3DFMT_UNKNOWN, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, S_OK},
      {{D3DFMT_L8}, D3DFMT_L8, {D3DFMT_L8, D3DFMT_X8R8G8B8}, S_OK},
      {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5},
       D3DFMT_A8R8G8B8,
       {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5},
       D3DERR_NOTAVAILABLE},
  };
  // Keeps the real object alive while the wrapper stands in its place, and serves to restore it
  // after each case.
  ComPtr<IDirect3D9Ex> real = g_D3DApplication->d3d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.size());
    auto* refusing = new RefusingDirect3D(real, c.refused);
    // Adopt takes over the reference from new. The raw pointer refusing is valid only while the
    // application holds the wrapper, so its lists must be read before d3d is set back.
    g_D3DApplication->d3d = ComPtr<IDirect3D9Ex>::Adopt(refusing);
    TextureRef texture;
    testing::internal::CaptureStderr();
    const HRESULT hr =
        LoadTexture("alpha.png", kLoadTextureForceNew, 0, c.requested, D3DPOOL_DEFAULT,
                    texture.put());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hr, c.result);
    // Comparing the whole list also proves that no format is asked twice and that the search stops
    // at the first one accepted. That is why the last entry is the format the texture must have.
    EXPECT_EQ(refusing->asked, c.asked);
    for (D3DDEVTYPE type : refusing->types) EXPECT_EQ(type, D3DDEVTYPE_HAL);
    if (SUCCEEDED(c.result)) {
      ASSERT_NE(texture.get(), nullptr);
      EXPECT_EQ(texture->format, c.asked.back());
      D3DSURFACE_DESC desc{};
      texture->Texture2D()->GetLevelDesc(0, &desc);
      // The device texture is checked as well as the recorded format, as the two could disagree.
      EXPECT_EQ(desc.Format, c.asked.back());
    } else {
      EXPECT_EQ(texture.get(), nullptr);
      EXPECT_NE(log.find("D3DTexture::Create(memory): D3DERR_NOTAVAILABLE \"alpha.png\""),
                std::string::npos)
          << log;
    }
    g_D3DApplication->d3d = real;
  }
  EXPECT_TRUE(D3DTextureSet().empty());
}

TEST_F(D3DTextureTest, ColorFillIsClampedToTheTexture) {
  TextureRef texture;
  ASSERT_EQ(CreateTexture(8, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put()), S_OK);
  ASSERT_EQ(texture->ColorFill(nullptr, kBlue), D3D_OK);
  // Clamped to the 8 x 4 texture this becomes {4, 0, 8, 2}, so 4 x 2 = 8 pixels turn red and the
  // other 24 stay blue.
  const RECT beyond{4, -10, 100, 2};
  ASSERT_EQ(texture->ColorFill(&beyond, kRed), D3D_OK);
  const std::vector<uint32_t> pixels = ReadLevel0(texture->Texture2D());
  ASSERT_EQ(pixels.size(), 32u);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixels[y * 8 + x], x >= 4 && y < 2 ? kRed : kBlue) << x << "," << y;
    }
  }
  // Nothing is left of this rectangle after clamping. That counts as success, and the pixels must
  // not change.
  const RECT outside{20, 20, 30, 30};
  EXPECT_EQ(texture->ColorFill(&outside, kGreen), D3D_OK);
  EXPECT_EQ(ReadLevel0(texture->Texture2D()), pixels);
}

TEST_F(D3DTextureTest, DeviceResetKeepsContentAndFailedBackupComesBackBlack) {
  TextureRef target, lost, loaded;
  ASSERT_EQ(CreateTexture(8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          target.put()),
            S_OK);
  ASSERT_EQ(target->ColorFill(nullptr, kGreen), D3D_OK);
  const RECT corner{0, 0, 2, 2};
  // The red corner makes the content uneven, so a texture that came back merely filled with one
  // colour, or upside down, would not pass.
  ASSERT_EQ(target->ColorFill(&corner, kRed), D3D_OK);
  const std::vector<uint32_t> before = ReadLevel0(target->Texture2D());

  Write("pic/lost.png", SolidPng(4, 4, kBlue));
  ASSERT_EQ(LoadTexture("pic\\lost.png", 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, lost.put()),
            S_OK);
  // Replaces the real device texture with one that cannot be read. The reset must then log the
  // failed backup, go on, and still create a usable texture for this object.
  lost->texture = ComPtr<IDirect3DBaseTexture9>::Adopt(new UnreachableTexture());

  testing::internal::CaptureStderr();
  const HRESULT hr = g_D3DApplication->Reset(nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(hr, D3D_OK) << log;
  EXPECT_NE(log.find("D3DTexture::Backup: D3DERR_INVALIDCALL \"lost.png\""), std::string::npos)
      << log;

  ASSERT_NE(target->Texture2D(), nullptr);
  EXPECT_EQ(ReadLevel0(target->Texture2D()), before);
  ASSERT_NE(lost->Texture2D(), nullptr);
  // The content is opaque black, not the blue of the file: after a failed backup the image is not
  // loaded again from disk.
  EXPECT_EQ(ReadLevel0(lost->Texture2D()), std::vector<uint32_t>(16, kBlack));
  EXPECT_EQ(*lost->fileName, "pic\\lost.png");
  TextureRef again;
  ASSERT_EQ(LoadTexture("pic\\lost.png", 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, again.put()),
            S_OK);
  // The object keeps its place in the name index across the reset, so a new load shares it and
  // does not read the file.
  EXPECT_EQ(again.get(), lost.get());
}

// A DDS cube map of 4 x 4 faces, face n filled with colours[n].
std::string CubeDds(const uint32_t (&colours)[6]) {
  image::Image cube;
  cube.info.width = cube.info.height = 4;
  cube.info.format = image::PixelFormat::A8R8G8B8;
  cube.info.resourceType = image::ResourceKind::CubeTexture;
  cube.info.fileFormat = image::FileFormat::Dds;
  cube.format = image::PixelFormat::A8R8G8B8;
  cube.faces = 6;
  for (uint32_t colour : colours) {
    // One level of 4 x 4 pixels with 16 bytes a row, 64 bytes in all. Each face contributes a
    // single level, and their order in levels is the face order.
    image::ImageLevel level{4, 4, 16, std::vector<uint8_t>(64)};
    for (size_t i = 0; i < 64; i += 4) std::memcpy(&level.bytes[i], &colour, 4);
    cube.levels.push_back(level);
  }
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(image::EncodeDds(cube, file, error)) << error;
  return std::string(file.begin(), file.end());
}

TEST_F(D3DTextureTest, CubeTextureKeepsEveryFaceAcrossAReset) {
  const uint32_t colours[6] = {kRed, kGreen, kBlue, kWhite, 0xFF808080, 0xFF102030};
  Write("sky.dds", CubeDds(colours));
  // Held by a plain pointer whose first reference belongs to the test; the Release at the end must
  // return 0, so the reset may not leave an extra reference behind.
  D3DTexture* cube = new D3DTexture();
  ASSERT_EQ(cube->CreateCubeTex("sky.dds", D3DFMT_A8R8G8B8), D3D_OK);
  EXPECT_TRUE(cube->IsCube());
  EXPECT_EQ(cube->texWidth, 4u);
  EXPECT_EQ(*cube->displayName, "sky.dds");

  // Reads one pixel from each face, which is enough because a face has a single colour. All six
  // colours differ, so swapped faces are noticed too.
  auto faces = [&] {
    std::vector<uint32_t> first;
    for (int face = 0; face < 6; ++face) {
      ComPtr<IDirect3DSurface9> source, dest;
      ComPtr<IDirect3DTexture9> copy;
      EXPECT_EQ(cube->CubeTexture()->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0,
                                                       source.put()),
                D3D_OK);
      EXPECT_EQ(D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                  copy.put()),
                D3D_OK);
      copy->GetSurfaceLevel(0, dest.put());
      EXPECT_EQ(D3DXLoadSurfaceFromSurface(dest.get(), nullptr, nullptr, source.get(), nullptr,
                                           nullptr, D3DX_FILTER_NONE, 0),
                D3D_OK);
      D3DLOCKED_RECT locked{};
      copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
      // Stays 0 if the lock fails, a value that none of the six opaque colours has, so the
      // comparison fails instead of passing by chance.
      uint32_t pixel = 0;
      if (locked.pBits) std::memcpy(&pixel, locked.pBits, 4);
      copy->UnlockRect(0);
      first.push_back(pixel);
    }
    return first;
  };
  const std::vector<uint32_t> expected(std::begin(colours), std::end(colours));
  EXPECT_EQ(faces(), expected);
  testing::internal::CaptureStderr();
  const HRESULT hr = g_D3DApplication->Reset(nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(hr, D3D_OK) << log;
  ASSERT_NE(cube->CubeTexture(), nullptr);
  EXPECT_EQ(faces(), expected);
  EXPECT_EQ(cube->Release(), 0);
}

TEST_F(D3DTextureTest, DamagedOrMissingImagesFailWithALogLine) {
  const std::string png = SolidPng(4, 4, kRed);
  // Twenty bytes keep the 8 byte PNG signature, the 8 byte chunk header and the width, but cut the
  // file off before the height. It is recognisable as a PNG and still cannot be decoded.
  Write("bad.png", png.substr(0, 20));
  // The damaged file can be read, so its failure is logged by the creation from memory. The
  // missing one fails earlier, when the file is opened, and is logged with its name.
  struct Case {
    const char* name;
    const char* logged;
  } cases[] = {
      {"bad.png", "D3DTexture::Create(memory): "},
      {"missing.png", "D3DTexture::Create(file): E_FAIL \"missing.png\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureRef texture;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(LoadTexture(c.name, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, texture.put())));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture.get(), nullptr);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The failed object must not stay in the set of textures, where a later search or device reset
    // would come across it.
    EXPECT_TRUE(D3DTextureSet().empty());
  }
  TextureRef fromMemory;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FAILED(CreateTextureFromMemory("not an image", 12, 0, D3DFMT_UNKNOWN,
                                             D3DPOOL_DEFAULT, fromMemory.put())));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("D3DTexture::Create(memory): "), std::string::npos) << log;
  // Data from memory has no name, so the log line shows this placeholder in its place.
  EXPECT_NE(log.find("\"(NULL)\""), std::string::npos) << log;
  EXPECT_EQ(fromMemory.get(), nullptr);
}

TEST_F(D3DTextureTest, FileLoadsGoThroughTheImageCacheUnlessBypassed) {
  Write("still.png", SolidPng(4, 4, kGreen));
  SetImageCacheEnabled(true);
  // The bypassed load has to come first: it must leave the cache empty, which could not be told
  // apart once the normal load had added its entry.
  for (uint8_t bypass : {1, 0}) {
    SCOPED_TRACE(bypass);
    g_ImageCacheBypass = bypass;
    TextureRef texture;
    ASSERT_EQ(LoadTexture("still.png", kLoadTextureForceNew, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                          texture.put()),
              S_OK);
    EXPECT_EQ(GetImageCacheStats().entries, bypass ? 0u : 1u);
    // The pixels must be the same whether or not the cache took part.
    EXPECT_EQ(ReadLevel0(texture->Texture2D()), std::vector<uint32_t>(16, kGreen));
  }
  g_ImageCacheBypass = 0;
}

TEST_F(D3DTextureTest, LoadAtAndPiecesPlaceTheImageAtItsCorner) {
  Write("dot.png", SolidPng(2, 3, kRed));
  TextureRef texture;
  ASSERT_EQ(CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put()), S_OK);
  ASSERT_EQ(texture->ColorFill(nullptr, kBlack), D3D_OK);
  // The 2 x 3 image placed at (5, 4) covers columns 5 and 6 and rows 4 to 6; the rest must stay
  // black.
  ASSERT_EQ(texture->LoadAt("dot.png", 5, 4), D3D_OK);
  const std::vector<uint32_t> pixels = ReadLevel0(texture->Texture2D());
  ASSERT_EQ(pixels.size(), 64u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixels[y * 8 + x], x >= 5 && x < 7 && y >= 4 && y < 7 ? kRed : kBlack)
          << x << "," << y;
    }
  }

  ASSERT_EQ(texture->AddPiece("dot.png", 1, 2), D3D_OK);
  ASSERT_EQ(texture->pieces.size(), 1u);
  // The rectangle is the corner plus the image size: 1 + 2 = 3 for the right edge and 2 + 3 = 5
  // for the bottom, both exclusive.
  const RECT& rect = texture->pieces[0].rect;
  EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(ReadLevel0(texture->Texture2D()), pixels);  // a piece waits until it is applied

  testing::internal::CaptureStderr();
  EXPECT_EQ(texture->LoadAt("none.png", 0, 0), E_FAIL);
  EXPECT_EQ(texture->AddPiece("none.png", 0, 0), E_FAIL);
  testing::internal::GetCapturedStderr();
  // The failed AddPiece must not leave an entry behind; only the earlier piece is listed.
  EXPECT_EQ(texture->pieces.size(), 1u);
}

TEST_F(D3DTextureTest, SurfaceIsMadeAgainAfterAReset) {
  auto* surface = new D3DSurface();
  EXPECT_EQ(surface->lockable, -1);
  EXPECT_EQ(surface->discard, -1);
  // The constructor itself enters the object in the set, before any device surface exists.
  EXPECT_EQ(D3DSurfaceSet().count(surface), 1u);
  // The device surface is attached by hand below, so the fields describing it are filled in by
  // hand too, with the same values as the CreateRenderTarget call.
  surface->format = D3DFMT_A8R8G8B8;
  surface->width = 16;
  surface->height = 8;
  surface->lockable = 0;
  ASSERT_EQ(device_->CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                        surface->surface.put(), nullptr),
            D3D_OK);
  // Kept only to compare addresses. It holds no reference and must not be used after the reset.
  IDirect3DSurface9* old = surface->surface.get();
  testing::internal::CaptureStderr();
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(surface->surface);
  EXPECT_NE(surface->surface.get(), old);
  D3DSURFACE_DESC desc{};
  surface->surface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, D3DUSAGE_RENDERTARGET);
  // The test owned the only reference, so this destroys the object and takes it out of the set.
  EXPECT_EQ(surface->Release(), 0);
  EXPECT_TRUE(D3DSurfaceSet().empty());
}

TEST(D3DTextureWithoutDevice, EveryCreationFailsWithoutLogging) {
  // The test is only meaningful with no application object; one left over from another test would
  // stop it here.
  ASSERT_EQ(g_D3DApplication, nullptr);
  D3DTexture* texture = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTexture("a.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture), E_FAIL);
  EXPECT_EQ(CreateTexture(4, 4, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture), E_FAIL);
  EXPECT_EQ(CreateTextureFromMemory("x", 1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture), E_FAIL);
  // With no device the calls return E_FAIL silently, unlike the failures with a device, which
  // write a log line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(texture, nullptr);
  EXPECT_TRUE(D3DTextureSet().empty());
}

TEST_F(D3DTextureTest, RenderTargetChangeTakesTheViewportTheDeviceResetTo) {
  D3DTexture* target = new D3DTexture();
  ASSERT_EQ(target->Create(32, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), D3D_OK);
  // Deliberately smaller than both targets and with an unusual depth range, so a cached viewport
  // that was not refreshed is easy to tell from a full one.
  const D3DVIEWPORT9 small{4, 4, 8, 8, 0.25f, 0.5f};
  D3D_SetViewport(&small);

  // Direct3D 9 sets the viewport to the full target whenever render target 0 changes. The cached
  // copy has to follow, here to 32 x 16 at the origin.
  ASSERT_EQ(D3D_SetRenderTarget(target), D3D_OK);
  D3DVIEWPORT9 onTexture = g_D3DApplication->viewport;
  EXPECT_EQ(onTexture.X, 0u);
  EXPECT_EQ(onTexture.Width, 32u);
  EXPECT_EQ(onTexture.Height, 16u);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);

  // Made small again so that the return to the 64 x 64 back buffer has a visible effect on the
  // cache.
  D3D_SetViewport(&small);
  ASSERT_EQ(D3D_SetRenderTarget(nullptr), D3D_OK);
  EXPECT_EQ(g_D3DApplication->viewport.Width, 64u);
  EXPECT_EQ(g_D3DApplication->viewport.Height, 64u);
  EXPECT_EQ(g_D3DApplication->viewport.MaxZ, 1.0f);
  D3DVIEWPORT9 device{};
  device_->GetViewport(&device);
  EXPECT_EQ(device.Width, 64u);
  // The red went into the texture, not the back buffer.
  EXPECT_NE(test_support::BackBufferPixel(device_, 10, 10), kRed);

  // A texture without a device texture fails, and the viewport is still read from the device.
  D3D_SetViewport(&small);
  // Clears only the cached copy, while the device still has the small viewport. Finding 8 and 4
  // afterwards proves that the failed call read them from the device.
  g_D3DApplication->viewport = D3DVIEWPORT9{};
  D3DTexture empty;
  EXPECT_TRUE(FAILED(D3D_SetRenderTarget(&empty)));
  EXPECT_EQ(g_D3DApplication->viewport.Width, 8u);
  EXPECT_EQ(g_D3DApplication->viewport.X, 4u);
  EXPECT_EQ(target->Release(), 0);
}

TEST(D3DRenderTarget, FailsWithoutADevice) {
  D3DApplication* saved = g_D3DApplication;
  // The application pointer is taken away only for the one call and then put back, so other tests
  // find the global as it was.
  g_D3DApplication = nullptr;
  EXPECT_EQ(D3D_SetRenderTarget(nullptr), E_FAIL);
  g_D3DApplication = saved;
}

}  // namespace
