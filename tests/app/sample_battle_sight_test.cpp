// The sample battle as the player sees it, on the built sample archive and through the real
// start-up: in the first picture the Throwing Stone beside the player's start stands as its
// sprite (not only its shadow), and once the player walks out of the start room into the
// corridor, the enemies it no longer sees fade from view; the companion column stands in place
// from the floor's start, and the floor's first warning stage tints the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/window_messages.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_state.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/object.h"
#include "device/graphics/application/d3d_application.h"
#include "device/sprite/sprite.h"
#include "widget/image_box.h"
#include "interface/actor/actor.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/dp_drawer.h"
#include "interface/hud/miasma.h"
#include "interface/hud/vl_drawer.h"
#include "interface/view/view_facade.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/implement.h"
#include "puppet/puppet.h"
#include "scene3d/render_view.h"
#include "tests/app/real_startup.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

// Down the start room's east side and out along the corridor.
constexpr const char* kCommands = "DDRRRDDDRRRDDDDDD";

// The frame's pixels, read back from render target 0 between two frames.
std::vector<uint32_t> FramePixels(uint32_t* width) {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (device == nullptr) return {};
  ComPtr<IDirect3DSurface9> target;
  if (FAILED(device->GetRenderTarget(0, target.put()))) return {};
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  ComPtr<IDirect3DSurface9> copy;
  if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.put(),
                                                 nullptr)) ||
      FAILED(device->GetRenderTargetData(target.get(), copy.get())))
    return {};
  *width = desc.Width;
  return test_support::SurfacePixels(copy.get());
}

int Red(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }

velkor::Interface::view_facade_t* ViewOf(battle::system_t& system) {
  return dynamic_cast<velkor::Interface::view_facade_t*>(system.view.get());
}

// The floor item nearest the player (the stone on the cell next to its start).
std::shared_ptr<battle::unit::litem_t> NearestItem(battle::system_t& system, const battle::unit::unit_t& player) {
  std::shared_ptr<battle::unit::litem_t> nearest;
  int best = std::numeric_limits<int>::max();
  for (const auto& entry : system.lowers.entries) {
    auto item = std::dynamic_pointer_cast<battle::unit::litem_t>(entry.object);
    if (!item) continue;
    const int distance = std::abs(item->point.x - player.area.x0) + std::abs(item->point.z - player.area.z0);
    if (distance < best) {
      best = distance;
      nearest = item;
    }
  }
  return nearest;
}

struct picture_t {
  std::vector<uint32_t> pixels;
  uint32_t width = 0;
};

// A unit's figure as drawn: its combined opacity, NaN without a figure.
double FigureOpacity(battle::system_t& system, std::int32_t serial) {
  velkor::Interface::view_facade_t* view = ViewOf(system);
  const auto actor = view != nullptr ? view->view->find_actor(serial) : nullptr;
  if (!actor || !actor->puppet) return std::nan("");
  return actor->puppet->get()->opacity;
}

