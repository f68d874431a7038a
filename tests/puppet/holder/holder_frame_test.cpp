// One headless frame of holders: the sample figure's model taken by the pass drawing only while
// its holder renders it visible, and drawn in its pass through the puppet's pass callback; a
// mirrored sprite holder whose body is drawn in pass kind 1 and
// its subtractive part in pass kind 3; a late sprite drawn in pass kind 5 instead of 1; and a
// sprite faded into linear vertex fog, its opaque part covered with the fog colour.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sound/direct_sound.h"
#include "device/sprite/sprite.h"
#include "model/instance/model.h"
#include "model/instance/model_pass.h"
#include "model/instance/model_state.h"
#include "model/instance/model_subset.h"
#include "platform/image/image.h"
#include "puppet/holder/model_holder.h"
#include "puppet/implement.h"
#include "puppet/puppet.h"
#include "puppet/holder/sprite_draw.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/render/render_callback_param.h"
#include "puppet/render/render_param.h"
#include "puppet/render/render_pass.h"
#include "tests/device/sprite_test_file.h"
#include "tests/puppet/holder/holder_scene.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::render_pass_t;
using velkor::puppet::sprite_t;

// The frame is 64 x 64, so the origin lands on pixel (32, 32), the centre from which the sampled
// positions below are worked out.
constexpr int kSize = 64;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGrey = 0xFF404040;

float degrees(float value) { return value * 0.017453292f; }

// The ordinary case: neither inverted nor moved. alt_placement leaves its outputs untouched, so
// has_alt_placement has to be asked first.
struct plain_params_t final : velkor::puppet::render_param_t {
  bool is_inverted() const override { return false; }
  bool has_alt_placement() const override { return false; }
  void alt_placement(D3DXVECTOR3*, D3DXVECTOR2*) const override {}
};

// Inverted, and moved one unit to the right when the puppet has an alternative placement.
struct given_params_t final : velkor::puppet::render_param_t {
  given_params_t(bool inverted, bool moved) : inverted(inverted), moved(moved) {}
  bool is_inverted() const override { return inverted; }
  bool has_alt_placement() const override { return moved; }
  void alt_placement(D3DXVECTOR3* position, D3DXVECTOR2* size) const override {
    *position = {1.0f, 0.0f, 0.0f};
    *size = {1.0f, 1.0f};
  }
  bool inverted;
  bool moved;
};

std::string solid_png(std::uint32_t colour) {
  // The 64 pixels must match the 8 x 8 size given to the encoder, which reads them as raw bytes.
  std::vector<std::uint32_t> pixels(64, colour);
  std::vector<std::uint8_t> file;
  std::string error;
  // EXPECT is used because a fatal assertion cannot be placed in a function that returns a value.
  EXPECT_TRUE(platform::image::EncodePng({8, 8, 32, reinterpret_cast<const std::uint8_t*>(pixels.data())}, false,
                                         file, error))
      << error;
  return std::string(file.begin(), file.end());
}

// A field material set-up that puts every subset of a model into draw group 1, sub-layer 0,
// pass 1.
HRESULT group_one_setup(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
  // These values must agree with the DrawModelsPass(1, 0, 1, ...) call in the puppet test;
  // otherwise no subset takes part in that pass. The callback records report the same three
  // numbers.
  subset->group = 1;
  subset->sublayer = 0;
  subset->passMask = 1;
  return S_OK;
}

