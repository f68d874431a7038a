#include "battle/act/motion/sound_parts.h"

#include <string>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

// Whether a strong or heavy hit among the hit subjects swaps a swappable sound.
bool has_strong_hit(const action_t& action) {
  for (const subject_t* subject : action.hit_subjects)
    if (subject->hit_level > 2 || subject->heavy != 0) return true;
  return false;
}

// A speaker of the user's kind speaks unless the user is held; of a subject's kind, unless the
// first such subject is held; of any other kind, always.
bool speaker_free(const action_t& action, std::int32_t speaker) {
  if (speaker == action.user.kind) return action.user.held == 0;
  for (const subject_t& subject : action.subjects)
    if (subject.kind == speaker) return subject.held == 0;
  return true;
}

}  // namespace

se_t::se_t(value_cursor_t& items)
    : sound(items.read_string_only()), volume(items.read_float(1.0f)), swappable(items.read_bool(false)) {}

void se_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  if (swappable && has_strong_hit(action)) {
    const char* heavy = (action.user.side_word & 0xFF) != 0 ? "sb022" : "ef073";
    runner.iface->play_sound(*nodes.second, heavy, 1.0f);
    return;
  }
  runner.iface->play_sound(*nodes.second, sound.to_std_string(), volume);
}

voice_t::voice_t(value_cursor_t& items) : voice(items.read_int(0)), speaker(items.read_int(0)) {}

void voice_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                   const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  const std::int32_t kind = speaker != 0 ? speaker : action.user.kind;
  if (kind == 2 || !speaker_free(action, kind)) return;
  runner.iface->voice(*nodes.second, voice, kind);
}

resume_music_t::resume_music_t(value_cursor_t& items) : mode(items.read_int(0)) {}

void resume_music_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& /*action*/, double /*time*/,
                          const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  if (mode == 1) runner.iface->control_music(*nodes.second, 0);
  if (mode == 2) runner.iface->control_music(*nodes.second, 1);
}

void preload_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                     const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  if (!action.preloads) return;
  std::vector<std::int32_t> effects = *action.preloads;
  action.preloads.reset();
  runner.iface->preload_effects(*nodes.second, std::move(effects));
}

}  // namespace velkor::battle::act
