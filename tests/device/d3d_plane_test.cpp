// Planes: where a plane's texels land on the back buffer for a position, pivot, scale, mirror
// and rotation; the vertex colours; the plane list and the frame's update walk; the top-level
// drawing order; and the surface kept across a device reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/image/image.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Draws planes on a 64 by 64 back buffer and compares the pixels with a rule that says which texel
// each one shows. SetUp writes a small picture to a temporary program folder, LoadPicturePlane
// loads it, DrawScene clears the target and wraps the drawing in a scene, and ExpectPicture reads
// the result back. Plane fields are set directly, so a test that moves a plane must also set
// kMoved before drawing. Other tests lock the vertex buffer to see transformed vertices, run the
// update walk over the process-wide plane list, or reset the device under a live surface.
constexpr int kSize = 64;
constexpr uint32_t kBlack = 0xFF000000;

// Texel (x, y) of the test pictures: a colour of its own for every texel.
uint32_t TexelColour(int x, int y) {
  // x goes into red and y into green, so a wrong pixel tells which texel it came from: (5, 2) is
  // 0xFFA04680. A coordinate of 7 gives 220, but 9 would give 280 and spill into the next channel,
  // so pictures must stay small. The fixed blue keeps every texel different from the black
  // background.
  return 0xFF000000 | static_cast<uint32_t>(x * 30 + 10) << 16 |
         static_cast<uint32_t>(y * 30 + 10) << 8 | 0x80;
}

std::string PicturePng(uint32_t width, uint32_t height) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      pixels[size_t{y} * width + x] = TexelColour(static_cast<int>(x), static_cast<int>(y));
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(platform::image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file,
      error))
      << error;
  return std::string(file.begin(), file.end());
}

// Holds one reference of a plane until the test ends.
struct PlaneRef {
  D3DPlane* plane = nullptr;
  PlaneRef() = default;
  explicit PlaneRef(D3DPlane* p) : plane(p) {}
  ~PlaneRef() {
    if (plane) plane->Release();
  }
  D3DPlane* operator->() const { return plane; }
  // For out-parameters. Whatever the call stores here is released by the destructor, but a plane
  // already held would be overwritten without a Release, so use it on an empty PlaneRef.
  D3DPlane** put() { return &plane; }
  D3DPlane* get() const { return plane; }
};

// Which texel a screen pixel shows, or none (-1).
using TexelOf = std::function<bool(int x, int y, int* tx, int* ty)>;