// Gives each test a small device, the sample files, its own pictures and a front camera, plus
// helpers that draw one frame and read its pixels back.
class HolderFrame : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize, D3DFMT_D24S8));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    // The image cache is shared by the whole process. It is emptied and switched off so that
    // pictures loaded by another test cannot stand in for the ones written below; TearDown
    // switches it on again.
    ClearImageCache();
    SetImageCacheEnabled(false);
    g_TextureReduce = 1;
    g_TextureMipLevels = 1;
    // Written into the same temporary folder as the extracted archive, where the sprite files of
    // two_halves refer to them by name.
    folder_.write("program/sprite/pic/red.png", solid_png(kRed));
    folder_.write("program/sprite/pic/grey.png", solid_png(kGrey));
    ASSERT_NO_FATAL_FAILURE(holder_test::use_front_camera(kSize));
  }
  // Undoes the process-wide settings first and hands over to the base class last.
  void TearDown() override {
    ClearImageCache();
    SetImageCacheEnabled(true);
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A sprite of two 4 x 8 cells: red (drawn as the body) left of its position and grey (draw
  // type 3) right of it, one file pixel to 4 screen pixels at the origin.
  std::unique_ptr<sprite_t> two_halves(std::int32_t right_blend = 3) {
    sprite_test::File file;
    file.textures = {{"pic\\red.png", 0}, {"pic\\grey.png", right_blend}};
    // The last two numbers offset a cell from the sprite's position. Offsets -4 and 0 with a width
    // of 4 give file pixels -4 to 0 and 0 to 4, which are screen columns 16 to 32 and 32 to 48.
    // The tests sample their middles at 24 and 40.
    file.cells = {{0, 1, 0, 0, 4, 8, -4, -4}, {1, 1, 0, 0, 4, 8, 0, -4}};
    // The short name pattern with digit 0 is the single variant, so playing "STAND" finds it and
    // the facing decides just the mirror.
    file.animations = {{"STAND_0", "p1"}};
    // The draw type is part of the name, so the two kinds of sprite use separate files.
    const std::string name = "halves" + std::to_string(right_blend);
    folder_.write("program/sprite/" + name + ".spr", file.Bytes());
    auto made = velkor::puppet::make_holder('S', name.c_str(), false, 0, 0, nullptr);
    // Ownership moves from the general holder pointer to a sprite pointer, leaving one owner. The
    // cast is unchecked and relies on 'S' producing a sprite_t.
    std::unique_ptr<sprite_t> holder(static_cast<sprite_t*>(made.release()));
    EXPECT_NE(holder->sprite(), nullptr);
    // The expectation above does not stop the function, so the pointer is tested before use; the
    // callers assert it again.
    if (holder->sprite()) {
      // Two file pixels per unit and four screen pixels per file pixel make one unit 8 screen
      // pixels wide at the origin.
      holder->sprite()->pixelsPerUnit = 2;
      holder->sprite()->cameraPull = 0;
    }
    return holder;
  }

  // A placement of size 1 x 1, opaque white unless a colour is given. Pivot and ground are
  // not-a-number, so no frame here supplies real values for them.
  static velkor::puppet::placement_t at(D3DXVECTOR3 position, std::uint32_t colour = 0xFFFFFFFF) {
    velkor::puppet::placement_t placement;
    placement.position = position;
    placement.size = {1.0f, 1.0f};
    placement.pivot = std::nanf("");
    placement.ground = std::nanf("");
    placement.colour = colour;
    return placement;
  }

  template <class Draw>
  void draw_frame(Draw draw) {
    // The drawing runs between the start of the scene and EndScene, and pixels are read after this
    // returns. Assertions here leave just this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NO_FATAL_FAILURE(holder_test::begin_holder_frame(device_));
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  std::uint32_t pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
  // The red channels of the frame, summed.
  int red_sum() {
    // An int is wide enough: 64 x 64 pixels at 255 each add up to 1044480.
    int sum = 0;
    for (std::uint32_t value : test_support::OpaqueBackBufferPixels(device_)) {
      sum += static_cast<int>((value >> 16) & 0xFF);
    }
    return sum;
  }
  int lit_pixels() {
    int count = 0;
    // Counts whatever differs from the black background, so something drawn in pure black would go
    // unnoticed.
    for (std::uint32_t value : test_support::OpaqueBackBufferPixels(device_)) count += value != kBlack;
    return count;
  }

  test_support::TempFolder folder_;
  const plain_params_t params_;
};

}  // namespace

TEST_F(HolderFrame, MirroredSpriteDrawsItsBodyInTheMainPassAndItsSubtractivePartInPassThree) {
  auto holder = two_halves();
  ASSERT_NE(holder->sprite(), nullptr);
  // With one variant the mirror follows the side, and 90 degrees is on the mirrored side. This is
  // what swaps the red and grey halves below.
  holder->facing_angle = degrees(90.0f);
  ASSERT_TRUE(holder->play("STAND", false));
  holder->place(at({0.0f, 0.0f, 0.0f}));
  ASSERT_TRUE(holder->effective_mirror);

  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(render_pass_t{nullptr, 1, 0, 0}, 255, params_); }));
  EXPECT_EQ(pixel(40, 32), kRed);  // the left cell, mirrored to the right
  EXPECT_EQ(pixel(24, 32), kBlack);
  EXPECT_EQ(Render(D3DRS_ALPHAREF), 0u);  // every state the body changed is back
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(holder->sprite()->flags & ISprite::kShown, 0u);

  // A new frame starts from black, so the missing red at column 40 shows that the body is left out
  // of pass kind 3.
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(render_pass_t{nullptr, 3, 0, 0}, 255, params_); }));
  EXPECT_EQ(pixel(24, 32), kGrey);
  EXPECT_EQ(pixel(40, 32), kBlack);

  // Three calls that must each draw nothing share one frame: the right pass with alpha 0, then
  // kinds 6 and 2 at full alpha. A single lit pixel from one of them fails the check.
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] {
    holder->render(render_pass_t{nullptr, 1, 0, 0}, 0, params_);
    holder->render(render_pass_t{nullptr, 6, 0, 0}, 255, params_);
    holder->render(render_pass_t{nullptr, 2, 0, 0}, 255, params_);
  }));
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(HolderFrame, LateSpriteDrawsItsBodyInPassFiveUnderBlendPresetOne) {
  auto holder = two_halves();
  ASSERT_NE(holder->sprite(), nullptr);
  ASSERT_TRUE(holder->play("STAND", false));
  holder->place(at({0.0f, 0.0f, 0.0f}));
  // From here the body belongs to pass kind 5, so the next frame in kind 1 has to stay black.
  holder->set_drawn_late(true);
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(render_pass_t{nullptr, 1, 0, 0}, 255, params_); }));
  EXPECT_EQ(lit_pixels(), 0);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] {
    // Set just before the render so that the check after the frame shows whether the render put
    // the earlier blend factor back.
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    holder->render(render_pass_t{nullptr, 5, 0, 0}, 255, params_);
  }));
  EXPECT_EQ(pixel(24, 32), kRed);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<std::uint32_t>(D3DBLEND_ONE));
}

