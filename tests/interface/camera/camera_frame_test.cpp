// A battle frame drawn headless: one actor's figure standing on a grey floor, the camera put on
// its cell by the view's command, and the view's light brightening the floor while its holder
// lives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "battle/core/actor_init.h"
#include "battle/stratum/grid.h"
#include "device/sound/direct_sound.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "model/instance/model_pass.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/model/instance/pass_one_subsets.h"
#include "tests/support/back_buffer_pixels.h"
#include "interface/actor/actor_info.h"
#include "tests/scene3d/scene_main_pass.h"
#include "tests/support/headless_device.h"
#include "tests/support/kept_tables.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// The back buffer is square, in keeping with the aspect of 1 set for the perspective.
constexpr int kSize = 96;
constexpr std::int32_t kUnit = 0x20000001;
// The sample's actor table makes this race a model figure.
constexpr std::int32_t kRace = 0x0a;
// On the 8 x 8 floor this cell gives x = (3 - 4) * 5 = -5 and z = (8 - 1 - 4 - 4) * 5 = -5.
constexpr std::int32_t kCell[2] = {3, 4};
// World points of that cell and of the next cell east on an 8 x 8 floor.
const D3DXVECTOR3 kCellPoint(-5.0f, 0.0f, -5.0f);
const D3DXVECTOR3 kLitPoint(0.0f, 0.0f, -5.0f);

// The floor runs from -30 to 30 on both axes, which makes 60 * 60 tiles of two triangles, or 21600
// vertices.
constexpr int kFloorHalf = 30;

// The order and size of the members must match the vertex format set in draw_floor: position
// first, then normal, six packed floats.
struct floor_vertex_t {
  float x, y, z;
  float nx, ny, nz;
};

int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xff); }

// Rounding across the floor's tiles moves a channel by a step or two at most.
bool near_colour(std::uint32_t a, std::uint32_t b) {
  // Red, green and blue are compared one by one; alpha is left out.
  for (int shift : {16, 8, 0}) {
    if (std::abs(channel(a, shift) - channel(b, shift)) > 4) return false;
  }
  return true;
}

