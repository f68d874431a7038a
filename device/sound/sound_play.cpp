/*
 * Plays cached buffers through DirectSound. The entry points by name choose a kind and a level and
 * meet in play_at, which fetches the buffer; play_buffer then settles the gain and creates the
 * engine sounds. A sound either goes to the caller's keep list with its reference or is started
 * with PlayAndRelease.
 */
#include "device/sound/sound_play.h"

#include <cmath>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"

namespace ps = platform::sound;

namespace velkor::sound {
namespace {

// The levels only decide here whether anything is heard; the loudness itself comes from the level
// given to play_buffer. For a voice, a speaker volume of 80 percent and a gain of 1.5 give 1.2.
// The negated comparisons also turn a NaN gain into 0.
float compute_effective_gain(const buffer_t& buffer, float gain) {
  const volume_settings_t& settings = volume_settings();
  if (buffer.kind == kSoundEffect) {
    if (!(gain > 0.0f) || AttenuateVolume(settings.sound_level()) <= 0 || buffer.name.empty()) return 0.0f;
    return gain;
  }
  if (buffer.kind == kVoice) {
    if (!(gain > 0.0f)) return 0.0f;
    if (AttenuateVolume(settings.voice_level()) > 0 && !buffer.name.empty()) {
      const int percent = settings.voice_volume(buffer.name.c_str(), buffer.speaker);
      if (percent > 0) return static_cast<float>(percent) * gain / 100.0f;
    }
    return 0.0f;
  }
  return 0.0f;
}

// A new engine sound of the buffer's samples at `volume` scaled by `gain`, with the pan.
DSSound* make_sound(const buffer_t& buffer, uint32_t flags, int volume, float gain, float pan) {
  if (!g_DirectSound) return nullptr;
  DSSound* sound = nullptr;
  if (FAILED(g_DirectSound->CreateBuffer(&sound, flags, &buffer.format, buffer.data.get(), buffer.size)))
    return nullptr;
  // DirectSound refuses SetPan on a buffer created without DSBCAPS_CTRLPAN, so this test must
  // match the one that sets the flag in play_buffer.
  if (pan != 0.0f) sound->buffer()->SetPan(PanToDSPan(pan));
  sound->SetVolume(gain != 1.0f ? ScaleDSVolume(volume, gain) : volume);
  return sound;
}

// Plays a sound for a keep list; a sound that does not play is released again.
bool play_kept(DSSound* sound, keep_list_t& keep) {
  if (SUCCEEDED(sound->buffer()->Play(0, 0, 0))) {
    keep.push_back(sound);
    return true;
  }
  sound->Release();
  return false;
}

buffer_handle_t play_at(int kind, const char* name, uint8_t speaker, float gain, float pan, int level,
                        keep_list_t* keep) {
  // Tested before get_buffer, so a request that cannot be heard does not cost a decode.
  if (!(gain > 0.0f) || level < 1 || !name || !name[0]) return {};
  buffer_handle_t buffer = get_buffer(kind, name, speaker);
  if (!buffer) return {};
  return play_buffer(buffer, level, keep, gain, pan) ? buffer : buffer_handle_t();
}

}  // namespace

float effective_gain(buffer_t& buffer, float gain) {
  // input_gain starts at 1.0, so a first call with gain 1.0 would look already computed; the NaN
  // in effective_gain forces the calculation.
  if (gain != buffer.input_gain || std::isnan(buffer.effective_gain)) {
    buffer.input_gain = gain;
    buffer.effective_gain = compute_effective_gain(buffer, gain);
  }
  return buffer.effective_gain;
}

bool play_buffer(const buffer_handle_t& buffer, int level, keep_list_t* keep, float gain, float pan) {
  if (!buffer || !buffer->data) return false;
  const float effective = effective_gain(*buffer, gain);
  if (!(effective > 0.0f)) return false;
  // Level 10000 becomes 0, DirectSound's full volume, and level 1 becomes -9999.
  const int volume = level - 10000;
  const uint32_t flags = ps::DSBCAPS_CTRLVOLUME | (pan != 0.0f ? ps::DSBCAPS_CTRLPAN : 0u);

  // A gain of 1.5 gives two sounds at 0.75 each. Success means that at least one of them started,
  // so a failure of the first does not stop the second.
  if (effective > 1.0f) {
    // One buffer cannot be louder than its samples: two together reach the gain.
    bool played = false;
    for (int i = 0; i < 2; ++i) {
      DSSound* sound = make_sound(*buffer, flags, volume, effective * 0.5f, pan);
      if (!sound) continue;
      if (keep) {
        played = play_kept(sound, *keep) || played;
      } else {
        played = SUCCEEDED(sound->PlayAndRelease()) || played;
      }
    }
    return played;
  }
  DSSound* sound = make_sound(*buffer, flags, volume, effective, pan);
  if (!sound) return false;
  if (keep) {
    play_kept(sound, *keep);
    return true;
  }
  return SUCCEEDED(sound->PlayAndRelease());
}

buffer_handle_t play(const char* name, float gain, float pan, keep_list_t* keep) {
  // Here '*' marks a voice, the reverse of its meaning in the voice table, where kind_of in
  // sound_voice.cpp reads it as a sound effect.
  int kind = kSoundEffect;
  if (name && name[0] == '*') {
    kind = kVoice;
    ++name;
  }
  return play_at(kind, name, 0, gain, pan, AttenuateVolume(volume_settings().sound_level()), keep);
}

buffer_handle_t play_named(int kind, const char* name, uint8_t speaker, float gain, float pan) {
  return play_at(kind, name, speaker, gain, pan, AttenuateVolume(volume_settings().voice_level()), nullptr);
}

}  // namespace velkor::sound