// Without the field material set-up no subset of the figure takes part in a pass, so the pass
// callback (where the puppet draws its model) shows whether the pass drawing took the model.
TEST_F(HolderFrame, ModelIsTakenByThePassDrawingOnlyWhileItsHolderRendersItVisible) {
  auto made = velkor::puppet::make_holder('M', "figure", true, 1, 0, nullptr);
  auto* holder = static_cast<velkor::puppet::model_t*>(made.get());
  ASSERT_NE(holder->model(), nullptr);
  std::vector<int> phases;
  holder->model()->passUserData = &phases;
  // The lambda captures nothing and reaches the vector through the user pointer set above.
  holder->model()->passCallback = [](CModel*, int phase, std::int32_t, std::int32_t, std::uint32_t, void*,
                                     void* user) {
    static_cast<std::vector<int>*>(user)->push_back(phase);
    return 0;
  };
  ASSERT_TRUE(holder->play("STAND", false));
  holder->update(1.0 / 60.0);
  holder->place(at({0.0f, -1.0f, 0.0f}));
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] {
    // Drawn before the holder's render, so the model must not be taken yet. Any phase recorded
    // here would make the list longer than the expected pair.
    DrawModelsPass(1, 0, 0xFFFFFFFF, nullptr);
    holder->render(render_pass_t{nullptr, 1, 0, 0}, 255, params_);
    DrawModelsPass(1, 0, 0xFFFFFFFF, nullptr);
  }));
  // One taken pass calls back twice, with phase 1 and then phase 0. Exactly one pair means that
  // the second pass alone took the model.
  EXPECT_EQ(phases, (std::vector<int>{1, 0}));
  phases.clear();
  // The model was visible in the frame before, so an empty list shows both that alpha 0 keeps it
  // out and that the earlier visibility does not carry over.
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] {
    holder->render(render_pass_t{nullptr, 1, 0, 0}, 0, params_);
    DrawModelsPass(1, 0, 0xFFFFFFFF, nullptr);
  }));
  EXPECT_TRUE(phases.empty());
  EXPECT_EQ(lit_pixels(), 0);
}