TEST_F(RealStartup, TheSampleBattleShowsTheStoneBesideTheStartAndFadesTheEnemiesOutOfSight) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  // The pictures compare the stone's place with and without its figure: the field's shadows,
  // reflection and glare take no part in that.
  DrawTheFieldPlainly();
  real_startup::BattleVisit visit;
  int waitingSince = -1;
  int pictureAt = -1;
  std::string stoneMotion;
  D3DXVECTOR3 stoneOnScreen(NAN, NAN, NAN);
  picture_t shown[2], hidden;
  std::shared_ptr<double> stoneHidden;
  std::size_t next = 0;
  std::map<std::int32_t, std::string> names;
  std::map<std::int32_t, double> fullySeen;  // enemies seen at full opacity before any hiding
  std::map<std::int32_t, std::string> faded;  // enemies out of sight whose figure faded away
  std::ostringstream trace;
  whileRunning = [&](int call) {
    battle::system_t* system = visit.battle(call);
    if (system == nullptr) return;
    RunTheGameClockAtRealPace();
    const std::shared_ptr<battle::unit::unit_t> player = system->find_player_unit();
    velkor::Interface::view_facade_t* view = ViewOf(*system);
    if (!player || view == nullptr) return;
    for (const auto& [serial, unit] : system->units) {
      if ((unit->type & 0x100) == 0) continue;
      names[serial] = unit->get_name().c_str();
      const double opacity = FigureOpacity(*system, serial);
      if (unit->attachment == nullptr && opacity == 1.0) fullySeen[serial] = opacity;
      if (unit->attachment != nullptr && fullySeen.count(serial) != 0 && opacity < 0.01) faded[serial] = names[serial];
    }
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!node || !node->command_wait || node->is_busy()) return;
    if (waitingSince < 0) waitingSince = call;
    if (call - waitingSince < 25) return;

    // The first picture: twice as it is, then once with the stone's figure taken away.
    const std::shared_ptr<battle::unit::litem_t> stone = NearestItem(*system, *player);
    const auto actor = stone ? view->view->find_actor(stone->serial) : nullptr;
    if (pictureAt < 0) {
      pictureAt = call;
      if (!actor || !actor->puppet) return visit.close();
      if (auto* holder = dynamic_cast<velkor::puppet::sprite_t*>(actor->puppet->get()->main_holder.get());
          holder != nullptr && holder->sprite() != nullptr)
        stoneMotion = holder->sprite()->animationName;
      const velkor::render::view_capture_t& capture = velkor::render::current_view.capture;
      const D3DXVECTOR3 point = actor->puppet->get()->position;
      D3DXVec3Project(&stoneOnScreen, &point, &capture.viewport, &capture.projection, &capture.view, &capture.world);
      shown[0].pixels = FramePixels(&shown[0].width);
      return;
    }
    if (shown[1].pixels.empty()) {
      if (call < pictureAt + 3) return;
      shown[1].pixels = FramePixels(&shown[1].width);
      if (actor && actor->puppet) stoneHidden = actor->puppet->push_alpha(0.0);
      return;
    }
    if (hidden.pixels.empty()) {
      if (call < pictureAt + 8) return;
      hidden.pixels = FramePixels(&hidden.width);
      stoneHidden.reset();
      return;
    }

    // Then the walk, one step a command.
    trace << "turn " << system->turn.turn_count << ": player " << player->area.x0 << ',' << player->area.z0 << '\n';
    if (next >= std::string(kCommands).size()) return visit.close();
    velkor::inputter::state_t frame;
    frame.active = frame.topmost = frame.running = frame.focused = frame.fresh = true;
    battle::command_parts_t& parts = battle::command_parts(*node);
    const auto toward = static_cast<std::int32_t>(std::string("U?R?D?L").find(kCommands[next++]));
    const std::int32_t step = battle::turn_logic().player_step_direction(*system, *player, toward,
                                                                         std::numeric_limits<float>::quiet_NaN());
    if (step != -1) battle::run_command(*node, parts, frame, {1, step});
  };
  // The scene that leads into the battle is read on a clock four times as fast; the battle runs
  // on the real one from the first call that sees it.
  RunTheGameClockFaster(4);
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 900));
  ASSERT_TRUE(visit.seen) << "the sample scene never reached its battle";
  SCOPED_TRACE(trace.str());

  EXPECT_EQ(stoneMotion, "STAND") << "the stone's sprite plays its standing motion";
  ASSERT_FALSE(hidden.pixels.empty()) << "the pictures could not be read back";
  ASSERT_EQ(shown[0].pixels.size(), hidden.pixels.size());
  ASSERT_EQ(shown[1].pixels.size(), hidden.pixels.size());
  ASSERT_FALSE(std::isnan(stoneOnScreen.x));
  // Where the figure stands, its pouch is brighter in red than the floor it covers; the shadow
  // alone only darkens the floor, and an idle neighbour does not hold still over two frames.
  const uint32_t width = hidden.width;
  const uint32_t height = static_cast<uint32_t>(hidden.pixels.size()) / width;
  int covered = 0;
  const int cx = static_cast<int>(stoneOnScreen.x);
  const int cy = static_cast<int>(stoneOnScreen.y);
  for (int y = cy - 60; y <= cy + 10; ++y) {
    for (int x = cx - 40; x <= cx + 40; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) continue;
      const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
      const int floor = Red(hidden.pixels[at]);
      if (Red(shown[0].pixels[at]) > floor + 30 && Red(shown[1].pixels[at]) > floor + 30) ++covered;
    }
  }
  EXPECT_GT(covered, 3) << "the stone at " << cx << ',' << cy << " shows only its shadow";

  std::string fadedNames;
  bool caveRat = false;
  for (const auto& [serial, name] : faded) {
    fadedNames += ' ' + name;
    caveRat = caveRat || name == "Cave Rat";
  }
  EXPECT_FALSE(faded.empty()) << "no enemy out of sight faded";
  EXPECT_TRUE(caveRat) << "a Cave Rat out of sight fades; faded:" << fadedNames;
}