class D3DPlaneTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize));
    // Picture names such as "pic\\p8.png" are resolved against this folder. The image cache is
    // emptied and switched off so that a picture loaded by an earlier test cannot stand in for the
    // file written here.
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    program_.write("pic/p8.png", PicturePng(8, 8));
  }
  // The program folder and the image cache setting belong to the process, so they are put back for
  // the tests that follow.
  void TearDown() override {
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  std::vector<uint32_t> ReadBackBuffer() {
    return test_support::OpaqueBackBufferPixels(device_);
  }

  // ASSERT leaves only this helper, not the test that called it. Callers therefore wrap it in
  // ASSERT_NO_FATAL_FAILURE, or they would go on to compare a picture that was not drawn.
  template <class Draw>
  void DrawScene(Draw draw) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    // A picture mirrored in one direction turns its triangles round.
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  // Compares the whole back buffer with what `texelOf` says each pixel shows; reports the first
  // few differences.
  void ExpectPicture(const TexelOf& texelOf) {
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t{kSize * kSize});
    // Both loops watch the count, so a picture that is wrong everywhere reports 8 pixels rather
    // than 4096.
    int failures = 0;
    for (int y = 0; y < kSize && failures < 8; ++y) {
      for (int x = 0; x < kSize && failures < 8; ++x) {
        int tx = 0, ty = 0;
        // When texelOf returns false its coordinates are ignored, which lets the rules below
        // compute them first and test the range afterwards.
        const uint32_t expected = texelOf(x, y, &tx, &ty) ? TexelColour(tx, ty) : kBlack;
        if (pixels[y * kSize + x] != expected) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                        << pixels[y * kSize + x] << ", expected " << expected;
          ++failures;
        }
      }
    }
  }

  std::vector<PlaneVertex> TransformedVertices(D3DPlane* plane) {
    std::vector<PlaneVertex> result(plane->vertexCount);
    void* data = nullptr;
    EXPECT_EQ(plane->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // Callers check the size, so a failed lock shows up as an empty result instead of a read
    // through null.
    if (data == nullptr) return {};
    for (uint32_t i = 0; i < plane->vertexCount; ++i) {
      // Steps by the plane's own stride but copies the 28 bytes of a PlaneVertex, so the 36-byte
      // layout with a second coordinate set could be read too.
      std::memcpy(&result[i], static_cast<uint8_t*>(data) + i * plane->stride, sizeof(PlaneVertex));
    }
    plane->vertexBuffer->Unlock();
    return result;
  }

  PlaneRef LoadPicturePlane() {
    PlaneRef plane(new D3DPlane());
    EXPECT_EQ(plane->LoadTexture("pic\\p8.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    return plane;
  }

  test_support::TempFolder program_;
};

// One way of placing the 8 by 8 picture. texelOf works backwards, from a screen pixel to the texel
// it should show, so it also states which pixels remain background.
struct PlacementCase {
  const char* what;
  float x, y, pivotX, pivotY, scaleX, scaleY, angle;
  bool pixelCentre;
  TexelOf texelOf;
};

// Both ends are included: eight texels starting at 20 cover 20 to 27.
bool Inside(int v, int first, int last) { return v >= first && v <= last; }

}  // namespace

// One plane serves all cases, so each turn of the loop writes every placement field and sets or
// clears the pixel-centre flag. A value left out would carry over from the case before.
TEST_F(D3DPlaneTest, PlacedPlaneShowsEachTexelOnTheExpectedPixels) {
  const PlacementCase cases[] = {
      {"at a position", 20, 10, 0, 0, 1, 1, 0, false,
       [](int x, int y, int* tx, int* ty) {
         *tx = x - 20, *ty = y - 10;
         return Inside(x, 20, 27) && Inside(y, 10, 17);
       }},
      {"about its pivot", 20, 10, 4, 4, 1, 1, 0, false,
       [](int x, int y, int* tx, int* ty) {
         *tx = x - 16, *ty = y - 6;
         // The pivot, not the corner, lands on the position: 20 - 4 = 16 and 10 - 4 = 6.
         return Inside(x, 16, 23) && Inside(y, 6, 13);
       }},
      {"pixel centres keep one texel per pixel", 20, 10, 0, 0, 1, 1, 0, true,
       [](int x, int y, int* tx, int* ty) {
         *tx = x - 20, *ty = y - 10;
         return Inside(x, 20, 27) && Inside(y, 10, 17);
       }},
      {"scaled twice about pixel centres", 8, 8, 0, 0, 2, 2, 0, true,
       [](int x, int y, int* tx, int* ty) {
         *tx = (x - 8) / 2, *ty = (y - 8) / 2;
         // Each texel covers two pixels: 8 and 9 show texel 0, and 22 and 23 show texel 7.
         return Inside(x, 8, 23) && Inside(y, 8, 23);
       }},
      {"mirrored about the pivot", 20, 10, 4, 0, -1, 1, 0, false,
       [](int x, int y, int* tx, int* ty) {
         *tx = 24 - x, *ty = y - 10;
         // The pivot texel stays put, as 24 - 20 = 4, while texel 0 moves to pixel 24 and texel 7
         // to pixel 17. The covered range is one pixel further right than the 16 to 23 of the
         // unmirrored plane, because the picture is turned about a texel and not about an edge.
         return Inside(x, 17, 24) && Inside(y, 10, 17);
       }},
      {"mirrored both ways", 20, 20, 4, 4, -1, -1, 0, false,
       [](int x, int y, int* tx, int* ty) {
         *tx = 24 - x, *ty = 24 - y;
         return Inside(x, 17, 24) && Inside(y, 17, 24);
       }},
      {"turned a quarter about its centre", 32, 32, 4, 4, 1, 1, D3DX_PI / 2, true,
       [](int x, int y, int* tx, int* ty) {
         *tx = y - 28, *ty = 35 - x;
         // Pixel (35, 28) shows texel (0, 0): the top left corner moves to the top right, a
         // clockwise turn. Along a picture row the texels now run down the screen.
         return Inside(x, 28, 35) && Inside(y, 28, 35);
       }},
  };
  PlaneRef plane = LoadPicturePlane();
  ASSERT_EQ(plane->width, 8);
  ASSERT_EQ(plane->height, 8);
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    plane->position.x = c.x;
    plane->position.y = c.y;
    plane->pivot.x = c.pivotX;
    plane->pivot.y = c.pivotY;
    plane->scale.x = c.scaleX;
    plane->scale.y = c.scaleY;
    plane->angle = c.angle;
    if (c.pixelCentre) {
      plane->flags |= D3DPlane::kPixelCentre;
    } else {
      plane->flags &= ~D3DPlane::kPixelCentre;
    }
    // Writing the fields does not tell the plane anything; this flag makes the next Draw rebuild
    // the vertices.
    plane->flags |= D3DPlane::kMoved;
    ASSERT_NO_FATAL_FAILURE(DrawScene([&] { EXPECT_EQ(plane->Draw(true), D3D_OK); }));
    // Draw has used up the pending transform, so an unchanged plane would not be transformed
    // again.
    EXPECT_EQ(plane->flags & D3DPlane::kTransformFlags, 0u);
    ExpectPicture(c.texelOf);
  }
}

