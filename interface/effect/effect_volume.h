#pragma once
// The two effective volume settings (0 to 10000) at which sound effects and
// voices play belong to the application shell; start-up lends them to the
// battle view, whose muted and half-volume plays lower them for a moment and
// put them back. Until lent, the view keeps its own pair.
namespace velkor::Interface {

struct effect_volume_links_t {
  int* sound_effect_volume = nullptr;
  int* voice_volume = nullptr;
};

// A null pointer keeps the view's own value for that setting.
void set_effect_volume_links(effect_volume_links_t links);

struct effect_volumes_t {
  int sound_effect = 0;
  int voice = 0;
};

effect_volumes_t current_effect_volumes();
void set_effect_volumes(effect_volumes_t volumes);

// Scales both settings by `fraction`: at most 0 silences them, below 1 scales
// them, 1 and above leaves them. The caller keeps the old values and writes
// them back itself.
void EffectVoiceVolumeScope(float fraction);

}  // namespace velkor::Interface
