// Callback keys of a playing set: sound keys start their sound, the end key stops a set that
// plays once on its last frame, and everything else goes to the owner's event callback.
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "model/object/d3d_object.h"
#include "model/object/d3d_object_handler.h"
#include "model/object/model_log.h"
#include "platform/sound/sound_buffer.h"

namespace {

constexpr uint32_t kPlayOnce = 1;
// A callback data value that marks an event without a key record.
void* const kMarker = reinterpret_cast<void*>(uintptr_t{1});

void PlaySound(DSSound* sound) {
  SoundLockGuard guard(g_SoundLock);
  if (g_DirectSound && g_DirectSound->IsLive(sound) && sound->buffer()) sound->buffer()->Play(0, 0, 0);
}

}  // namespace

HRESULT D3DObjectHandler::HandleCallback(uint32_t track, void* callbackData) {
  return object_->HandleCallback(track, callbackData);
}

HRESULT D3DObject::HandleCallback(uint32_t track, void* callbackData) {
  if (track > 1 || trackArmed[track] == 0) return S_OK;
  ID3DXAnimationSet* rawSet = nullptr;
  controller->GetTrackAnimationSet(track, &rawSet);
  const ComPtr<ID3DXAnimationSet> set = ComPtr<ID3DXAnimationSet>::Adopt(rawSet);
  const char* setName = set ? set->GetName() : nullptr;
  if (!callbackData) {
    bool playsOnce;
    if (keyTables) {
      const auto table = setName ? keyTables->find(setName) : keyTables->end();
      playsOnce = table != keyTables->end() && table->second.mode() == kPlayOnce;
    } else {
      playsOnce = (flags >> kPlaybackModeShift) == kPlayOnce;
    }
    if (playsOnce) {
      controller->SetTrackEnable(currentTrack, true);
      controller->SetTrackPosition(currentTrack, currentPeriod);
      controller->SetTrackSpeed(currentTrack, 1.0f);
      controller->SetTrackWeight(currentTrack, 1.0f);
      const HRESULT stopped = controller->SetTrackEnable(currentTrack, false);
      trackArmed[currentTrack] = 0;
      if (FAILED(stopped)) LogModelFailure("D3DObject::ResetAnimation", stopped);
    }
  }
  if (track != currentTrack) trackArmed[track] = 0;
  if (callbackData && callbackData != kMarker) {
    const D3DObjectKeyRecord* record = D3DObjectKeyTable::RecordOf(callbackData);
    if (record->entry.kind == 0 && record->sound) {
      PlaySound(record->sound);
      return S_OK;
    }
  }
  if (eventCallback) eventCallback(this, setName, callbackData, eventUserData);
  return S_OK;
}
