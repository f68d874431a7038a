#include "script/scenario_state.h"

#include <set>
#include <string>
#include <utility>

#include "device/sprite/scenario_layer.h"
#include "script/system_flags.h"
#include "vlib/log.h"

namespace {

scenario_settings_links_t DefaultLinks() {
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

scenario_settings_links_t& Links() {
  static scenario_settings_links_t links = DefaultLinks();
  return links;
}

template <typename F>
void Take(F& target, F& source, const F& fallback) {
  target = source ? std::move(source) : fallback;
}

}  // namespace

ScenarioMessageArea g_MessageArea;
AutoModeWait g_AutoModeWait;
ScenarioModes g_ScenarioModes;

void SetScenarioSettingsLinks(scenario_settings_links_t links) {
  const scenario_settings_links_t fallback = DefaultLinks();
  scenario_settings_links_t& target = Links();
  Take(target.text_speed, links.text_speed, fallback.text_speed);
  Take(target.pause_inactive, links.pause_inactive, fallback.pause_inactive);
  Take(target.msg_skip_unseen, links.msg_skip_unseen, fallback.msg_skip_unseen);
  Take(target.back_level, links.back_level, fallback.back_level);
  Take(target.back_mute, links.back_mute, fallback.back_mute);
  Take(target.main_window_active, links.main_window_active, fallback.main_window_active);
  Take(target.font_height, links.font_height, fallback.font_height);
  Take(target.skip_key_pushed, links.skip_key_pushed, fallback.skip_key_pushed);
  Take(target.skip_pad_held, links.skip_pad_held, fallback.skip_pad_held);
  Take(target.bound_key, links.bound_key, fallback.bound_key);
}

const scenario_settings_links_t& ScenarioSettings() { return Links(); }

void RestartAutoModeWait() {
  g_AutoModeWait.timer_word = 0;
  g_AutoModeWait.elapsed = 0.0;
  if (g_AutoModeWait.pending_marker != -1) g_AutoModeWait.pending_marker = -1;
}

void ScenarioServiceMissing(const char* what) {
  static std::set<std::string> said;
  if (said.insert(what).second) LogPrintf("%s: not available yet", what);
}

void LinkLayerCommandsToSkipFlag() {
  g_LayerCommandsSkipping = [] { return g_SystemFlags[kMsgSkipFlag] != 0; };
}
