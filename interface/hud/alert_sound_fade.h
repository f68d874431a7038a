#pragma once
// The alarm's sounds outlive its overlay: once it is hidden they fade out over about a second,
// a tenth of their gain every 100 ms on a window-less timer of the main thread.
#include <cstddef>
#include <cstdint>

#include "device/sound/sound_play.h"

namespace velkor::Interface {

// Takes over the list's references and leaves it empty. Without a sound engine, or once the
// fade queue is gone at exit, the sounds are let go at once.
void fade_out_sounds(sound::keep_list_t& sounds);
// Drops one reference from every live sound of the list and empties it.
void release_sounds(sound::keep_list_t& sounds);

// A volume (hundredths of a decibel) one tick further down: its linear gain less 0.1, back in
// hundredths of a decibel; false when no gain is left.
bool faded_volume(std::int32_t volume, std::int32_t& next);

// Sounds still fading (tests).
std::size_t fading_sound_count();

}  // namespace velkor::Interface
