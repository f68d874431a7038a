#include "script/scenario_state.h"

#include <utility>

#include "device/sprite/scenario_layer.h"
#include "script/system_flags.h"
#include "vlib/links_record.h"

namespace {

scenario_settings_links_t DefaultSettingsLinks() {
  scenario_settings_links_t links;
  links.text_speed = [] { return 8; };
  links.pause_inactive = [] { return false; };
  links.msg_skip_unseen = [] { return false; };
  links.back_level = [] { return 10000; };
  links.back_mute = [] { return false; };
  links.main_window_active = [] { return true; };
  links.font_height = [] { return 25; };
  links.skip_key_pushed = [] { return false; };
  links.skip_pad_held = [] { return false; };
  links.bound_key = [](int) { return 0u; };
  return links;
}

void Install(scenario_settings_links_t& target, scenario_settings_links_t given) {
  scenario_settings_links_t stand_in = DefaultSettingsLinks();
  links_record::Installer install("scenario_settings_links_t");
  install("text_speed", target.text_speed, given.text_speed, std::move(stand_in.text_speed));
  install("pause_inactive", target.pause_inactive, given.pause_inactive, std::move(stand_in.pause_inactive));
  install("msg_skip_unseen", target.msg_skip_unseen, given.msg_skip_unseen, std::move(stand_in.msg_skip_unseen));
  install("back_level", target.back_level, given.back_level, std::move(stand_in.back_level));
  install("back_mute", target.back_mute, given.back_mute, std::move(stand_in.back_mute));
  install("main_window_active", target.main_window_active, given.main_window_active,
          std::move(stand_in.main_window_active));
  install("font_height", target.font_height, given.font_height, std::move(stand_in.font_height));
  install("skip_key_pushed", target.skip_key_pushed, given.skip_key_pushed, std::move(stand_in.skip_key_pushed));
  install("skip_pad_held", target.skip_pad_held, given.skip_pad_held, std::move(stand_in.skip_pad_held));
  install("bound_key", target.bound_key, given.bound_key, std::move(stand_in.bound_key));
}

scenario_settings_links_t& SettingsLinks() {
  static scenario_settings_links_t links = [] {
    scenario_settings_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

ScenarioMessageArea g_MessageArea;
AutoModeWait g_AutoModeWait;
ScenarioModes g_ScenarioModes;

// Counts members by size, relying on std::function being equally large for every signature. An
// eleventh link stops the build until Install and this number are both extended.
static_assert(sizeof(scenario_settings_links_t) == 10 * sizeof(std::function<void()>),
              "every member is installed above");

void SetScenarioSettingsLinks(scenario_settings_links_t links) { Install(SettingsLinks(), std::move(links)); }

const scenario_settings_links_t& ScenarioSettings() { return SettingsLinks(); }

// Puts all three fields back to their start values, so a restarted wait equals a fresh one.
void RestartAutoModeWait() {
  g_AutoModeWait.timer_word = 0;
  g_AutoModeWait.elapsed = 0.0;
  if (g_AutoModeWait.pending_marker != -1) g_AutoModeWait.pending_marker = -1;
}

void LinkLayerCommandsToSkipFlag() {
  // The flag is read on every call, so later changes to it count without linking again.
  g_LayerCommandsSkipping = [] { return g_SystemFlags[kMsgSkipFlag] != 0; };
}
