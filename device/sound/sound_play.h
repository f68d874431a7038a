#pragma once
// Playing cached sounds: every play makes a fresh engine sound from the cached samples at the
// player's volume settings, with a gain and a pan.
#include <cstdint>
#include <vector>

#include "device/sound/sound_cache.h"

class DSSound;

namespace velkor::sound {

// Sounds a caller keeps to stop them later; each entry holds one reference.
using keep_list_t = std::vector<DSSound*>;

// A sound effect by name ("*name": a voice) at the sound-effect level. Empty unless gain > 0,
// the attenuated sound-effect level is at least 1, the name is not empty and it played.
buffer_handle_t play(const char* name, float gain, float pan, keep_list_t* keep);
// A name of the voice table at the voice level, without a keep list.
buffer_handle_t play_named(int kind, const char* name, uint8_t speaker, float gain, float pan);
// Plays `buffer` at `level` (DirectSound volume + 10000). Above an effective gain of 1 two
// sounds play at half of it each. Pan -1..1 (0: no pan control).
bool play_buffer(const buffer_handle_t& buffer, int level, keep_list_t* keep, float gain, float pan);

// The gain a buffer plays with for an input gain: effects the input gain while their level is
// audible; voices the input gain times the speaker's volume percentage / 100. Kept per buffer
// until the input gain changes.
float effective_gain(buffer_t& buffer, float gain);

}  // namespace velkor::sound
