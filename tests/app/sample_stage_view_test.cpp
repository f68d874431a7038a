// The sample battle's stage as a player meets it, on the built sample archive and through the
// real start-up: once the battle waits for the player's first command, its 3D scene holds the
// models of the stage "STAGE\SMP01" in the order its layout places them, and the frame shows the
// floor where the stage lies rather than the field's plain background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/player.h"
#include "battle/stratum/stage_floor.h"
#include "device/graphics/application/d3d_application.h"
#include "menu2/callback_menu.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "model/stage/stage_files.h"
#include "model/stage/stage_layout.h"
#include "script/choices/links.h"
#include "tests/app/real_startup.h"
#include "tests/support/back_buffer_pixels.h"
#include "vlib/text/cp932_case.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

// The file part of each placed part's path, as the model object takes its name. The sample has
// only the 'a' passage pieces: another letter fails to load and piece 05 'a' stands in.
std::vector<std::string> ExpectedPartNames(const battle::system_t& system) {
  const velkor::stratum::floor_structure_t& floor = *system.stratum->structure;
  const SStageLayout layout =
      LayOutStage(velkor::stratum::stage_grid_of(floor), FindStageFiles("STAGE", "SMP01"),
                  {system.seeds[0], system.seeds[1], system.seeds[2], system.seeds[3]}, 2,
                  floor.field_info.stage_flags);
  std::vector<std::string> names;
  for (const SStagePart& part : layout.parts) {
    const bool stands_in = part.piece == EStagePiece::Passage && part.letter != 'a';
    const std::string path = StagePartPath("STAGE", "SMP01", part.piece, stands_in ? 5 : part.number,
                                           stands_in ? 'a' : part.letter);
    names.push_back(LowerCaseCp932(path.substr(path.rfind('\\') + 1)));
  }
  return names;
}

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
  std::vector<uint32_t> pixels = test_support::SurfacePixels(copy.get());
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000;
  return pixels;
}

TEST_F(RealStartup, TheSampleBattleShowsTheModelsOfItsStage) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // A small window of the same shape keeps the software rasteriser's frames quick; the check
  // below reads a share of the view's middle, whatever its size.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  // The floor shows where the stage lies with or without the field's shadows, reflection and glare.
  DrawTheFieldPlainly();
  int lastInput = -100;
  int waitingSince = -1;
  bool done = false;
  std::string stageName;
  std::vector<std::string> expected;
  std::vector<std::string> loaded;
  std::vector<uint32_t> pixels;
  uint32_t width = 0;
  uint32_t background = 0;
  D3DXVECTOR3 lookAt(NAN, NAN, NAN);
  battle::world_point_t playerPoint{NAN, NAN, NAN};
  const auto close = [&] {
    done = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  whileRunning = [&](int call) {
    if (done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) {
      real_startup::TakeTheScenarioOnward(call, lastInput);
      return;
    }
    RunTheGameClockAtRealPace();
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!node || !node->command_wait || node->is_busy()) return;
    // A few frames more, so that the camera has settled on the player.
    if (waitingSince < 0) waitingSince = call;
    if (call - waitingSince < 25) return;
    stageName = system->stratum_desc ? system->stratum_desc->name : std::string();
    expected = ExpectedPartNames(*system);
    for (const std::shared_ptr<CModel>& model : system->implement->models)
      loaded.push_back(model->object != nullptr ? LowerCaseCp932(model->object->name.value_or("")) : "(none)");
    const SFieldSetting& current = system->implement->render_state.data->current;
    background = current.bg_color != 0 ? current.bg_color : current.fog_enable != 0 ? current.fog_color : 0xFF000000;
    pixels = FramePixels(&width);
    lookAt = current.camera.target();
    if (const auto player = system->get_player()) playerPoint = battle::rect_center_to_world(player->area);
    close();
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  // The scene that leads into the battle is read on a clock four times as fast; the battle runs
  // on the real one from the first call that sees it.
  RunTheGameClockFaster(4);
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(expected.empty()) << "the battle never waited for a command\n" << log;

  EXPECT_EQ(stageName, "STAGE\\SMP01");
  // The battle's script frames the camera on the player when the floor is set up.
  EXPECT_NEAR(lookAt.x, playerPoint.x, 0.01f);
  EXPECT_NEAR(lookAt.z, playerPoint.z, 0.01f);
  ASSERT_EQ(loaded.size(), expected.size()) << "every part the layout places";
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(loaded[i], expected[i]) << "part " << i << " in the layout's order";
  EXPECT_TRUE(std::count(expected.begin(), expected.end(), "smp01_05a.x") > 0) << "floor tiles";

  // The middle of the view, where the player stands on the floor.
  ASSERT_FALSE(pixels.empty()) << "the frame could not be read back";
  const uint32_t height = static_cast<uint32_t>(pixels.size()) / width;
  int plain = 0;
  int total = 0;
  for (uint32_t y = height * 2 / 5; y < height * 3 / 5; ++y) {
    for (uint32_t x = width * 2 / 5; x < width * 3 / 5; ++x) {
      ++total;
      if ((pixels[y * width + x] | 0xFF000000) == (background | 0xFF000000)) ++plain;
    }
  }
  EXPECT_LT(plain * 4, total) << plain << " of " << total << " pixels are the background "
                              << std::hex << background;
}

}  // namespace
