/*
 * Plays a camp sound through the shell's hook, and does nothing while no hook is set.
 */
#include "camp/system/camp_sound.h"

#include "scene/links/scene_links.h"

namespace velkor::camp {

void play_sound(const char* name) {
  const auto& effect = scene_links::shell().play_effect;
  if (effect) effect(name);
}

}  // namespace velkor::camp
