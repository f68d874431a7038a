// The floor's music at a point of the presentation: faded out and remembered, stopped, or the
// remembered music played again.
#include "data/sections/dungeon_state.h"
#include "interface/view/view_facade.h"
#include "lua/script_variables.h"
#include "script/script_music.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kFadeOut = 0;
constexpr std::int32_t kStop = 1;
constexpr std::int32_t kResume = 2;
constexpr double kFadeSeconds = 0.3;
constexpr std::int32_t kResumePlayMode = 2;

void control_music_now(std::int32_t kind) {
  if (kind == kFadeOut) {
    if (const std::int32_t playing = GetScriptVar("MusicNo"); playing != 0)
      data::dungeon_state_for_write().music_number = playing;
    SetScriptMusicVolume(0, kFadeSeconds);
  } else if (kind == kStop) {
    StopScriptMusic();
  } else if (kind == kResume) {
    StopScriptMusic();
    if (const std::int32_t remembered = data::dungeon_state().music_number; remembered != 0)
      PlayScriptMusic(remembered, kResumePlayMode, 100);
  }
}

}  // namespace

interface_t::command_t view_facade_t::control_music(where_t& where, std::int32_t kind) {
  return view_moment(where, [kind] { control_music_now(kind); });
}

}  // namespace velkor::Interface