// Builds a core, a 3D scene and a battle view on a headless device and draws whole frames with
// them. Tests push commands on the first driver, call frame, then compare back buffer pixels with
// world points projected by on_screen.
class CameraFrameTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // The depth format needs stencil bits because frame clears the stencil together with depth and
    // colour.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize, D3DFMT_D24S8));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    saved_grid_ = velkor::battle::current_grid_size();
    // kCellPoint and kLitPoint hold for this floor size only.
    velkor::battle::set_grid_size(8, 8);

    // The scene takes the core's pointer, and the view takes the pointers of both, so they are
    // built in this order.
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    facade_ = std::make_unique<velkor::Interface::view_facade_t>(
        velkor::Interface::implement_t::links_t{core_.get(), scene_.get(), nullptr, nullptr}, *core_->advancers);

    velkor::render_state_t::data_t& camera = *scene_->state->data;
    camera.base.camera = velkor::graphic::raw_camera_t{0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 14.0f};
    camera.base.perspective = _FLDPERS{static_cast<float>(D3DX_PI / 4), 1.0f, 1.0f, 1000.0f};
    camera.base.ambient = 0xff404040u;
    // The field's own light: dim, from straight above.
    camera.base.light_enabled[0] = 1;
    camera.base.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    // On the 0.5 grey floor this and the ambient of 0x40 add up to about 0.5 * (0.25 + 0.2) = 0.23
    // of full brightness: apart from the black background, with room for a second light to show.
    camera.base.lights[0].Diffuse = {0.2f, 0.2f, 0.2f, 1.0f};
    camera.base.lights[0].Direction = {0.0f, -1.0f, 0.0f};
    // Current values and targets start equal to the field's, so the camera rests until a command
    // moves it. The copied light flag also keeps slot 0 taken, which sends the view's light to
    // slot 1.
    camera.current = camera.base;
    camera.target_camera = std::make_shared<velkor::graphic::raw_camera_t>(camera.base.camera);
    camera.target_perspective = std::make_shared<_FLDPERS>(camera.base.perspective);
  }
  void TearDown() override {
    // Taken down against the order of building: the view was given plain pointers to the scene and
    // the core, and the scene one to the core.
    facade_.reset();
    scene_.reset();
    core_.reset();
    velkor::battle::set_grid_size(saved_grid_.width, saved_grid_.height);
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  std::shared_ptr<velkor::Interface::actor_t> add_figure() {
    auto init = std::make_shared<velkor::Interface::unit_actor_init_t>(
        gameid::UNIT_ID(kUnit), gameid::RACE_ID(kRace), 0, kCell[0], kCell[1], 1.0, false);
    return facade_->view->add_actor(init);
  }
  // The NaN height puts the look-at point on the floor, at y = 0.
  void look_at_figure_cell() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    facade_->first_driver().push(
        facade_->look_at_cell({static_cast<float>(kCell[0]), static_cast<float>(kCell[1])}, nan));
  }

  // One frame: the core's nodes, the camera eased and applied, then the floor under the scene's
  // lights and the figures of the render container.
  void frame(double seconds) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = true;
    // The queues run before the camera is updated, so a command pushed before this call already
    // counts in the frame it draws.
    core_->advancers->advance_all(state);
    // Must come before the current setting is read below, or the lights and the view would lag a
    // frame behind.
    scene_->state->update(seconds);
    const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_UpdateScreenTransform();

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff000000u, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // The floor is drawn first and writes depth, so the figure drawn after it is hidden only where
    // it lies behind the floor.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    const SFieldSetting& setting = scene_->state->data->current;
    setting.ApplyLights();
    setting.ApplyAmbient();
    draw_floor();
    test_support::DrawSceneMainPass(*scene_);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  // Lighting is worked out at the vertices: the floor is a grid of one-unit tiles.
  void draw_floor() {
    std::vector<floor_vertex_t> tiles;
    for (int x = -kFloorHalf; x < kFloorHalf; ++x) {
      for (int z = -kFloorHalf; z < kFloorHalf; ++z) {
        const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
        // Two triangles per tile, (0,0) (0,1) (1,0) and (1,0) (0,1) (1,1). Seen from above both
        // run clockwise, which is the front side under Direct3D's default culling.
        for (const auto& [dx, dz] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}}) {
          tiles.push_back({x0 + static_cast<float>(dx), 0.0f, z0 + static_cast<float>(dz), 0.0f, 1.0f, 0.0f});
        }
      }
    }
    D3DMATERIAL9 grey{};
    // Ambient and diffuse are both set, so the floor answers to the ambient light as well as to
    // the light slots.
    grey.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    grey.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetMaterial(&grey);
    device_->SetRenderState(D3DRS_LIGHTING, 1);
    device_->SetTexture(0, nullptr);
    // Shows the lit vertex colour alone, as no texture is bound.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(tiles.size() / 3), tiles.data(),
                                       sizeof(floor_vertex_t)),
              D3D_OK);
    // Puts the stage back to texture times diffuse before the scene's own drawing follows.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }

  // Projects a world point through the current view. The null matrices count as identity, so the
  // one transform, passed in the world matrix's place, must lead from world to clip space by
  // itself.
  D3DXVECTOR3 on_screen(const D3DXVECTOR3& point) {
    D3DXVECTOR3 screen;
    D3DXVec3ProjectArray(&screen, sizeof screen, &point, sizeof point, &velkor::render::current_view.viewport,
                         nullptr, nullptr, &velkor::render::current_view.transform, 1);
    return screen;
  }
  // The cast cuts off the fraction, and the point has to lie inside the back buffer.
  std::uint32_t pixel(const D3DXVECTOR3& screen) {
    return test_support::BackBufferPixel(device_, static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  // The figure's table is read from this test's own archive, not one an earlier test loaded.
  const test_support::FreshTables<velkor::Interface::actorinf_t> fresh_actor_table_;
  test_support::TempFolder folder_;
  const model_test::pass_one_subsets_t pass_one_;
  velkor::battle::grid_size_t saved_grid_{};
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  std::unique_ptr<velkor::Interface::view_facade_t> facade_;
};

TEST_F(CameraFrameTest, FigureStandsAtItsCellWhereTheCameraLooks) {
  const auto actor = add_figure();
  ASSERT_NE(actor, nullptr);
  ASSERT_NE(actor->puppet, nullptr);
  look_at_figure_cell();
  // A failed ASSERT inside frame leaves only frame itself; the wrapper ends the test as well. This
  // frame takes no time and serves to run the queued look-at command.
  ASSERT_NO_FATAL_FAILURE(frame(0.0));
  ASSERT_NO_FATAL_FAILURE(frame(0.05));

  const D3DXVECTOR3 cell = on_screen(kCellPoint);
  EXPECT_NEAR(cell.x, kSize / 2.0f, 0.5f) << "the look-at point is the screen's centre";
  EXPECT_NEAR(cell.y, kSize / 2.0f, 0.5f);

  // The floor is one grey without lights; what differs from it is the figure.
  const std::uint32_t floor = test_support::BackBufferPixel(device_, 2, kSize - 3);
  // The sample at (2, 93) is near the lower left corner. If it missed the floor, the comparison
  // below would take floor pixels for the figure.
  EXPECT_NE(floor, 0xff000000u);
  const std::vector<std::uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
  int figure = 0;
  // The bounds start inside out, so the first figure pixel found sets all four.
  int left = kSize, right = -1, top = kSize, bottom = -1;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::uint32_t colour = pixels[y * kSize + x];
      // Black is the clear colour, seen where the floor does not reach.
      if (near_colour(colour, floor) || colour == 0xff000000u) continue;
      ++figure;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(figure, 20);
  EXPECT_LE(left, cell.x);
  EXPECT_GE(right, cell.x);
  EXPECT_LE(top, cell.y) << "the figure rises above its cell";
  EXPECT_NEAR(bottom, cell.y, 8.0f) << "and stands on it";
  // A figure spans less than half the screen; a wider extent would mean that floor pixels were
  // counted too.
  EXPECT_LT(right - left, kSize / 2);
}

TEST_F(CameraFrameTest, LightBrightensTheFloorWhileItsHolderLives) {
  ASSERT_NE(add_figure(), nullptr);
  look_at_figure_cell();
  ASSERT_NO_FATAL_FAILURE(frame(0.0));
  // Projected once and read again after later frames, which holds because no further camera
  // command is pushed.
  const D3DXVECTOR3 lit = on_screen(kLitPoint);
  ASSERT_GE(lit.x, 0.0f);
  ASSERT_LT(lit.x, static_cast<float>(kSize));
  const std::uint32_t dark = pixel(lit);

  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  // The light hangs 3 units above a tile corner. There it falls straight along the normal, and the
  // vertex gets the full 0.5 * 1.0, about 128 steps per channel against the 40 asked for below.
  light.Position = {kLitPoint.x, 3.0f, kLitPoint.z};
  light.Range = 100.0f;
  // With only the constant term set, the light does not weaken with distance inside its range.
  light.Attenuation0 = 1.0f;
  auto holder = std::make_shared<int>(0);
  facade_->first_driver().push(facade_->light(holder, light, 0.0, 0.5));
  ASSERT_NO_FATAL_FAILURE(frame(0.05));
  const std::uint32_t bright = pixel(lit);
  for (int shift : {16, 8, 0}) EXPECT_GT(channel(bright, shift), channel(dark, shift) + 40) << std::hex << bright;

  // Drops the last reference, which starts the fade-out of 0.5 s. The first 0.25 s leave the light
  // half way, between bright and dark, and the second 0.25 s end it exactly.
  holder.reset();
  ASSERT_NO_FATAL_FAILURE(frame(0.25));
  const std::uint32_t fading = pixel(lit);
  EXPECT_GT(channel(fading, 8), channel(dark, 8));
  EXPECT_LT(channel(fading, 8), channel(bright, 8));
  ASSERT_NO_FATAL_FAILURE(frame(0.25));
  EXPECT_EQ(pixel(lit), dark) << "faded out, the slot is free and the floor as before";
  EXPECT_EQ(scene_->state->data->current.light_enabled[1], 0);
}

}  // namespace