TEST_F(D3DPlaneTest, TextureRegionPlaneShowsOnlyThatRegion) {
  PlaneRef source = LoadPicturePlane();
  PlaneRef region;
  // Right and bottom are exclusive: the region is 4 texels wide and 6 high, which gives pixels 10
  // to 13 and 30 to 35.
  const platform::win::RECT rect{2, 1, 6, 7};
  ASSERT_EQ(CreatePlane(source->texture, &rect, region.put()), D3D_OK);
  ASSERT_NE(region.get(), nullptr);
  // The region plane shares the source's texture and holds its own reference, so either plane may
  // be released first.
  EXPECT_EQ(source->texture->refCount, 2);
  EXPECT_NE(region->flags & D3DPlane::kHasTexture, 0u);
  region->position.x = 10;
  region->position.y = 30;
  region->flags |= D3DPlane::kMoved;
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { EXPECT_EQ(region->Draw(false), D3D_OK); }));
  // The region's corner is drawn at the position, so pixel (10, 30) shows texel (2, 1).
  ExpectPicture([](int x, int y, int* tx, int* ty) {
    *tx = x - 10 + 2, *ty = y - 30 + 1;
    return Inside(x, 10, 13) && Inside(y, 30, 35);
  });
}

TEST_F(D3DPlaneTest, LoadFlagMirrorsTheTextureCoordinates) {
  PlaneRef plane(new D3DPlane());
  ASSERT_EQ(plane->LoadTexture("pic\\p8.png", 0x400000, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_NE(plane->flags & D3DPlane::kMirrorU, 0u);
  // The plane is named after the file without its folder.
  EXPECT_EQ(*plane->name, "p8.png");
  plane->position.x = 4;
  plane->position.y = 4;
  plane->flags |= D3DPlane::kMoved;
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { EXPECT_EQ(plane->Draw(true), D3D_OK); }));
  // Pixel 4 shows texel 7 and pixel 11 shows texel 0. Only the texture coordinates are swapped, so
  // the quad stays on 4 to 11, unlike a negative scale, which moves it.
  ExpectPicture([](int x, int y, int* tx, int* ty) {
    *tx = 7 - (x - 4), *ty = y - 4;
    return Inside(x, 4, 11) && Inside(y, 4, 11);
  });

  // Loaded again without the flag, the plane is not mirrored any more.
  ASSERT_EQ(plane->LoadTexture("pic\\p8.png", 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(plane->flags & D3DPlane::kMirrorU, 0u);
}

TEST_F(D3DPlaneTest, ColourFlagsReplaceTheColourOrOnlyItsAlpha) {
  PlaneRef plane(new D3DPlane());
  // Four different alphas and colours, one of them with alpha 0, show whether a transform replaces
  // the whole value or just its top byte.
  PlaneVertex quad[4] = {
      {0, 0, 0, 1, 0xFF112233, 0, 0},
      {4, 0, 0, 1, 0x80445566, 1, 0},
      {0, 4, 0, 1, 0x00778899, 0, 1},
      {4, 4, 0, 1, 0xFFAABBCC, 1, 1},
  };
  ASSERT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_SYSTEMMEM), S_OK);
  // With kRealpha the top byte, 0x40, is taken and the white below it is ignored: 0xFF112233
  // becomes 0x40112233.
  plane->colour = 0x40FFFFFF;
  plane->flags |= D3DPlane::kRealpha;
  ASSERT_EQ(plane->Transform(false), S_OK);
  std::vector<PlaneVertex> vertices = TransformedVertices(plane.get());
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[0].color, 0x40112233u);
  EXPECT_EQ(vertices[1].color, 0x40445566u);
  EXPECT_EQ(vertices[2].color, 0x40778899u);
  EXPECT_EQ(vertices[3].color, 0x40AABBCCu);

  // kRecolour takes all four bytes, so the vertices end up alike.
  plane->colour = 0xFF00FF00;
  plane->flags |= D3DPlane::kRecolour;
  ASSERT_EQ(plane->Transform(false), S_OK);
  vertices = TransformedVertices(plane.get());
  for (const PlaneVertex& v : vertices) EXPECT_EQ(v.color, 0xFF00FF00u);

  // A full transform brings each vertex's own colour back.
  ASSERT_EQ(plane->Transform(true), S_OK);
  vertices = TransformedVertices(plane.get());
  EXPECT_EQ(vertices[2].color, 0x00778899u);
  EXPECT_EQ(plane->bounds.minX, 0.0f);
  EXPECT_EQ(plane->bounds.maxY, 4.0f);
}

