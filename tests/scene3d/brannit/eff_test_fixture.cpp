/*
 * Brings up a headless 64x64 device over the sample archive and points the camera, scene and shell
 * links at lambdas that read or record into the fixture's own members, so a test steers the scene
 * by writing those members. MakeScene builds the process, Frame updates it and rolls the input
 * forward, and TearDown ends it before putting links and globals back. The lambdas capture this,
 * so the links must be restored before the fixture is destroyed.
 */
#include "tests/scene3d/brannit/eff_test_fixture.h"

#include "device/sound/direct_sound.h"
#include "effect/effect_list.h"
#include "lua/script_variables.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "model/skinning/skinning_pool.h"
#include "scene/links/scene_links.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/eff_test_actions.h"
#include "scene3d/brannit/eff_test_links.h"
#include "scene3d/brannit/game_main.h"
#include "tests/support/run_program.h"
#include "vlib/files/file_layer.h"

namespace eff_test_support {

void EffTestScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));

  brannit::camera_input_links_t camera;
  camera.snapshot = [this]() -> const InputSnapshot* { return &input_; };
  camera.cursor = [this](platform::win::POINT* point) {
    *point = client_cursor_;
    return true;
  };
  camera.client_rect = [](platform::win::RECT* rect) {
    *rect = platform::win::RECT{0, 0, 64, 64};
    return true;
  };
  brannit::set_camera_input_links(std::move(camera));

  brannit::eff_test_links_t links;
  links.requested_cursor = [this] { return requested_cursor_; };
  links.screen_cursor = [this](platform::win::POINT* point) {
    *point = screen_cursor_;
    return true;
  };
  links.has_keyboard = links.has_mouse = links.has_pad = [] { return true; };
  brannit::set_eff_test_links(std::move(links));

  velkor::scene_links::shell_links_t shell;
  shell.set_cursor_type = [this](int type) { cursor_types_.push_back(type); };
  shell.typed_text = [this] { return typed_; };
  shell.content_rect = [] { return platform::win::RECT{0, 0, 64, 64}; };
  shell.back_buffer_size = [] { return std::pair<int, int>(64, 64); };
  velkor::scene_links::set_shell_links(std::move(shell));
  brannit::EffTestActions() = {};
  ClearScriptVars();
}

void EffTestScene::TearDown() {
  // A test that releases the process itself sets process_ to null, which keeps this from releasing
  // it twice.
  if (process_ != nullptr) process_->Release();
  process_ = nullptr;
  script_.reset();
  brannit::ObjectList().clear();
  efEffect::ClearEffects();
  ShutdownModelObjects();
  GlobalFieldSetting() = SFieldSetting();
  ResetFieldRenderState();
  brannit::restore_default_camera_input_links();
  brannit::restore_default_eff_test_links();
  velkor::scene_links::restore_default_links();
  brannit::EffTestActions() = {};
  ClearScriptVars();
  DestroyDirectSound();
  SetProgramFolder(L"");
  HeadlessDeviceTest::TearDown();
}

bool EffTestScene::MakeScene(const char* field, const char* character, bool with_script) {
  // Made before the scene's process, which is then raised above it.
  if (with_script) script_ = std::make_unique<CProcess>("Script");
  process_ = brannit::CreateEffTestProcess(nullptr);
  BringProcessToTop(process_);
  // process_ is set before Create runs, so Scene() and TearDown still work when Create answers
  // false.
  return process_->main->Create(field, character);
}

void EffTestScene::Frame(double dt) {
  process_->update(dt);
  // Copied after the update, so a newly held key differs from its previous state for one Frame and
  // then counts as held.
  input_.previous_keys = input_.keys;
  input_.previous_mouse = input_.mouse;
  input_.previous_pad = input_.pad;
  input_.mouse.x = input_.mouse.y = input_.mouse.wheel = 0;
}

void EffTestScene::ReleaseAll() {
  // The previous state is left alone, so the next Frame sees the releases.
  input_.keys.fill(0);
  input_.mouse.buttons.fill(0);
  input_.pad.joystick.buttons.fill(0);
  input_.pad.stick_x = input_.pad.stick_y = 0;
}

}  // namespace eff_test_support
