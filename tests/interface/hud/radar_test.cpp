// The battle radar on a headless 1280 x 720 device: its zoom, its markers and their pings, and
// one draw of the map with a marker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/floor_holder.h"
#include "battle/stratum/generator/floor_builders.h"
#include "battle_records/bt_config.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/resources/image_cache.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/radar.h"
#include "interface/hud/radar_styles.h"
#include "interface/view/implement.h"
#include "platform/image/image.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/battle/grid_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fld_file.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/tree/packed_writer.h"

namespace {

using velkor::Interface::actor_t;
using velkor::Interface::radar_t;

// Sets up a floor, a view with actors and a radar over both, then tests the radar at two levels.
// Most tests fill the radar's actor list by hand, call build with a fixed corner and zoom, and
// read the vertices and pings it leaves; others call draw on the device and read pixels, the log
// or device state. Building does not move time: ages and blinking go forward in advance, so a test
// orders the two itself. The actor table, the battle config and the image cache outlive a test and
// are reset around it.
constexpr std::int32_t kRace = 0x21000101;

class RadarTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    // With the cache off, the radar picture comes from this test's folder and not from one loaded
    // earlier.
    SetImageCacheEnabled(false);
    Unload();
    velkor::Interface::actorinf_t record;
    std::memset(&record, 0, sizeof record);
    // The actors below are made with this race, so their lookup finds this record.
    record.key = kRace;
    record.figure_kind = 'S';
    record.image_number = 7;
    record.size_factor = 1.0f;
    program_.write("data/btActor.dat", test_support::FldFile(std::vector{record}));
    // A white picture leaves the vertex colour unchanged, so a marker's pixel can be compared with
    // its colour.
    const std::vector<std::uint32_t> white(64 * 64, 0xFFFFFFFFu);
    std::vector<std::uint8_t> png;
    std::string error;
    // 256 is the length of a row in bytes: 64 pixels of 4 bytes.
    ASSERT_TRUE(platform::image::EncodePng({64, 64, 256, reinterpret_cast<const std::uint8_t*>(white.data())}, true,
                                           png, error))
        << error;
    program_.write("bmp/battle/radar.png", std::string(png.begin(), png.end()));
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    host_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    view_ = velkor::Interface::implement_t::create({core_.get(), host_.get(), nullptr, nullptr}, nullptr);
  }
  void TearDown() override {
    // The reverse of the order of creation: the radar points to the view and the floor, the view
    // to its host and the core, and the host to the core.
    radar_.reset();
    view_.reset();
    host_.reset();
    core_.reset();
    // The floor is a member and would outlive the device, so its structure is released here,
    // before the base class takes the device down.
    floor_.structure.reset();
    Unload();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
  static void Unload() {
    velkor::battle::config().reset();
    velkor::fld_table<velkor::Interface::actorinf_t>().unload();
  }

  // A plain room of `width` x `height` inside walls: the floor is width + 4 by height + 5 cells.
  void Floor(std::int32_t width, std::int32_t height) {
    // A test may ask for several floors in turn; the old structure goes before the new one is
    // made.
    floor_.structure.reset();
    ASSERT_TRUE(floor_.create({}, draws_, advancers_, [=](ROGUE::CRogueMap& map) {
      velkor::stratum::create_plain_floor(map, width, height);
    }));
  }
  radar_t& Radar() {
    // Replaces an earlier radar, so a reference from a previous call is no longer valid. A new
    // radar starts in mode 1, which draws nothing.
    radar_ = std::make_unique<radar_t>(view_.get(), &floor_);
    return *radar_;
  }
  // A lit actor of the marker kind, its radar point on the cell.
  std::shared_ptr<actor_t> Actor(std::int32_t unit, std::int32_t kind, std::int32_t x, std::int32_t z) {
    auto actor = view_->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
        static_cast<gameid::UNIT_ID>(unit), static_cast<gameid::RACE_ID>(kRace), 0, x, z, 100.0, false));
    // The marker's state is written directly, so a test decides what the radar sees without
    // running the actor.
    actor->marker.effective_kind = kind;
    actor->marker.lit = true;
    const velkor::battle::world_point_t world = velkor::battle::grid_point_to_world({x, z});
    actor->display_point_ = D3DXVECTOR3(world.x, 0.0f, world.z);
    return actor;
  }
  // Needed before calling build directly; draw gathers the actors by itself. The list does not
  // keep them alive, so an actor erased afterwards is gone when build reaches it.
  void List() {
    radar_->actors.clear();
    for (const auto& [unit, actor] : view_->actors) radar_->actors.push_back(actor);
  }
  std::int32_t PingsOf(std::int32_t kind) const {
    std::int32_t count = 0;
    // A ping belongs to a style and not to an actor, so actors of one kind are counted together.
    for (const radar_t::ping_t& ping : radar_->pings) count += ping.style == velkor::Interface::find_radar_style(kind);
    return count;
  }
  void Advance(double seconds) {
    velkor::inputter::state_t state;
    state.running = true;
    state.dt = state.elapsed = seconds;
    radar_->advance(state);
  }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  battle_test::GridSizeGuard grid_;
  velkor::draw::container_t draws_;
  velkor::advancer::container_t advancers_;
  velkor::stratum::stratum_t floor_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> host_;
  std::shared_ptr<velkor::Interface::implement_t> view_;
  std::unique_ptr<radar_t> radar_;
};