// The floor start's DP display and its follow-up lay the companion column out at once, and a
// warning stage brings its miasma tint; both commands showed nothing, so the two companions' rows
// and the DP block slid in from the left and the warnings never tinted the screen.
TEST_F(RealStartup, TheSampleBattleOpensWithItsCompanionColumnInPlaceAndItsFirstWarningTintsTheScreen) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  // The tint is read at the screen's edge against the same edge before the warning.
  DrawTheFieldPlainly();
  real_startup::BattleVisit visit;
  std::size_t rows = 0;
  bool dpBlock = false;
  std::set<std::string> slid;  // the drawers seen sliding, by their row
  int waitingSince = -1;
  int warnedAt = -1;
  std::int32_t tintTarget = -1;
  double tintAlpha = -1.0;
  int tintedAt = -1;
  picture_t untinted, tinted;
  whileRunning = [&](int call) {
    battle::system_t* system = visit.battle(call);
    if (system == nullptr) return;
    velkor::Interface::view_facade_t* view = ViewOf(*system);
    if (view == nullptr || view->view->cockpit_ptr == nullptr) return;
    velkor::Interface::cockpit_t& cockpit = *view->view->cockpit_ptr;
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    const bool waits = node && node->command_wait && !node->is_busy();

    if (warnedAt < 0) {
      // The floor's opening, up to the first command the battle waits for.
      const auto slides = [&](const velkor::Interface::movable_widgets_drawer_t& drawer, const char* what) {
        if (drawer.slide() != nullptr && !drawer.slide()->vanish)
          slid.insert(std::string(what) + " to y " + std::to_string(static_cast<int>(drawer.y())));
      };
      std::size_t live = 0;
      for (const auto& [key, entry] : cockpit.valets) {
        if (const auto row = entry.lock()) {
          ++live;
          slides(*row, "row");
        }
      }
      rows = std::max(rows, live);
      if (const auto dp = cockpit.dp_drawer.lock()) {
        dpBlock = true;
        slides(*dp, "DP block");
      }
      if (!waits) return;
      if (waitingSince < 0) waitingSince = call;
      if (call - waitingSince < 25) return;
      // Thirty turns on the floor: the first stage's threshold in the sample's configuration. The
      // battle's own check notices the new turn count while it waits for the player.
      untinted.pixels = FramePixels(&untinted.width);
      system->turn.player_turns = system->turn.turn_base + 30;
      warnedAt = call;
      return;
    }
    if (tintedAt >= 0) {
      if (call < tintedAt + 3) return;
      tinted.pixels = FramePixels(&tinted.width);
      return visit.close();
    }
    if (const auto tint = cockpit.miasma.lock()) {
      tintTarget = tint->opacity.target;
      if (tint->picture) tintAlpha = tint->picture->alpha();
    }
    if (tintTarget > 0 && tintAlpha * 255.0 >= tintTarget - 1) tintedAt = call;
    else if (call - warnedAt > 150) visit.close();
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 900));
  ASSERT_TRUE(visit.seen) << "the sample scene never reached its battle";

  EXPECT_EQ(rows, 2u) << "the sample's two companions have their rows";
  EXPECT_TRUE(dpBlock) << "the DP block stands above the companions";
  std::string sliding;
  for (const std::string& what : slid) sliding += ' ' + what;
  EXPECT_TRUE(slid.empty()) << "the column was laid out at the floor's start; slid in:" << sliding;
  ASSERT_GE(warnedAt, 0) << "the battle never waited for the player";
  EXPECT_EQ(tintTarget, velkor::Interface::miasma_opacity(0)) << "the first stage's tint";
  EXPECT_GT(tintTarget, 0) << "the sample configures the first stage's tint";
  EXPECT_GE(tintAlpha * 255.0, tintTarget - 1) << "the tint rolled up to its stage's opacity";

  // The tint is green towards the screen's edges: the left edge below the companion rows turns
  // greener than it stood before the warning.
  ASSERT_FALSE(tinted.pixels.empty()) << "the tinted picture could not be read back";
  ASSERT_EQ(untinted.pixels.size(), tinted.pixels.size());
  const auto greenOverRed = [](const picture_t& picture) {
    const uint32_t height = static_cast<uint32_t>(picture.pixels.size()) / picture.width;
    double sum = 0.0;
    int count = 0;
    for (uint32_t y = height * 2 / 5; y < height * 7 / 10; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        const uint32_t pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        sum += static_cast<int>((pixel >> 8) & 0xFF) - Red(pixel);
        ++count;
      }
    }
    return sum / count;
  };
  EXPECT_GT(greenOverRed(tinted), greenOverRed(untinted) + 3.0) << "the screen's edge shows the stage's tint";
}

}  // namespace
