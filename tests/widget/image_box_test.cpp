// Image boxes and gauges over a tiny image table and pictures written by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "device/graphics/resources/d3d_texture.h"
#include "tests/widget/widget_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/files/resource_names.h"
#include "widget/image_box.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;
using widget_test::Image;

// In an image record NaN leaves the value to the loaded picture. As right and bottom it takes the
// whole picture, and as the last two numbers it centres the quad, so record 1 on a 32 x 16 picture
// gives -16, -8, 16, 8.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// Gives each test five image records over two small pictures. Records 1 and 2 share one file, 3
// and 4 differ from each other in the folder they name, and 5 has a size but no file behind it.
class ImageBoxTest : public widget_test::WidgetDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function, so without this wrapper
    // the rest would run on a fixture that is not ready.
    ASSERT_NO_FATAL_FAILURE(WidgetDeviceTest::SetUp());
    // 32 x 16: left half red, right half blue.
    WriteFile("bmp/halves.png", widget_test::Png(32, 16, [](uint32_t x, uint32_t) {
                return x < 16 ? kRed : kBlue;
              }));
    WriteFile("sprite/face.png", widget_test::Png(4, 4, [](uint32_t, uint32_t) { return kBlue; }));
    // The first four numbers are left, top, right and bottom in the picture, and the last two
    // place the quad's top left corner. Record 2 therefore cuts out 16, 0 to 32, 16 and hangs it
    // at its position.
    WriteImages({
        Image(1, "halves", 0, 0, kNaN, kNaN, kNaN, kNaN),
        Image(2, "halves", 16, 0, 32, 16, 0, 0),
        Image(3, "..\\SpRiTe\\face.png", 0, 0, kNaN, kNaN, kNaN, kNaN),
        Image(4, "..\\spritex\\face.png", 0, 0, kNaN, kNaN, kNaN, kNaN),
        Image(5, "missing", 0, 0, 8, 8, kNaN, kNaN),
    });
  }
};

TEST_F(ImageBoxTest, CentredRecordCoversItsScaledPictureAroundThePosition) {
  image_box_t box(1, D3DXVECTOR2(100, 50), 2.0f, 1.0);
  // The quad is known before any prepare and holds neither scale nor position.
  EXPECT_EQ(box.quad(), (rect_t{-16, -8, 16, 8}));
  box.prepare(Context());
  // Each edge is position + scale * quad: 100 - 2 * 16 = 68 and 50 - 2 * 8 = 34, up to 132 and 66.
  EXPECT_EQ(box.rect(), (rect_t{68, 34, 132, 66}));
  EXPECT_EQ(box.corners()[1], D3DXVECTOR3(132, 34, 0));
  const D3DTexture* texture = box.texture()->get();
  ASSERT_NE(texture, nullptr);
  const auto& v = box.vertices();
  // The divisor is the texture's real size, which may be larger than the picture. On a texture 64
  // wide the right edge would be at 0.5 and not at 1.
  EXPECT_EQ(v[2].u, 32.0f / texture->texWidth);
  EXPECT_EQ(v[2].v, 16.0f / texture->texHeight);
  EXPECT_EQ(v[0].u, 0.0f);

  // New values reach the rectangle with the next prepare. Only the height is halved, so 8 becomes
  // 4 and 16 stays.
  box.set_position(D3DXVECTOR2(0, 0))->set_scale(D3DXVECTOR2(1, 0.5f));
  box.prepare(Context());
  EXPECT_EQ(box.rect(), (rect_t{-16, -4, 16, 4}));
}