TEST_F(RadarTest, TheFullMapFitsThreeQuartersOfTheScreenAtMostEightPixelsACell) {
  struct case_t {
    std::int32_t width, height;  // the room; the floor is 4 and 5 cells larger
    float zoom;
  };
  // 20 x 15 cells: min(48, 36, 8); 192 x 80: min(5, 6.75, 8); 100 x 120: min(9.6, 4.5, 8), a tie to even.
  for (const case_t& c : {case_t{16, 10, 8.0f}, case_t{188, 75, 5.0f}, case_t{96, 115, 4.0f}}) {
    ASSERT_NO_FATAL_FAILURE(Floor(c.width, c.height));
    radar_t& radar = Radar();
    // Mode 3 is the full map and mode 2 the corner map. The full map's zoom comes from the floor's
    // size and is rounded to a whole number, as in 4.5 giving 4.
    radar.set_mode(3);
    EXPECT_EQ(radar.zoom, c.zoom) << c.width << " x " << c.height;
    radar.set_mode(2);
    EXPECT_EQ(radar.zoom, 5.0f) << "the corner's configured zoom";
    // A planted value shows whether the next call works the zoom out again; if it did, 5 would
    // come back.
    radar.zoom = 1.0f;
    radar.set_mode(2);
    EXPECT_EQ(radar.zoom, 1.0f) << "the same mode changes nothing";
  }
}

TEST_F(RadarTest, PingsAreCountedPerKindAndKindThirteenCanStartAgain) {
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  Actor(0x20000001, 1, 4, 4);
  Actor(0x20000002, 1, 6, 4);
  Actor(0x20000003, 8, 8, 4);
  Actor(0x20000004, 13, 10, 4);
  Actor(0x20000005, 4, 12, 4);  // a style without pings
  Radar().set_mode(2);
  List();
  // The last argument lets new pings start. No time passes between the six builds, so no ping
  // expires and the number alive equals the number started: kind 8 reaches 6 while the limited
  // kinds stop at 4.
  for (int tick = 0; tick < 6; ++tick) radar_->build(0.0f, 0.0f, 5.0f, true);
  EXPECT_EQ(PingsOf(1), 4) << "four for the kind, shared by its two actors";
  EXPECT_EQ(PingsOf(8), 6) << "without end";
  EXPECT_EQ(PingsOf(13), 4);
  EXPECT_EQ(PingsOf(4), 0);
  EXPECT_EQ(radar_->ping_counters[8], 0) << "the unlimited count is never counted";
  // Sets the count of kind 13 back to 0, so the next build may start one more. Kind 1 keeps its
  // used-up count and stays at 4.
  radar_->reset_pings(13);
  radar_->build(0.0f, 0.0f, 5.0f, true);
  EXPECT_EQ(PingsOf(13), 5);
  EXPECT_EQ(PingsOf(1), 4);
}