// The model of a puppet's holder drawn by the pass drawing through the puppet's pass callback:
// with the holder's opacity, reporting the pass to the battle view's render callback, kept back
// when that callback draws it, and in inverted colours while the puppet is inverted.
TEST_F(HolderFrame, PuppetModelIsDrawnInItsPassThroughThePuppetsPassCallback) {
  velkor::puppet::puppet_t handle;
  velkor::puppet::implement_t puppet(1.0f);
  // The callback records carry this handle, not the address of the implementation object.
  puppet.owner = &handle;
  // The set-up is global and has to be in place while the holder loads its model. It is removed
  // straight afterwards so that it does not touch models loaded later.
  ModelLayerState().fieldMaterialSetup = &group_one_setup;
  // Passing the puppet ties the model's pass callback to it; the render callback and the inversion
  // tested below depend on that link.
  puppet.main_holder = velkor::puppet::make_holder('M', "figure", true, 1, 0, &puppet);
  ModelLayerState().fieldMaterialSetup = nullptr;
  auto* holder = static_cast<velkor::puppet::model_t*>(puppet.main_holder.get());
  ASSERT_NE(holder->model(), nullptr);
  std::vector<velkor::puppet::model_render_callback_param_t> records;
  bool takes_over = false;
  puppet.render_callback = [&](velkor::puppet::render_callback_param_t* param) {
    // The callback receives the base type, so the cast checks that a model pass is being reported.
    // The record is copied because the parameter belongs to the caller.
    auto* record = dynamic_cast<velkor::puppet::model_render_callback_param_t*>(param);
    EXPECT_NE(record, nullptr);
    if (record != nullptr) records.push_back(*record);
    // True tells the puppet that the callback has drawn the model itself. The variable is captured
    // by reference, so the test can flip it between frames.
    return takes_over;
  };
  ASSERT_TRUE(holder->play("STAND", false));
  holder->update(1.0 / 60.0);
  const auto frame = [&](std::uint32_t colour, std::uint32_t alpha) {
    holder->place(at({0.0f, -1.0f, 0.0f}, colour));
    draw_frame([&] {
      // Blending is on and the texture alpha is multiplied by the vertex alpha. Without these
      // states the opacity carried by the vertices would not reach the pixels, and the half-alpha
      // frame would look like the opaque one.
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      // The render call marks the model as visible and the pass drawing then draws it, so this
      // order matters.
      holder->render(render_pass_t{nullptr, 1, 0, 0}, alpha, params_);
      DrawModelsPass(1, 0, 1, nullptr);
    });
  };

  ASSERT_NO_FATAL_FAILURE(frame(0xFFFFFFFF, 255));
  const int opaque = red_sum();
  // Kept as the reference picture for the inverted frame, which is compared with it pixel by
  // pixel.
  const std::vector<std::uint32_t> plain = test_support::OpaqueBackBufferPixels(device_);
  EXPECT_GT(lit_pixels(), 20);
  // One pass gives two records, one before the subsets are drawn and one after.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].before);
  EXPECT_FALSE(records[1].before);
  for (const auto& record : records) {
    EXPECT_EQ(record.puppet, &handle);
    EXPECT_EQ(record.draw_group, 1);
    EXPECT_EQ(record.sub_layer, 0);
    EXPECT_EQ(record.pass_mask, 1u);
  }

  ASSERT_NO_FATAL_FAILURE(frame(0x80FFFFFF, 128));
  // Alpha 128 of 255 over black is about half the brightness. With an opaque sum of 1000, anything
  // from 400 to 600 passes, which leaves room for rounding.
  EXPECT_NEAR(red_sum(), opaque / 2, opaque / 10) << "the vertices carry the holder's opacity";

  // The puppet shares this flag and reads it when drawing, so setting it to false later ends the
  // inversion without another call on the puppet.
  const auto inverted = std::make_shared<bool>(true);
  puppet.push_invert(inverted);
  ASSERT_NO_FATAL_FAILURE(frame(0xFFFFFFFF, 255));
  const std::vector<std::uint32_t> shown = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_EQ(shown.size(), plain.size());
  int complements = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Pixels that were black in the plain frame are background, or cannot be told from it, and are
    // skipped.
    if (plain[i] == kBlack) continue;
    const std::uint32_t sum = (plain[i] & 0xFF) + (shown[i] & 0xFF);
    // A channel and its complement add up to 255, for example 64 and 191. The window from 250 to
    // 260 absorbs rounding.
    complements += sum >= 250 && sum <= 260;
  }
  EXPECT_GT(complements, 20) << "the figure is drawn in inverted colours";
  // The guard that holds the changed states for the inversion must be gone once the pass is over.
  EXPECT_EQ(puppet.stage_guard, nullptr);
  *inverted = false;

  records.clear();
  takes_over = true;
  ASSERT_NO_FATAL_FAILURE(frame(0xFFFFFFFF, 255));
  EXPECT_EQ(lit_pixels(), 0) << "a render callback that draws the model itself keeps the subsets back";
  // When the callback takes over, just the record before the drawing arrives; there is no second
  // one.
  EXPECT_EQ(records.size(), 1u);

  records.clear();
  // takes_over is still true, so a black frame alone would prove little. The empty record list is
  // what shows that a model at alpha 0 is not taken at all.
  ASSERT_NO_FATAL_FAILURE(frame(0xFFFFFFFF, 0));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(HolderFrame, SpriteInLinearFogFadesAndItsOpaquePartIsCoveredWithTheFogColour) {
  auto holder = two_halves();
  ASSERT_NE(holder->sprite(), nullptr);
  ASSERT_TRUE(holder->play("STAND", false));
  holder->set_fog_fade(true);
  holder->place(at({0.0f, 0.0f, 21.0f}));  // 25 units from the eye
  // The camera is 4 units from the origin and the sprite is 25 units from the camera. Scaling by 4
  // / 25 to 0.32 makes each file pixel larger in the world, so it still covers 4 screen pixels and
  // column 24 remains the middle of the red half.
  holder->sprite()->pixelsPerUnit = 2.0f * 4.0f / 25.0f;
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // SetRenderState takes a 32-bit integer, so the float's bit pattern is passed; an ordinary
  // conversion would hand over the wrong distance.
  device_->SetRenderState(D3DRS_FOGSTART, std::bit_cast<std::uint32_t>(10.0f));
  device_->SetRenderState(D3DRS_FOGEND, std::bit_cast<std::uint32_t>(30.0f));
  device_->SetRenderState(D3DRS_FOGCOLOR, kBlue);
  device_->SetRenderState(D3DRS_FOGENABLE, 1);
  // The third value is 1 here. The same pass with 0 gives no fade, as checked below.
  const render_pass_t fog_pass{nullptr, 1, 1, 0};
  const auto fade = velkor::puppet::sprite_fog_fade(true, fog_pass, *holder->sprite());
  ASSERT_TRUE(fade.has_value());
  // Linear fog leaves (end - distance) / (end - start) of the colour: (30 - 25) / (30 - 10) =
  // 0.25.
  EXPECT_FLOAT_EQ(*fade, 0.25f);
  EXPECT_FALSE(velkor::puppet::sprite_fog_fade(false, fog_pass, *holder->sprite()));
  EXPECT_FALSE(velkor::puppet::sprite_fog_fade(true, render_pass_t{nullptr, 1, 0, 0}, *holder->sprite()));

  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(fog_pass, 255, params_); }));
  // Red under the fog colour at 0.75 of its alpha: trunc(0.75 x 255 + 0.5) = 191.
  const std::uint32_t covered = pixel(24, 32);
  // A quarter of the red remains, 0.25 x 255 = about 64, and the blue fog colour supplies the
  // other 191.
  EXPECT_NEAR(static_cast<int>((covered >> 16) & 0xFF), 64, 2);
  EXPECT_NEAR(static_cast<int>(covered & 0xFF), 191, 2);
  // The corner lies outside the sprite and stays black, so the fog colour covers the sprite's own
  // shape and not the whole frame.
  EXPECT_EQ(pixel(4, 4), kBlack);
  // Drawing the cover must leave the caller's states as they were: fog still on, stencil still
  // off.
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_STENCILENABLE), 0u);
}