TEST_F(ImageBoxTest, SpritePrefixInAnyCaseLoadsFromTheSpriteFolderOnly) {
  image_box_t sprite(3, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  ASSERT_TRUE(sprite.texture());
  // The sprite prefix is cut off and the rest is looked up in folder 5, whatever the case of the
  // letters.
  EXPECT_EQ(sprite.texture()->file_name(), GetResourcePathA(5, "face.png"));
  EXPECT_TRUE(sprite.texture()->ready());
  EXPECT_EQ(sprite.quad(), (rect_t{-2, -2, 2, 2}));

  // Record 4 names a picture that was never written, so the output of the failed load is captured
  // and dropped.
  testing::internal::CaptureStderr();
  image_box_t lookalike(4, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(lookalike.texture());
  // A folder that merely begins like the sprite folder keeps its whole name and is looked up in
  // folder 17 like any other picture.
  EXPECT_EQ(lookalike.texture()->file_name(), GetResourcePathA(17, "..\\spritex\\face.png"));
}

TEST_F(ImageBoxTest, UnknownIdsAndMissingFilesDrawNothingVisible) {
  image_box_t unknown(99, D3DXVECTOR2(10, 10), 1.0f, 1.0);
  EXPECT_FALSE(unknown.texture());
  EXPECT_EQ(unknown.quad(), rect_t{});
  testing::internal::CaptureStderr();
  image_box_t missing(5, D3DXVECTOR2(10, 10), 1.0f, 1.0);
  testing::internal::GetCapturedStderr();
  // The size comes from the record, 8 x 8 centred, so a picture that cannot be loaded still has a
  // quad. Its texture coordinates stay 0.
  EXPECT_EQ(missing.quad(), (rect_t{-4, -4, 4, 4}));
  EXPECT_EQ(missing.vertices()[2].u, 0.0f);
  DrawScene([&] {
    unknown.prepare(Context());
    unknown.draw(Context());
  });
  // The pixel at the box's own position keeps the background colour, so an unknown id is harmless
  // to prepare and draw.
  EXPECT_EQ(Pixel(10, 10), kBlack);

  // A box made with an unknown id can be given a record later, and a null record takes it back to
  // having no texture and an empty quad.
  unknown.set_image(velkor::find_imageinf(2));
  EXPECT_EQ(unknown.quad(), (rect_t{0, 0, 16, 16}));
  unknown.set_image(nullptr);
  EXPECT_FALSE(unknown.texture());
  EXPECT_EQ(unknown.quad(), rect_t{});
}

// Boxes of one picture file share its texture object while any of them shows it; which file that
// is, is looked up for every new box.
TEST_F(ImageBoxTest, BoxesOfOneFileShareItsTextureWhileAnyShowsIt) {
  image_box_t whole(1, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  image_box_t right_half(2, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  image_box_t sprite(3, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  // Sharing goes by file and not by record: records 1 and 2 cut different parts out of the same
  // picture.
  EXPECT_EQ(whole.texture(), right_half.texture());
  EXPECT_NE(whole.texture(), sprite.texture());
  EXPECT_TRUE(right_half.texture()->ready());
  EXPECT_EQ(right_half.quad(), (rect_t{0, 0, 16, 16}));

  testing::internal::CaptureStderr();
  image_box_t before(5, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  testing::internal::GetCapturedStderr();
  // A failed load still gives a texture object, one that is not ready and carries the .jpg name.
  EXPECT_FALSE(before.texture()->ready());
  EXPECT_EQ(before.texture()->file_name(), GetResourcePathA(17, "missing.jpg"));
  // The file appears only after the first box failed to find it. The new box looks again and finds
  // the .png, while the old box keeps its own failed object.
  WriteFile("bmp/missing.png", widget_test::Png(8, 8, [](uint32_t, uint32_t) { return kRed; }));
  image_box_t after(5, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  EXPECT_NE(after.texture(), before.texture());
  EXPECT_EQ(after.texture()->file_name(), GetResourcePathA(17, "missing.png"));
  EXPECT_TRUE(after.texture()->ready());
  EXPECT_FALSE(before.texture()->ready());
}

TEST_F(ImageBoxTest, DrawsTheSourceRectangleAtTheAnchor) {
  image_box_t right_half(2, D3DXVECTOR2(4, 4), 1.0f, 1.0);
  image_box_t whole(1, D3DXVECTOR2(32, 48), 1.0f, 1.0);
  DrawScene([&] {
    for (image_box_t* box : {&right_half, &whole}) {
      box->prepare(Context());
      box->draw(Context());
    }
  });
  // The right half hangs at 4, 4 and covers 4 to 19 in both directions, so 3 and 20 are the first
  // pixels outside.
  EXPECT_EQ(Pixel(4, 4), kBlue);
  EXPECT_EQ(Pixel(19, 19), kBlue);
  EXPECT_EQ(Pixel(20, 19), kBlack);
  EXPECT_EQ(Pixel(3, 4), kBlack);
  // Record 1 is centred on 32, 48 and covers 16 to 47 by 40 to 55, with the red and blue seam
  // between columns 31 and 32.
  EXPECT_EQ(Pixel(16, 40), kRed);
  EXPECT_EQ(Pixel(31, 47), kRed);
  EXPECT_EQ(Pixel(32, 47), kBlue);
  EXPECT_EQ(Pixel(47, 55), kBlue);
  EXPECT_EQ(Pixel(48, 55), kBlack);
}

TEST_F(ImageBoxTest, OnlyAScaleOtherThanOneFiltersLinearlyForTheDraw) {
  // Point filtering is set by hand as the starting state, so the checks at the end can tell
  // whether the draw put it back.
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
  // With point sampling every pixel stays red or blue; the scaled draw blends at the seam.
  image_box_t box(1, D3DXVECTOR2(32, 32), 1.0f, 1.0);
  // Counts the pixels of row 32 that are neither pure red nor pure blue. At scale 1 the box spans
  // exactly columns 16 to 47; at scale 2 it spans 0 to 63, and the seam stays at 32.
  auto blended = [&](float scale) {
    box.set_scale(D3DXVECTOR2(scale, scale));
    DrawScene([&] {
      box.prepare(Context());
      box.draw(Context());
    });
    int count = 0;
    for (int x = 16; x < 48; ++x) {
      const uint32_t p = Pixel(x, 32);
      if (p != kRed && p != kBlue) ++count;
    }
    return count;
  };
  EXPECT_EQ(blended(1.0f), 0);
  EXPECT_GT(blended(2.0f), 0);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), uint32_t{D3DTEXF_POINT});
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), uint32_t{D3DTEXF_POINT});
}

TEST_F(ImageBoxTest, WidgetSnapOffKeepsFractionsUnderASnappingContext) {
  image_box_t box(2, D3DXVECTOR2(4.25f, 4.75f), 1.0f, 1.0);
  DrawScene([&] {
    box.prepare(Context());
    box.draw(Context(nullptr, true));
  });
  // Snapping rounds 4.25 to 4 and 4.75 to 5. The vertices then sit half a pixel to the left and
  // above, which puts texels on pixel centres in Direct3D 9.
  EXPECT_EQ(box.vertices()[0].x, 3.5f);
  EXPECT_EQ(box.vertices()[0].y, 4.5f);
  // The context still asks for snapping, so the widget's own switch has to win: 4.25 - 0.5 = 3.75
  // and 4.75 - 0.5 = 4.25.
  box.set_round(false);
  DrawScene([&] {
    box.prepare(Context());
    box.draw(Context(nullptr, true));
  });
  EXPECT_EQ(box.vertices()[0].x, 3.75f);
  EXPECT_EQ(box.vertices()[0].y, 4.25f);
}

TEST_F(ImageBoxTest, GaugeCropsItsPictureTowardItsDirection) {
  image_gauge_t gauge(2, directional_t::right, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  const D3DTexture* texture = gauge.texture()->get();
  ASSERT_NE(texture, nullptr);
  const float lu = 16.0f / texture->texWidth;
  const float ru = 32.0f / texture->texWidth;
  const float bv = 16.0f / texture->texHeight;
  gauge.set_value(0.25);
  gauge.prepare(Context());
  // The rectangle keeps the full 16 x 16 whatever the value; only the corners and the texture
  // coordinates shrink.
  EXPECT_EQ(gauge.rect(), (rect_t{0, 0, 16, 16}));
  EXPECT_EQ(gauge.corners()[2], D3DXVECTOR3(4, 16, 0));
  EXPECT_EQ(gauge.vertices()[0].u, lu);
  // The texture is cut by the same share as the width, a quarter of the way from lu to ru, so the
  // picture is cropped and not squeezed.
  EXPECT_EQ(gauge.vertices()[2].u, lu + (ru - lu) * 0.25f);
  EXPECT_EQ(gauge.vertices()[2].v, bv);

  gauge.set_dir(directional_t::up)->set_value(0.5);
  gauge.prepare(Context());
  // Growing upward keeps the lower half: the top edge moves down to 8 and its v to the middle,
  // while the full width comes back.
  EXPECT_EQ(gauge.corners()[0], D3DXVECTOR3(0, 8, 0));
  EXPECT_EQ(gauge.vertices()[0].v, bv * 0.5f);
  EXPECT_EQ(gauge.vertices()[2].u, ru);

  // At zero the shape shrinks to the top left point, although the direction is still up and the
  // gauge grows from the bottom edge.
  gauge.set_value(0.0);
  gauge.prepare(Context());
  for (const auto& corner : gauge.corners()) EXPECT_EQ(corner, D3DXVECTOR3(0, 0, 0));
  for (const auto& vertex : gauge.vertices()) {
    EXPECT_EQ(vertex.u, lu);
    EXPECT_EQ(vertex.v, 0.0f);
  }
}

TEST_F(ImageBoxTest, GaugeDrawsOnlyTheShownPart) {
  image_gauge_t gauge(1, directional_t::left, D3DXVECTOR2(32, 32), 1.0f, 1.0);
  gauge.set_value(0.25);
  DrawScene([&] {
    gauge.prepare(Context());
    gauge.draw(Context());
  });
  // The right quarter of the picture (blue) stays where it was.
  EXPECT_EQ(Pixel(40, 30), kBlue);
  EXPECT_EQ(Pixel(47, 30), kBlue);
  EXPECT_EQ(Pixel(39, 30), kBlack);
}

}  // namespace