TEST_F(RadarTest, ARingStartsAtMarkerSizeWithAlpha192AndIsGoneAfterASecond) {
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  Actor(0x20000001, 8, 3, 2);
  Radar().set_mode(2);
  List();
  // Cell (3, 2) at 5 pixels a cell from (100, 50): centre (117.5, 62.5).
  radar_->build(100.0f, 50.0f, 5.0f, true);
  // Two quads of four vertices: the marker in 0 to 3, its ring in 4 to 7. In a quad the first
  // vertex is the top left corner and the last the bottom right.
  ASSERT_EQ(radar_->vertices.size(), 8u);
  const auto& marker = radar_->vertices[0];
  EXPECT_EQ(marker.x, 117.5f - 3.0f) << "half of round(0.75 x 0.725 x 5)";
  EXPECT_EQ(marker.colour, 0xffff0000u);
  struct ring_t {
    double age;
    std::uint32_t alpha;
    float left, top, right, bottom;
  };
  // Half size 1.1 x 0.75 x 2.5 = 2.0625 at 0, 2.8 x 0.75 x 2.5 = 5.25 at 0.5.
  for (const ring_t& ring : {ring_t{0.0, 192u, 114.5f, 59.5f, 118.5f, 63.5f}, ring_t{0.5, 152u, 111.5f, 56.5f, 121.5f, 66.5f}}) {
    // Age 0 is read from the build above. For the later age no new ping may start, or a second
    // ring would add four vertices.
    if (ring.age > 0.0) {
      Advance(ring.age);
      radar_->build(100.0f, 50.0f, 5.0f, false);
    }
    ASSERT_EQ(radar_->vertices.size(), 8u) << ring.age;
    const auto& top_left = radar_->vertices[4];
    const auto& bottom_right = radar_->vertices[7];
    EXPECT_EQ(top_left.colour, ring.alpha << 24 | 0xff0000u) << ring.age;
    // In the corner map an edge is rounded down and then moved back half a pixel. At age 0 the
    // left edge is 117.5 - 2.0625 = 115.4375, then 115, then 114.5; the right one is 119.5625,
    // then 119, then 118.5.
    EXPECT_EQ(top_left.x, ring.left) << ring.age;
    EXPECT_EQ(top_left.y, ring.top) << ring.age;
    EXPECT_EQ(bottom_right.x, ring.right) << ring.age;
    EXPECT_EQ(bottom_right.y, ring.bottom) << ring.age;
    EXPECT_EQ(top_left.u, 0.0f);
    EXPECT_EQ(bottom_right.v, 0.5f) << "the ring quarter";
  }
  // Written directly instead of through set_mode, since build takes its zoom as an argument and
  // just the rounding should differ.
  radar_->mode = 3;
  radar_->build(100.0f, 50.0f, 5.0f, false);
  // 117.5 + 5.25 = 122.75 goes up to 123 and then back to 122.5, where the corner map gave 121.5.
  EXPECT_EQ(radar_->vertices[7].x, 122.5f) << "the full map rounds the far edges up";
  // Brings the ring's age from 0.5 to 1.0, its end.
  Advance(0.5);
  radar_->build(100.0f, 50.0f, 5.0f, false);
  EXPECT_EQ(radar_->vertices.size(), 4u) << "a ring of one second is gone";
  // The marker's two triangles share the diagonal from the top left to the bottom right corner.
  // The ring's indices are gone with its vertices.
  EXPECT_EQ(radar_->indices, (std::vector<std::uint16_t>{0, 1, 3, 0, 2, 3}));
}

TEST_F(RadarTest, KindThirteenBlinksAsTheCosineOfThreeTimesItsPhase) {
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  Actor(0x20000001, 13, 3, 2);
  Radar().set_mode(2);
  List();
  // The values are steps on one radar, so the phase adds up from 0.3 to 0.8.
  for (const double phase : {0.3, 0.5}) {  // the second lands at 0.8: |cos 2.4| = 0.737
    Advance(phase == 0.3 ? 0.3 : 0.5);
    radar_->build(0.0f, 0.0f, 5.0f, false);
    const double total = phase == 0.3 ? 0.3 : 0.8;
    // The alpha is cut to a whole number: |cos 0.9| is about 0.6216, giving 158, and |cos 2.4|
    // gives 188. The absolute value keeps the marker visible while the cosine is negative.
    EXPECT_EQ(radar_->vertices[0].colour >> 24, static_cast<std::uint32_t>(255.0 * std::fabs(std::cos(3.0 * total))))
        << total;
  }
}

TEST_F(RadarTest, UnlitHiddenAbsentUnstyledAndGoneActorsAreNotMarked) {
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  // The actors stand on cells 3 to 8, a different x for each, so the position of the one marker
  // drawn tells which actor it belongs to.
  Actor(0x20000001, 8, 3, 2)->marker.lit = false;
  auto hider = std::make_shared<int>(0);
  auto hidden = Actor(0x20000002, 8, 4, 2);
  // An actor is hidden while something in its watch list is alive. The second entry is empty from
  // the start and gives build something to remove.
  hidden->marker.watch_list = {hider, std::weak_ptr<int>()};
  // A place that is not a number stands for an actor absent from the map.
  Actor(0x20000003, 8, 5, 2)->display_point_.x = std::nanf("");
  Actor(0x20000004, 5, 6, 2);
  // The returned pointer is dropped at once and the weak one does not own, so erasing the actor
  // from the view ends it.
  std::weak_ptr<actor_t> gone = Actor(0x20000005, 8, 7, 2);
  Actor(0x20000006, 8, 8, 2);
  Radar().set_mode(2);
  List();
  // Erased after the list was filled, so the radar still has an entry for it and must skip it.
  view_->erase_actor(0x20000005);
  ASSERT_TRUE(gone.expired());
  radar_->build(0.0f, 0.0f, 5.0f, false);
  ASSERT_EQ(radar_->vertices.size(), 4u) << "only the plain lit kind-8 actor";
  // Cell 8 is centred at 8.5 * 5 = 42.5, so the marker is that of the last actor.
  EXPECT_EQ(radar_->vertices[0].x, 8.5f * 5.0f - 3.0f);
  EXPECT_EQ(hidden->marker.watch_list.size(), 1u) << "the expired hider left from the back";
  // With its last living watcher gone the hidden actor is marked as well, which makes two quads.
  hider.reset();
  radar_->build(0.0f, 0.0f, 5.0f, false);
  EXPECT_EQ(radar_->vertices.size(), 8u);
}