TEST_F(HolderFrame, InvertedBodyDrawsTheComplementColour) {
  auto holder = two_halves();
  ASSERT_NE(holder->sprite(), nullptr);
  ASSERT_TRUE(holder->play("STAND", false));
  holder->place(at({0.0f, 0.0f, 0.0f}));
  ASSERT_NO_FATAL_FAILURE(
      draw_frame([&] { holder->render(render_pass_t{nullptr, 1, 0, 0}, 255, given_params_t(true, false)); }));
  // The complement of red 0xFF0000 is cyan 0x00FFFF; the alpha stays full.
  EXPECT_EQ(pixel(24, 32), 0xFF00FFFFu);
  // The same holder drawn with plain parameters is red again, so the inversion does not stick to
  // the sprite.
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(render_pass_t{nullptr, 1, 0, 0}, 255, params_); }));
  EXPECT_EQ(pixel(24, 32), kRed);
}

TEST_F(HolderFrame, AdditivePartIsDrawnInPassFiveAtTheAlternativePlacement) {
  // Draw type 2 makes the right half the additive part, which belongs to pass kind 5, while the
  // red left half stays the body.
  auto holder = two_halves(2);
  ASSERT_NE(holder->sprite(), nullptr);
  ASSERT_TRUE(holder->play("STAND", false));
  holder->place(at({0.0f, 0.0f, 0.0f}));
  ASSERT_NO_FATAL_FAILURE(draw_frame([&] { holder->render(render_pass_t{nullptr, 5, 0, 0}, 255, params_); }));
  // The right half covers columns 32 to 48, so 36 is inside it and 52 is outside.
  EXPECT_EQ(pixel(36, 32), kGrey);
  EXPECT_EQ(pixel(52, 32), kBlack);
  EXPECT_EQ(pixel(24, 32), kBlack);  // the body is not drawn late
  ASSERT_NO_FATAL_FAILURE(
      draw_frame([&] { holder->render(render_pass_t{nullptr, 5, 0, 0}, 255, given_params_t(false, true)); }));
  EXPECT_EQ(pixel(36, 32), kBlack);  // one unit is 8 pixels at the origin
  // Moved one unit, the half covers columns 40 to 56, which reverses both samples: 36 is now
  // outside and 52 inside.
  EXPECT_EQ(pixel(52, 32), kGrey);
  // The alternative position applies to that one render; afterwards the sprite is back at its own
  // x.
  EXPECT_EQ(holder->sprite()->x, 0.0f);
}

// 254 and 255 sit on either side of the change, so together they fix where it happens; 1 shows
// that the higher reference also holds at the low end.
TEST(TwoPassAlpha, ReferenceIs247BelowFullAlphaAnd128AtIt) {
  EXPECT_EQ(velkor::puppet::two_pass_alpha_reference(254), 247u);
  EXPECT_EQ(velkor::puppet::two_pass_alpha_reference(1), 247u);
  EXPECT_EQ(velkor::puppet::two_pass_alpha_reference(255), 128u);
}
