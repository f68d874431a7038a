/*
 * Shows five volume rows and a voice boost, and keeps the effective volumes in step with them. The
 * row objects live in one static array that outlives any single page, so each new page reopens
 * them to fetch fresh control handles. A user action goes from the page procedure to the row that
 * owns the control, which updates its variable, notifies its callback to recompute the effective
 * volume and then synchronises its controls. The master row's callback passes changes on to the
 * other rows. Rows with a sample player also refresh the volume of playing sounds, and destroying
 * the page stops samples and stores the settings.
 */
#include "app/settings_dialog/sound_settings_page.h"

#include <array>
#include <memory>
#include <utility>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/settings_dialog.h"
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/music_player.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/window.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

#include "app/settings_dialog/window_names.h"

float VoiceBoostFactor = 2.0f;

namespace {

constexpr int kVoiceBoost = 1247;
constexpr int kSoundResetButton = 1248;
constexpr int kSoundEffectResourceKind = 8;
constexpr int kSoundVoiceResourceKind = 10;
constexpr const char* kVoiceSample = "Mk00039";

constexpr int kDefaultMasterVolume = 100;
constexpr int kDefaultMusicVolume = 35;
constexpr int kDefaultSoundVolume = 95;
constexpr int kDefaultVoiceVolume = 100;
constexpr int kDefaultBackVolume = 100;
constexpr int kDefaultVoicePower = 0;

constexpr HintEntry kSoundHints[] = {
    {1232, "全体の音量を調整します。"},
    {1233, "全体の音量を調整します。"},
    {1236, "音楽の音量を調整します。"},
    {1237, "音楽の音量を調整します。"},
    {1240, "効果音の音量を調整します。"},
    {1241, "効果音の音量を調整します。"},
    {1244, "音声の音量を調整します。"},
    {1245, "音声の音量を調整します。"},
    {1252, "バックボイスの音量を調整します。"},
    {1254, "バックボイスの音量を調整します。"},
    {1231, "音を鳴らさないようにします。"},
    {1235, "音楽を鳴らさないようにします。"},
    {1239, "効果音を鳴らさないようにします。"},
    {1243, "音声を鳴らさないようにします。"},
    {1250, "バックボイスを鳴らさないようにします。"},
    {1247, "音声の音量を増幅します。"},
    {1248, ""},
    {2, "ウィンドウを閉じてゲームに戻ります。"},
};

// These are the indexes into Rows(). The master row must stay first and the count last, because
// the loops that reach the other rows run from kMusic up to kSoundRowCount.
enum Row { kMaster, kMusic, kSound, kVoice, kBack, kSoundRowCount };

std::array<std::unique_ptr<volume_t>, kSoundRowCount>& Rows();

// The master row speaks for the other rows; each other row recomputes its effective volume.
long MasterNotify(volume_t::notify_t what) {
  // Rows() is still being initialised while the row constructors run, so those constructors must
  // not send notifications: one to the master row would enter Rows() again from within its own
  // initialisation.
  auto& rows = Rows();
  switch (what) {
    case volume_t::kVolumeChanged:
      for (int row = kMusic; row < kSoundRowCount; ++row) rows[row]->Notify(volume_t::kVolumeChanged);
      return 0;
    case volume_t::kMuteChanged:
      // Each row asks its own callback whether it is silenced, so muting the master greys out the
      // other rows without touching their own mute flags.
      for (int row = kMusic; row < kSoundRowCount; ++row) rows[row]->SyncMute();
      return 0;
    case volume_t::kResetToDefault:
      MasterVolume = kDefaultMasterVolume;
      MasterMute = 0;
      return 0;
    case volume_t::kQuerySilenced:
      return MasterMute != 0;
    default:
      return 0;
  }
}

// Shared callback of the four rows below the master. A reset just writes the variables here;
// volume_t::Reset then sends kVolumeChanged, which does the recomputing. A row counts as silenced
// through either flag: with MasterMute 1 and its own flag 0 the answer is 1. The mute notification
// needs no work here because the row calls SyncMute itself.
long ChannelNotify(volume_t::notify_t what, int* value, int* muted, int defaultValue, void (*recompute)()) {
  switch (what) {
    case volume_t::kVolumeChanged:
      recompute();
      return 0;
    case volume_t::kResetToDefault:
      *value = defaultValue;
      *muted = 0;
      return 0;
    case volume_t::kQuerySilenced:
      return MasterMute != 0 || *muted != 0;
    default:
      return 0;
  }
}

// Music is the one channel whose recompute also pushes the result to its player. The other three
// just store the effective volume for whoever reads it.
void RecomputeMusic() {
  EffectiveMusicVolume = ComputeMusicVolume(100);
  MusicPlayer& player = GetMusicPlayer();
  if (player.exists()) player.SetVolume(EffectiveMusicVolume);
}
void RecomputeSound() { EffectiveSoundVolume = ComputeSoundVolume(100); }
void RecomputeVoice() { EffectiveVoiceVolume = ComputeVoiceVolume(100); }
void RecomputeBack() { EffectiveBackVolume = ComputeBackVolume(100); }

std::array<std::unique_ptr<volume_t>, kSoundRowCount>& Rows() {
  // Built once, at the first call. The rows keep pointers to the global settings variables, so a
  // change made through a row is seen at once by the code reading those variables.
  static std::array<std::unique_ptr<volume_t>, kSoundRowCount> rows = [] {
    std::array<std::unique_ptr<volume_t>, kSoundRowCount> made;
    made[kMaster] = std::make_unique<volume_t>(1232, 1233, 1231, 1234, &MasterVolume, &MasterMute, &MasterNotify);
    made[kMusic] = std::make_unique<volume_t>(1236, 1237, 1235, 1238, &MusicVolume, &MusicMute,
                                              [](volume_t::notify_t what) {
                                                return ChannelNotify(what, &MusicVolume, &MusicMute,
                                                                     kDefaultMusicVolume, &RecomputeMusic);
                                              });
    made[kSound] = std::make_unique<se_volume_t>(
        1240, 1241, 1239, 1242, &SoundVolume, &SoundMute,
        [](volume_t::notify_t what) {
          return ChannelNotify(what, &SoundVolume, &SoundMute, kDefaultSoundVolume, &RecomputeSound);
        },
        1, "se076", &EffectiveSoundVolume, nullptr, nullptr);
    made[kVoice] = std::make_unique<se_volume_t>(
        1244, 1245, 1243, 1246, &VoiceVolume, &VoiceMute,
        [](volume_t::notify_t what) {
          return ChannelNotify(what, &VoiceVolume, &VoiceMute, kDefaultVoiceVolume, &RecomputeVoice);
        },
        2, kVoiceSample, &EffectiveVoiceVolume, &VoicePower, &VoiceBoostFactor);
    made[kBack] = std::make_unique<se_volume_t>(
        1252, 1254, 1250, 1256, &BackVolume, &BackMute,
        [](volume_t::notify_t what) {
          return ChannelNotify(what, &BackVolume, &BackMute, kDefaultBackVolume, &RecomputeBack);
        },
        2, "", &EffectiveBackVolume, nullptr, nullptr);
    return made;
  }();
  return rows;
}

// Looked for once per run: without it the background-voice row is hidden.
int back_voice_present = -1;

bool BackVoiceArchivePresent() {
  // The state is -1 before the search, then 0 or 1. A match inside an archive sets in_archive and
  // counts as absent, so the file must exist on its own for the row to appear.
  if (back_voice_present < 0) {
    FileFindData info{};
    int in_archive = 0;
    back_voice_present = FindFileInfoW(L"backvoice.pak", &info, &in_archive) && in_archive == 0 ? 1 : 0;
  }
  return back_voice_present == 1;
}

void MoveDown(Dialog* page, int id, int pixels) {
  DialogControl* control = GetDlgItem(page, id);
  RECT rect{};
  if (!control || !GetControlRect(control, &rect)) return;
  // SWP_NOSIZE makes the two zero sizes ignored, so the control keeps its width and height.
  SetWindowPos(control, rect.left, rect.top + pixels, 0, 0, SWP_NOSIZE);
}

// Hides the background-voice controls and spreads the remaining rows over the freed space. Music
// moves by 16 pixels, sound effects by 32 and voice by 48, so the gaps between them each grow by
// 16. The shifts are relative to the current position, so this must run once per created page.
void HideBackVoiceRow(Dialog* page) {
  for (int id : {1382, 1250, 1252, 1254, 1256}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
  MoveDown(page, 1386, 8);
  for (int id : {1385, 1235, 1236, 1237, 1238}) MoveDown(page, id, 16);
  for (int id : {1384, 1239, 1240, 1241, 1242}) MoveDown(page, id, 32);
  for (int id : {1383, 1243, 1244, 1245, 1246}) MoveDown(page, id, 48);
}

// Plays the sample through PlaySoundFile instead of the voice row's player, so ticking or clearing
// the box lets the user hear the voice with or without the gain. Subtracting 10000 turns the
// effective volume into DirectSound's scale, where 0 is full volume and -10000 is silence.
void PlayVoiceBoostSample() {
  if (!g_DirectSound) return;
  const float gain = VoicePower ? VoiceBoostFactor : 1.0f;
  PlaySoundFile(GetResourcePathA(kSoundVoiceResourceKind, kVoiceSample), EffectiveVoiceVolume - 10000,
                platform::sound::DSBCAPS_CTRLVOLUME, gain);
}

void OnSoundInitDialog(Dialog* page) {
  ReparentToGrandparent(page);
  EnableWindow(GetDlgItem(page, 1244), g_DirectSound != nullptr);
  EnableWindow(GetDlgItem(page, 1252), g_DirectSound != nullptr);
  for (auto& row : Rows()) row->Open(page);
  CheckDlgButton(page, kVoiceBoost, VoicePower ? BST_CHECKED : BST_UNCHECKED);
  if (!BackVoiceArchivePresent()) HideBackVoiceRow(page);
  AttachHints(page, kSoundHints);
}

void OnSoundReset(Dialog* page) {
  if (!ConfirmPageReset()) return;
  // The master row is reset first, which recomputes the others from their old values; each of them
  // recomputes again after its own defaults are in place, so the final volumes rest on defaults
  // throughout.
  for (auto& row : Rows()) row->Reset();
  VoiceBoostFactor = 2.0f;
  VoicePower = kDefaultVoicePower;
  if (IsWindowEnabled(GetDlgItem(page, kVoiceBoost))) {
    CheckDlgButton(page, kVoiceBoost, VoicePower ? BST_CHECKED : BST_UNCHECKED);
  }
  // The stored values are deleted right away. When the page is destroyed, OnSoundDestroy still
  // passes the variables on for storing, so they must hold their defaults by now.
  for (const char* name : {"MasterVolume", "SoundVolume", "MusicVolume", "VoiceVolume", "BackVolume", "MasterMute",
                           "SoundMute", "MusicMute", "VoiceMute", "BackMute", "VoicePower"}) {
    DeleteSetting(SettingsRoot::User, kMainSettingsKey, name);
  }
}

void OnSoundDestroy() {
  auto& rows = Rows();
  // The rows survive the page, so a sample still looping when the page closes in mid-drag has to
  // be stopped here.
  for (int row = kBack; row >= kMaster; --row) rows[row]->StopSample();
  const struct {
    int value;
    int defaultValue;
    const char* name;
  } stored[] = {
      {MasterVolume, kDefaultMasterVolume, "MasterVolume"},
      {SoundVolume, kDefaultSoundVolume, "SoundVolume"},
      {MusicVolume, kDefaultMusicVolume, "MusicVolume"},
      {VoiceVolume, kDefaultVoiceVolume, "VoiceVolume"},
      {BackVolume, kDefaultBackVolume, "BackVolume"},
      {MasterMute, 0, "MasterMute"},
      {SoundMute, 0, "SoundMute"},
      {MusicMute, 0, "MusicMute"},
      {VoiceMute, 0, "VoiceMute"},
      {BackMute, 0, "BackMute"},
      {VoicePower, kDefaultVoicePower, "VoicePower"},
  };
  for (const auto& entry : stored) {
    WriteSettingUnlessDefault(entry.value, entry.defaultValue, kMainSettingsKey, entry.name);
  }
}

}  // namespace

// ---- sample player ------------------------------------------------------------------------------

VolumeSamplePlayer::VolumeSamplePlayer(int group, std::string name, const int* effectiveVolume,
                                       const int* boostFlag, const float* boostFactor)
    : group_(group),
      name_(std::move(name)),
      effectiveVolume_(effectiveVolume),
      boostFlag_(boostFlag),
      boostFactor_(boostFactor) {}

VolumeSamplePlayer::~VolumeSamplePlayer() { ReleaseBuffer(); }

// Drops the player's one reference under the sound lock and clears the pointer in either case, so
// the next Play creates a new buffer.
void VolumeSamplePlayer::ReleaseBuffer() {
  if (!buffer_) return;
  SoundLockGuard lock(g_SoundLock);
  // The engine may have been restarted since; a sound it no longer knows is gone already.
  if (g_DirectSound && g_DirectSound->IsLive(buffer_)) buffer_->Release();
  buffer_ = nullptr;
}

void VolumeSamplePlayer::Play() {
  const float scale = (boostFlag_ && boostFactor_ && *boostFlag_) ? *boostFactor_ : 1.0f;
  // The gain is given to the buffer when it is created, so a changed gain needs a new buffer. If
  // the boost is switched on, the scale goes from 1.0 to 2.0 with the default factor, and the old
  // sample is released before the boosted one is made.
  if (scale != scale_) {
    scale_ = scale;
    ReleaseBuffer();
  }
  if (!loop_ && buffer_) {
    platform::sound::Buffer* sound = buffer_->buffer();
    uint32_t status = 0;
    if (sound && sound->GetStatus(&status) == 0 && (status & platform::sound::DSBSTATUS_PLAYING)) sound->Stop();
    if (sound) {
      sound->SetCurrentPosition(0);
      sound->Play(0, 0, 0);
    }
    buffer_->channelVolume = 100;
    playing_ = true;
  } else if (!buffer_) {
    if (!name_.empty() && g_DirectSound) {
      const int kind = group_ == 2 ? kSoundVoiceResourceKind : kSoundEffectResourceKind;
      const char* path = GetResourcePathA(kind, name_.c_str());
      DSSound* sound = nullptr;
      // On failure buffer_ stays null, so the next Play tries again.
      if (path && g_DirectSound->CreateWaveBuffer(path, &sound, platform::sound::DSBCAPS_CTRLVOLUME, 0, scale_) >= 0 &&
          sound) {
        if (sound->buffer()) sound->buffer()->Play(0, 0, loop_ ? platform::sound::DSBPLAY_LOOPING : 0);
        // The group has to be set before ApplyVolume below, which finds sounds by their group
        // number and would otherwise pass over the new sample.
        sound->group = group_;
        sound->channelVolume = 100;
        buffer_ = sound;
        playing_ = true;
      }
    }
  }
  ApplyVolume();
}

// The sample is released before the volume is applied, so the last ApplyVolume concerns the other
// sounds of the group that are still playing.
void VolumeSamplePlayer::Stop() {
  ReleaseBuffer();
  playing_ = false;
  ApplyVolume();
}

void VolumeSamplePlayer::ApplyVolume() {
  if (!g_DirectSound || !effectiveVolume_) return;
  auto apply = [this](DSSound* sound) {
    // An effective volume of 10000 becomes 0, which is full volume, and 0 becomes -10000, which is
    // silence. A sound with channelVolume 50 is then scaled by 0.5, while one at 100 takes the
    // group's volume unchanged.
    int volume = *effectiveVolume_ - 10000;
    if (sound->channelVolume < 100) volume = ScaleDSVolume(volume, sound->channelVolume / 100.0);
    sound->SetVolume(volume);
  };
  SoundLockGuard lock(g_SoundLock);
  if (!wholeGroup_) {
    if (buffer_ && g_DirectSound->IsLive(buffer_)) apply(buffer_);
    return;
  }
  for (DSSound* sound : g_DirectSound->sounds()) {
    // Sounds of other groups, sounds without a buffer and sounds that are not playing keep the
    // volume they have.
    if (sound->group != group_ || !sound->buffer()) continue;
    uint32_t status = 0;
    if (sound->buffer()->GetStatus(&status) != 0 || !(status & platform::sound::DSBSTATUS_PLAYING)) continue;
    apply(sound);
  }
}

// ---- volume rows ---------------------------------------------------------------------------------

volume_t::volume_t(int trackbar, int field, int mute, int percent, int* value, int* muted, notify_function notify)
    : value_(value), muted_(muted), notify_(std::move(notify)) {
  controls_[0].id = trackbar;
  controls_[1].id = field;
  controls_[2].id = mute;
  controls_[3].id = percent;
}

// Must run for every new page, because the row still holds the control handles of the previous
// one. The trackbar range matches the 0 to 100 that the settings use, so positions need no
// conversion.
void volume_t::Open(Dialog* page) {
  page_ = page;
  for (ControlRef& control : controls_) control.window = GetDlgItem(page, control.id);
  SendMessage(controls_[0].window, TBM_SETRANGE, 1, MAKELPARAM(0, 100));
  SendMessage(controls_[0].window, TBM_SETTICFREQ, 0, 0);
  SendMessage(controls_[1].window, EM_LIMITTEXT, 5, 0);
  SyncValue();
  SyncMute();
  Notify(kPageOpened);
}

void volume_t::SyncValue() {
  if (!page_) return;
  if (SendMessage(controls_[0].window, TBM_GETPOS, 0, 0) != *value_) {
    SendMessage(controls_[0].window, TBM_SETPOS, 1, *value_);
  }
  bool number = false;
  const int shown = GetDlgItemInt(page_, controls_[1].id, &number, false);
  // Writing the field raises EN_CHANGE, which leads back here through Command. Writing it just
  // when the number differs ends that loop: the second pass finds equal numbers. It also leaves a
  // text such as "07" alone while the value is 7.
  if (!number || shown != *value_) SetDlgItemInt(page_, controls_[1].id, *value_, false);
  RefreshSampleVolume();
}

void volume_t::SyncMute() {
  if (!page_) return;
  const UINT wanted = *muted_ ? BST_CHECKED : BST_UNCHECKED;
  if (IsDlgButtonChecked(page_, controls_[2].id) != wanted) CheckDlgButton(page_, controls_[2].id, wanted);
  // The mute toggle itself stays enabled, so the user can always undo the mute. The other three
  // controls follow the combined state of the row and the master.
  const bool silenced = Notify(kQuerySilenced) != 0;
  EnableWindow(controls_[0].window, !silenced);
  EnableWindow(controls_[1].window, !silenced);
  EnableWindow(controls_[3].window, !silenced);
  RefreshSampleVolume();
}

bool volume_t::Scroll(DialogControl* trackbar, UINT code) {
  // Null is refused first because a row whose trackbar was not found, or which was not opened yet,
  // holds a null handle too and would match it.
  if (!trackbar || trackbar != controls_[0].window) return false;
  int v = static_cast<int>(SendMessage(trackbar, TBM_GETPOS, 0, 0));
  if (v < 1) v = 0;
  if (v >= 100) v = 100;
  if (v != *value_) {
    *value_ = v;
    Notify(kVolumeChanged);
    SyncValue();
  }
  // Thumb tracking repeats during a drag. The first message starts the looping sample and later
  // ones, finding the buffer in place, just refresh its volume. Releasing the thumb stops it.
  // Changes by keyboard or by a click beside the thumb set the value without a sample.
  if (code == TB_THUMBTRACK) {
    StartSample();
  } else if (code == TB_THUMBPOSITION) {
    StopSample();
  }
  return true;
}

bool volume_t::Command(int id, UINT notification) {
  if (id == controls_[1].id && notification == EN_CHANGE) {
    bool number = false;
    int v = GetDlgItemInt(page_, id, &number, false);
    // Typing 150 stores 100, and SyncValue then rewrites the field to 100. An empty or unreadable
    // field keeps the old value, which SyncValue puts back into the field.
    if (number) {
      if (v >= 100) v = 100;
      if (v < 0) v = 0;
      if (v != *value_) {
        *value_ = v;
        Notify(kVolumeChanged);
      }
    }
    SyncValue();
    return true;
  }
  if (id == controls_[2].id && notification == BN_CLICKED) {
    const int state = IsDlgButtonChecked(page_, id) == BST_CHECKED ? 1 : 0;
    if (state != *muted_) {
      *muted_ = state;
      // The volume is recomputed before the mute change is spread, because SyncMute hands the
      // effective volume to playing sounds and would otherwise pass on the old one.
      Notify(kVolumeChanged);
      Notify(kMuteChanged);
    }
    SyncMute();
    return true;
  }
  return false;
}

// The order matters: the callback first writes the defaults, then recomputes from them, then the
// master spreads its mute state, and finally the controls are redrawn from the variables.
void volume_t::Reset() {
  StopSample();
  Notify(kResetToDefault);
  Notify(kVolumeChanged);
  Notify(kMuteChanged);
  SyncValue();
  SyncMute();
}

se_volume_t::se_volume_t(int trackbar, int field, int mute, int percent, int* value, int* muted,
                         notify_function notify, int group, std::string sample, const int* effectiveVolume,
                         const int* boostFlag, const float* boostFactor)
    : volume_t(trackbar, field, mute, percent, value, muted, std::move(notify)),
      player_(group, std::move(sample), effectiveVolume, boostFlag, boostFactor) {}

void InstallSoundSettingsPage() { SetSettingsDialogPage(kSoundSettingsTab, &kSoundPageLayout, &SoundPageProc); }

void ResetBackVoiceCheckForTest() { back_voice_present = -1; }

// ---- page procedure ---------------------------------------------------------------------------------

INT_PTR SoundPageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnSoundInitDialog(page);
      return 1;
    case WM_HSCROLL: {
      // For trackbars lparam carries the control and the low word of wparam the scroll code. The
      // position is not taken from the message; the row asks the control for it.
      auto* trackbar = reinterpret_cast<DialogControl*>(lparam);
      for (auto& row : Rows()) {
        if (row->Scroll(trackbar, LOWORD(wparam))) return 1;
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const UINT notification = HIWORD(wparam);
      // The rows see the command first; the boost and reset buttons are handled once no row claims
      // the id.
      for (auto& row : Rows()) {
        if (row->Command(id, notification)) return 1;
      }
      if (id == kVoiceBoost && notification == BN_CLICKED) {
        VoicePower = IsDlgButtonChecked(page, kVoiceBoost) == BST_CHECKED ? 1 : 0;
        PlayVoiceBoostSample();
        return 1;
      }
      if (id == kSoundResetButton && notification == BN_CLICKED) {
        OnSoundReset(page);
        return 1;
      }
      return 0;
    }
    case WM_DESTROY:
      OnSoundDestroy();
      return 0;
    default:
      return 0;
  }
}
