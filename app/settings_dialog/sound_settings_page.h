#pragma once
// The "サウンド" page of the settings dialog: five volume rows (master, music, sound effects,
// voice, background voice), each a trackbar, a number field and a mute toggle, and the voice
// boost. Every change recomputes the effective volumes the sound layer reads; dragging the
// sound-effect, voice or background-voice trackbar plays a looping sample at the new volume.
#include <functional>
#include <string>

#include "platform/win/dialog.h"

class DSSound;

platform::win::INT_PTR SoundPageProc(platform::win::Dialog* page, platform::win::UINT message,
                                     platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Registers the page as the "サウンド" tab of the settings dialog.
void InstallSoundSettingsPage();

// The gain a voice is boosted by while "VoicePower" is on; the page's reset sets it to 2.0 again.
extern float VoiceBoostFactor;

// A sample sound of one sound group, played while its volume row's trackbar is dragged.
class VolumeSamplePlayer {
 public:
  VolumeSamplePlayer(int group, std::string name, const int* effectiveVolume, const int* boostFlag,
                     const float* boostFactor);
  virtual ~VolumeSamplePlayer();
  VolumeSamplePlayer(const VolumeSamplePlayer&) = delete;
  VolumeSamplePlayer& operator=(const VolumeSamplePlayer&) = delete;

  void Play();
  void Stop();
  // Gives the sample, or every playing sound of the group, the group's effective volume.
  void ApplyVolume();
  bool playing() const { return playing_; }
  DSSound* buffer() const { return buffer_; }

 private:
  void ReleaseBuffer();

  int group_;
  std::string name_;
  const int* effectiveVolume_;
  const int* boostFlag_;
  const float* boostFactor_;
  float scale_ = 1.0f;
  bool loop_ = true;
  bool wholeGroup_ = true;
  bool playing_ = false;
  DSSound* buffer_ = nullptr;  // one reference
};

// One volume row: its controls, its value and mute variables, and what a change means.
class volume_t {
 public:
  enum notify_t { kPageOpened = 0, kVolumeChanged = 1, kMuteChanged = 2, kResetToDefault = 3, kQuerySilenced = 4 };
  using notify_function = std::function<long(notify_t)>;
  // Control ids in the order trackbar, number field, mute toggle, percent label.
  volume_t(int trackbar, int field, int mute, int percent, int* value, int* muted, notify_function notify);
  virtual ~volume_t() = default;

  virtual void StartSample() {}
  virtual void StopSample() {}
  virtual void RefreshSampleVolume() {}

  void Open(platform::win::Dialog* page);
  bool Scroll(platform::win::DialogControl* trackbar, platform::win::UINT code);
  bool Command(int id, platform::win::UINT notification);
  void Reset();
  void SyncValue();
  void SyncMute();
  long Notify(notify_t what) { return notify_ ? notify_(what) : 0; }

 private:
  struct ControlRef {
    platform::win::DialogControl* window = nullptr;
    int id = 0;
  };
  platform::win::Dialog* page_ = nullptr;
  ControlRef controls_[4];  // trackbar, number field, mute toggle, percent label
  int* value_;
  int* muted_;
  notify_function notify_;
};

class se_volume_t : public volume_t {
 public:
  se_volume_t(int trackbar, int field, int mute, int percent, int* value, int* muted, notify_function notify,
              int group, std::string sample, const int* effectiveVolume, const int* boostFlag,
              const float* boostFactor);
  void StartSample() override { player_.Play(); }
  void StopSample() override { player_.Stop(); }
  void RefreshSampleVolume() override { player_.ApplyVolume(); }
  const VolumeSamplePlayer& player() const { return player_; }

 private:
  VolumeSamplePlayer player_;
};

// Forgets whether "backvoice.pak" was looked for (tests).
void ResetBackVoiceCheckForTest();