TEST_F(D3DPlaneTest, VertexBufferTakesOnlyThePlaneFormats) {
  PlaneRef plane(new D3DPlane());
  const float anything[16] = {};
  testing::internal::CaptureStderr();
  // Untransformed positions: not a plane's vertices.
  EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, 0x142, anything, 2, 0, D3DPOOL_SYSTEMMEM),
            E_INVALIDARG);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("D3DPlane::CreateVB: invalid fvf format."), std::string::npos) << log;
  // The format is rejected before anything is created, so the plane is left without a buffer and
  // without the flag that announces one.
  EXPECT_EQ(plane->flags & D3DPlane::kHasVertexBuffer, 0u);
  EXPECT_FALSE(plane->vertexBuffer);
}

TEST_F(D3DPlaneTest, SecondCoordinateSetCopiesTheFirst) {
  PlaneRef plane = LoadPicturePlane();
  ASSERT_EQ(plane->RemakeVB_TVertex2(), S_OK);
  EXPECT_EQ(plane->fvf, kPlaneFvf2);
  // The second pair of floats adds 8 bytes to the 28 of a PlaneVertex.
  EXPECT_EQ(plane->stride, 36u);
  ASSERT_EQ(plane->vertexCount, 4u);
  void* data = nullptr;
  ASSERT_EQ(plane->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  // The last vertex is read because its u is 1. At the first corner, copied coordinates could not
  // be told from zeroed ones.
  PlaneVertex2 last;
  std::memcpy(&last, static_cast<uint8_t*>(data) + 3 * 36, sizeof(last));
  plane->vertexBuffer->Unlock();
  EXPECT_EQ(last.u2, last.u);
  EXPECT_EQ(last.v2, last.v);
  EXPECT_EQ(last.u, 1.0f);
  EXPECT_EQ(plane->RemakeVB_TVertex2(), S_OK);  // already converted

  PlaneRef empty(new D3DPlane());
  // A plane without a vertex buffer has nothing to convert, and this is reported as a failure,
  // unlike a second conversion.
  EXPECT_EQ(empty->RemakeVB_TVertex2(), E_FAIL);
}

TEST_F(D3DPlaneTest, DrawingWithAFilterLeavesSamplerZeroChanged) {
  PlaneRef plane = LoadPicturePlane();
  // One filter value goes to both the minifying and the magnifying state, and Draw does not put
  // the old ones back. Whatever is drawn next on sampler 0 inherits it.
  plane->filter = D3DTEXF_LINEAR;
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { EXPECT_EQ(plane->Draw(false), D3D_OK); }));
  uint32_t min = 0, mag = 0, src = 0;
  ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min), D3D_OK);
  ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag), D3D_OK);
  ASSERT_EQ(device_->GetRenderState(D3DRS_SRCBLEND, &src), D3D_OK);
  EXPECT_EQ(min, static_cast<uint32_t>(D3DTEXF_LINEAR));
  EXPECT_EQ(mag, static_cast<uint32_t>(D3DTEXF_LINEAR));
  EXPECT_EQ(src, static_cast<uint32_t>(D3DBLEND_ONE));  // blending left alone without setBlend
}

