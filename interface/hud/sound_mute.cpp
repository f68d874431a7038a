/*
 * Lowers the game's sound for as long as somebody holds a shared token. acquire hands the token
 * out but keeps only weak references to it and to the controller, so an expired token is the
 * release signal. advance polls it, moves the two duck factors, and ends the controller once the
 * music is back at full.
 */
#include "interface/hud/sound_mute.h"

#include <algorithm>
#include <utility>

#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

std::weak_ptr<sound_mute_t>& current_controller() {
  static std::weak_ptr<sound_mute_t> controller;
  return controller;
}

// The music plays at its level lowered by the current ducking.
void apply_music_duck() {
  MusicPlayer& player = GetMusicPlayer();
  if (player.exists()) player.SetVolume(GetMusicVolume());
}

}  // namespace

sound_mute_t::sound_mute_t(std::weak_ptr<sound_mute_t> self, core::core_t& core)
    : pre_shared::enable_pre_shared_from_this<sound_mute_t>(std::move(self)) {
  // This works inside the constructor because the base was already given self.
  const std::shared_ptr<sound_mute_t> shared = shared_from_this();
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
}

sound_mute_t::~sound_mute_t() {
  // A controller destroyed in mid-fade would otherwise leave the player at the lowered volume.
  if (music.factor() < 1.0) {
    music.set(1.0);
    apply_music_duck();
  }
}

std::shared_ptr<int> sound_mute_t::acquire(core::core_t& core) {
  std::shared_ptr<sound_mute_t> controller = current_controller().lock();
  if (controller && controller->owner != nullptr) {
    // While the sound is coming back the old token has expired, so a new one is issued and the
    // fade turns round from its present level.
    if (std::shared_ptr<int> token = controller->watched.lock()) return token;
  } else {
    controller = pre_shared::make<sound_mute_t>(core);
    current_controller() = controller;
  }
  auto token = std::make_shared<int>(0);
  controller->watched = token;
  return token;
}

std::shared_ptr<sound_mute_t> sound_mute_t::current() {
  std::shared_ptr<sound_mute_t> controller = current_controller().lock();
  return controller && controller->owner != nullptr ? controller : nullptr;
}

void sound_mute_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (!watched.expired()) {
    if (others.factor() > 0.0) others.set(0.0);
    if (music.factor() > 0.0) {
      music.set(std::max(0.0, music.factor() - state.elapsed));
      apply_music_duck();
    }
    return;
  }
  if (others.factor() < 1.0) others.set(1.0);
  music.set(music.factor() + state.elapsed);
  apply_music_duck();
  if (music.factor() >= 1.0) suicide();
}

}  // namespace velkor::Interface