TEST_F(RadarTest, TheCornerMapCarriesItsMarkersAndPutsTheDeviceBack) {
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  Actor(0x20000001, 8, 10, 7);
  radar_t& radar = Radar();
  auto draw = [&] {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      const velkor::graphic::screen_state_guard_t screen;
      // Sets a vertex format of the test's own, so the check after the draw can tell that the
      // radar put back what it found.
      ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
      radar.draw(velkor::draw::bone_t(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0));
      std::uint32_t fvf = 0;
      EXPECT_EQ(device_->GetFVF(&fvf), D3D_OK);
      EXPECT_EQ(fvf, static_cast<std::uint32_t>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  };
  draw();
  // The pixel lies inside the corner that the map fills in mode 2, so black here means that
  // nothing was drawn.
  EXPECT_EQ(test_support::BackBufferPixel(device_, 1279 - 20, 719 - 20) & 0xFFFFFF, 0u) << "mode 1 draws nothing";

  radar.set_mode(2);
  draw();
  // A 20 x 15 floor at 5 pixels a cell fills the last 100 x 75 pixels; cell (10, 7) is centred at
  // (1180 + 52.5, 645 + 37.5).
  EXPECT_EQ(radar.vertices.size(), 8u) << "the marker and the first frame's ping";
  const std::uint32_t marker = test_support::BackBufferPixel(device_, 1232, 682);
  // The mask drops the alpha byte and leaves the colour.
  EXPECT_EQ(marker & 0xFFFFFF, 0xFF0000u) << std::hex << marker;
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), static_cast<std::uint32_t>(D3DTADDRESS_WRAP)) << "addressing put back";
}

TEST_F(RadarTest, ANonPositiveZoomDrawsNoRadarAndSaysSoOnce) {
  velkor::tree_array_writer_t writer;
  // 76 zeros, ids 0 to 75, make the configured corner zoom 0.
  for (std::int32_t id = 0; id <= 75; ++id) writer.write_double(0.0);
  const std::vector<std::uint8_t> bytes = writer.finish();
  program_.write("data/btConfig.dat", std::string(bytes.begin(), bytes.end()));
  // Drops config values that may already have been read, so the file just written takes effect.
  velkor::battle::config().reset();
  ASSERT_NO_FATAL_FAILURE(Floor(16, 10));
  Actor(0x20000001, 8, 10, 7);
  radar_t& radar = Radar();
  radar.set_mode(2);
  EXPECT_EQ(radar.zoom, 0.0f);
  testing::internal::CaptureStderr();
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
  radar.draw(root);
  // The second draw meets the same condition and must add no second line to the log.
  radar.draw(root);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(radar.vertices.empty());
  const std::string line = "radar_t::draw: error. floor 20 x 15, zoom 0";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The search starts one character past the first match, so it finds a repeat but not the same
  // line again.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "once";
}

TEST(CockpitRadar, TheFirstRequestMakesTheRadarAndZeroMeansTheCorner) {
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto cockpit = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
  cockpit->core = core.get();
  EXPECT_EQ(cockpit->radar_mode(), 1) << "no radar yet";
  // Without a radar there is nothing to reset; the call must pass and, as the next mode check
  // relies on show_radar, need not make one.
  cockpit->reset_radar_pings(13);
  cockpit->show_radar(0);
  ASSERT_NE(cockpit->radar, nullptr);
  EXPECT_EQ(cockpit->radar_mode(), 2);
  EXPECT_EQ(cockpit->radar->velkor::draw::node_t::priority, radar_t::draw_key);
  // A planted count shows that the cockpit passes the reset on to its radar.
  cockpit->radar->ping_counters[13] = 4;
  cockpit->reset_radar_pings(13);
  EXPECT_EQ(cockpit->radar->ping_counters[13], 0);
  const radar_t* made = cockpit->radar.get();
  // A later request changes the mode of the radar already made, so its state is kept.
  cockpit->show_radar(3);
  EXPECT_EQ(cockpit->radar.get(), made);
  EXPECT_EQ(cockpit->radar_mode(), 3);
}

}  // namespace