namespace {

std::vector<std::string> g_updates;

// The name is recorded before the nested function runs, as that function may release the plane.
// With no data the update counts as a success; a result of 0 is a failure.
int RecordUpdate(D3DPlane* plane, double dt, void* data) {
  g_updates.push_back(*plane->name + " " + std::to_string(dt));
  if (data != nullptr) return (*static_cast<std::function<int(D3DPlane*)>*>(data))(plane);
  return 1;
}

}  // namespace

TEST_F(D3DPlaneTest, FrameWalkUpdatesEachPlaneOnceEvenWhenCallbacksChangeTheList) {
  g_updates.clear();
  auto* a = new D3DPlane();
  auto* b = new D3DPlane();
  auto* c = new D3DPlane();
  auto* idle = new D3DPlane();  // no callback
  // b is left out on purpose: its callback gives up the only reference, and a PlaneRef would
  // release it a second time.
  PlaneRef holdA(a), holdC(c), holdIdle(idle);
  a->SetName("a");
  b->SetName("b");
  c->SetName("c");
  idle->SetName("idle");
  ASSERT_EQ(D3DPlaneList().size(), 4u);
  EXPECT_EQ(D3DPlaneList().front(), idle);  // newest first
  EXPECT_EQ(D3DPlaneList().back(), a);

  // b removes itself and adds a plane with a callback of its own: that one waits for the next
  // frame. c fails, which is logged and changes nothing else.
  D3DPlane* added = nullptr;
  // Releasing self destroys the plane in the middle of the walk, while the new one goes to the
  // front of the same list. The walk must survive both without skipping a or reaching a plane
  // twice.
  std::function<int(D3DPlane*)> removeSelf = [&](D3DPlane* self) {
    added = new D3DPlane();
    added->SetName("added");
    added->updateCallback = RecordUpdate;
    self->Release();
    return 1;
  };
  std::function<int(D3DPlane*)> fail = [](D3DPlane*) { return 0; };
  a->updateCallback = RecordUpdate;
  b->updateCallback = RecordUpdate;
  b->updateData = &removeSelf;
  c->updateCallback = RecordUpdate;
  c->updateData = &fail;

  testing::internal::CaptureStderr();
  UpdatePlaneList(0.5);
  const std::string log = testing::internal::GetCapturedStderr();
  // c fails first and the two after it are still updated. The idle plane leaves no entry, and
  // neither does the added one, although it has a callback.
  EXPECT_EQ(g_updates, (std::vector<std::string>{"c 0.500000", "b 0.500000", "a 0.500000"}));
  EXPECT_NE(log.find("D3DPlane::Update: "), std::string::npos) << log;
  EXPECT_NE(log.find("\"c\""), std::string::npos) << log;
  ASSERT_NE(added, nullptr);
  // Takes over the reference made by new inside the callback.
  PlaneRef holdAdded(added);
  EXPECT_EQ(D3DPlaneList().front(), added);
  // No plane may keep the pending mark, the one created during the walk included. The cast is
  // valid because this list holds planes.
  for (D3DDeviceResource* plane : D3DPlaneList()) {
    EXPECT_EQ(static_cast<D3DPlane*>(plane)->flags & D3DPlane::kUpdatePending, 0u);
  }

  g_updates.clear();
  // Without data, c's callback just records and succeeds. The next walk starts with the added
  // plane, now the newest, and b no longer appears.
  c->updateData = nullptr;
  UpdatePlaneList(0.25);
  EXPECT_EQ(g_updates,
            (std::vector<std::string>{"added 0.250000", "c 0.250000", "a 0.250000"}));
}

TEST_F(D3DPlaneTest, TopLevelPlanesAreDrawnNewestFirstSoTheOlderEndsOnTop) {
  PlaneRef older = LoadPicturePlane();
  PlaneRef newer(new D3DPlane());
  // A plain red texture, so that pixels from this plane cannot be mistaken for picture texels.
  ASSERT_EQ(newer->CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, 0, true), S_OK);
  EXPECT_NE(newer->flags & D3DPlane::kBlankTexture, 0u);
  EXPECT_EQ(newer->width, 8);
  ASSERT_EQ(newer->texture->ColorFill(nullptr, 0xFFFF0000), D3D_OK);
  PlaneRef hidden = LoadPicturePlane();  // the same texture, not marked

  older->flags |= D3DPlane::kTopLevel;
  newer->flags |= D3DPlane::kTopLevel;
  // The older plane covers x from 0 to 7 and this one 4 to 11, so 5 lies in the overlap and 9
  // belongs to this one alone. The unmarked plane would cover 40 to 47.
  newer->position.x = 4;  // half over the older one
  newer->flags |= D3DPlane::kMoved;
  hidden->position.x = 40;
  hidden->flags |= D3DPlane::kMoved;
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawTopLevelPlanes(); }));
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  ASSERT_EQ(pixels.size(), size_t{kSize * kSize});
  EXPECT_EQ(pixels[2 * kSize + 5], TexelColour(5, 2));   // older over newer
  EXPECT_EQ(pixels[2 * kSize + 9], 0xFFFF0000u);         // newer alone
  EXPECT_EQ(pixels[2 * kSize + 41], kBlack);             // not top-level
}

TEST_F(D3DPlaneTest, DefaultPoolSurfaceShowsTheSameImageAfterAReset) {
  PlaneRef kept(new D3DPlane());
  // The managed pool is asked for, but the plane ends up in the default pool with a copy in
  // sysSurface. Direct3D 9 needs default-pool resources released before a reset, so the copy is
  // what the image is restored from.
  ASSERT_EQ(kept->LoadSurface("pic\\p8.png", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  EXPECT_EQ(kept->pool, D3DPOOL_DEFAULT);
  EXPECT_NE(kept->flags & D3DPlane::kHasSurface, 0u);
  ASSERT_TRUE(kept->sysSurface);
  EXPECT_EQ(*kept->name, "p8.png");
  PlaneRef system(new D3DPlane());
  ASSERT_EQ(system->CreateSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, "system"), S_OK);
  // A system-memory surface survives a reset by itself, so it needs no second copy and must keep
  // its address below.
  EXPECT_FALSE(system->sysSurface);
  IDirect3DSurface9* systemSurface = system->surface.get();
  // Kept only for comparison: the surface behind it is released by the reset, so it must not be
  // used afterwards.
  IDirect3DSurface9* before = kept->surface.get();

  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  ASSERT_TRUE(kept->surface);
  EXPECT_NE(kept->surface.get(), before);  // made again
  EXPECT_EQ(system->surface.get(), systemSurface);

  D3DSURFACE_DESC desc{};
  ASSERT_EQ(kept->surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(kept->surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t pixel = 0;
      // Rows are found through Pitch, which may be larger than the 32 bytes of eight texels.
      std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      EXPECT_EQ(pixel, TexelColour(x, y)) << x << "," << y;
    }
  }
  kept->surface->UnlockRect();
}

TEST_F(D3DPlaneTest, MissingFilesFailWithTheirNameInTheLog) {
  // The second argument chooses between a surface, false, and a texture, true. Each way logs under
  // its own method name.
  PlaneRef surfacePlane;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreatePlane("pic\\none.png", false, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                        surfacePlane.put()),
            E_FAIL);
  PlaneRef texturePlane;
  EXPECT_TRUE(FAILED(CreatePlane("pic\\gone.png", true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                 texturePlane.put())));
  const std::string log = testing::internal::GetCapturedStderr();
  // The plane is handed out either way; it holds nothing.
  ASSERT_NE(surfacePlane.get(), nullptr);
  // The caller owns the plane even when creation reports a failure and still has to release it,
  // which PlaneRef does here.
  ASSERT_NE(texturePlane.get(), nullptr);
  EXPECT_EQ(surfacePlane->flags & D3DPlane::kHasSurface, 0u);
  EXPECT_EQ(texturePlane->texture, nullptr);
  EXPECT_NE(log.find("D3DPlane::LoadSurface: "), std::string::npos) << log;
  EXPECT_NE(log.find("\"pic\\none.png\""), std::string::npos) << log;
  EXPECT_NE(log.find("D3DPlane::LoadTexture: "), std::string::npos) << log;
}
