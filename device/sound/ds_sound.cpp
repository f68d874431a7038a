/*
 * Plays, fades, times and ends one sound over its buffer. A sound has a single timer, whose use
 * decides what a tick does: delete the sound, release a reference or move a fade on. Ticks arrive
 * on the message loop's thread and go through the engine, which finds the sound by timer id under
 * the engine lock. Release and Destroy both finish in End, which hands the buffer and then the
 * sound itself back to the engine, so the object may be gone when they return.
 */
#include "device/sound/ds_sound.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "device/sound/direct_sound.h"
#include "platform/win/timers.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace ps = platform::sound;

namespace {

// Every sound timer lands here, on the thread that runs the message loop.
void SoundTimerProc(HWND, platform::win::UINT, uintptr_t id, uint32_t) {
  SoundLockGuard guard(g_SoundLock);
  // A tick can still arrive after the engine has been destroyed, so the pointer is tested under
  // the lock.
  if (g_DirectSound) g_DirectSound->OnTimer(id);
}

}  // namespace

DSSound::~DSSound() = default;

void DSSound::ApplyVolume() {
  // The quietest of the three limits wins: volume -500, ceiling 0 and master ceiling -1000 give
  // -1000.
  if (buffer_) buffer_->SetVolume(std::min({volume_, ceiling_, owner_->masterCeiling()}));
}

HRESULT DSSound::SetVolume(int32_t volume) {
  if (volume == volume_) return S_OK;
  // Stored even without a buffer, and before any limit is applied, so that raising a ceiling later
  // brings the wanted volume back.
  volume_ = volume;
  if (!buffer_) return E_FAIL;
  return buffer_->SetVolume(std::min({volume_, ceiling_, owner_->masterCeiling()}));
}

HRESULT DSSound::GetLength(double* seconds) {
  *seconds = 0.0;
  if (!buffer_) return ps::DSERR_INVALIDCALL;
  ps::WaveFormat format;
  const HRESULT hr = buffer_->GetFormat(&format);
  if (FAILED(hr)) return hr;
  // The length is bytes over bytes per second: 176400 bytes of 16-bit stereo at 44100 Hz last 1.0
  // second. A zero rate would divide by zero.
  if (format.format_tag != ps::WAVE_FORMAT_PCM || format.avg_bytes_per_sec == 0) return ps::DSERR_BADFORMAT;
  *seconds = static_cast<double>(buffer_->bytes()) / format.avg_bytes_per_sec;
  return S_OK;
}

HRESULT DSSound::GetRemaining(double* seconds) {
  const uint32_t status = GetStatus();
  // A stopped sound counts as having its whole length left. Status is 0 without a buffer, so past
  // this line buffer_ is set.
  if (!(status & ps::DSBSTATUS_PLAYING)) return GetLength(seconds);
  if (status & ps::DSBSTATUS_LOOPING) {
    *seconds = std::numeric_limits<double>::infinity();
    return S_OK;
  }
  double length = 0.0;
  ps::WaveFormat format;
  if (FAILED(buffer_->GetFormat(&format)) || format.avg_bytes_per_sec == 0) return GetLength(seconds);
  uint32_t cursor = 0;
  const HRESULT hr = buffer_->GetCurrentPosition(&cursor, nullptr);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DSSound::GetCurrentPosition", GetErrorText(hr));
    cursor = 0;
  }
  // The subtraction is done in double, so a cursor past the end gives a negative number, cut to 0
  // below, and not a huge unsigned one.
  length = (static_cast<double>(buffer_->bytes()) - cursor) / format.avg_bytes_per_sec;
  *seconds = std::max(length, 0.0);
  return S_OK;
}

HRESULT DSSound::GetPlayPosition(uint32_t* offset) {
  // Without a buffer or a readable cursor *offset keeps the caller's value and the result is still
  // S_OK, so it should be set before the call.
  if (!buffer_) return S_OK;
  uint32_t cursor = 0;
  const HRESULT hr = buffer_->GetCurrentPosition(&cursor, nullptr);
  if (SUCCEEDED(hr)) {
    *offset = cursor;
  } else {
    LogPrintf("%s: %s", "DSSound::GetCurrentPosition", GetErrorText(hr));
  }
  return S_OK;
}

uint32_t DSSound::GetStatus() {
  uint32_t status = 0;
  if (!buffer_ || FAILED(buffer_->GetStatus(&status))) return 0;
  return status;
}

HRESULT DSSound::SetName(const char* text) {
  named_ = text != nullptr;
  if (!text) {
    name_.clear();
    return E_OUTOFMEMORY;
  }
  // Room for a long path at once: a kept sound then takes the names of the sounds after it, the
  // effects' paths of every length, without asking the heap again.
  constexpr std::size_t kNameRoom = 128;
  const std::size_t length = std::strlen(text);
  if (name_.capacity() < length) name_.reserve(std::max(length, kNameRoom));
  name_.assign(text, length);
  return S_OK;
}

HRESULT DSSound::PlayAndDelete() {
  const HRESULT hr = buffer_ ? buffer_->Play(0, 0, 0) : E_FAIL;
  if (FAILED(hr)) {
    // This deletes the object; the lines after it may use only the local hr.
    Destroy();
    LogPrintf("%s: %s", "DSSound::PlayAndDelete", GetErrorText(hr));
    return hr;
  }
  // The status is looked at once a second, so a finished sound can stay live for about a second
  // more.
  StartTimer(TimerUse::DeleteWhenStopped, 1000);
  return hr;
}

HRESULT DSSound::PlayAndRelease() {
  const HRESULT hr = buffer_ ? buffer_->Play(0, 0, 0) : E_FAIL;
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DSSound::PlayAndRelease", GetErrorText(hr));
    Release();
    return hr;
  }
  StartTimer(TimerUse::ReleaseWhenStopped, 1000);
  return hr;
}

void DSSound::FadeTo(int32_t target, uint32_t duration_ms) {
  SoundLockGuard guard(g_SoundLock);
  // A hundred steps, unless their period would be shorter than a timer can tick: then fewer
  // steps of the shortest period, so that a short fade still ends in its time (or one period).
  int32_t steps = 100;
  uint32_t period = duration_ms / 100;
  // With the 10 ms minimum, a 500 ms fade would need 5 ms steps and becomes 50 steps of 10 ms; a
  // 4000 ms fade keeps 100 steps of 40 ms.
  if (period < platform::win::USER_TIMER_MINIMUM) {
    period = platform::win::USER_TIMER_MINIMUM;
    steps = static_cast<int32_t>(std::max<uint32_t>(1, duration_ms / period));
  }
  fadeStepsLeft_ = steps;
  fadeTarget_ = target;
  // Integer division drops the remainder, which the last tick makes up: 0 to -250 in 100 steps
  // moves by -2 to -198, then jumps to -250.
  fadeStep_ = (target - volume_) / steps;
  StartTimer(TimerUse::Fade, period);
}

void DSSound::Release() {
  SoundLockGuard guard(g_SoundLock);
  if (--references_ == 0) End(true);
}

void DSSound::Destroy() { End(false); }

void DSSound::End(bool reusable) {
  SoundLockGuard guard(g_SoundLock);
  if (buffer_) {
    buffer_->Stop();
    // Moving the pointer leaves Retire as its only holder, unless someone else shares the buffer,
    // and only then can it be kept.
    owner_->Retire(std::move(buffer_));
    buffer_.reset();
  }
  name_.clear();
  named_ = false;
  StopTimer();
  // Has to come last: Forget may delete this object. The timer is stopped by then, so no tick can
  // find a sound that has ended.
  owner_->Forget(this, reusable);
}

// Clears timerId_ without killing the timer, so the timer must have been stopped first, as End
// does.
void DSSound::Renew() {
  references_ = 1;
  name_.clear();  // keeps its memory for the next name
  named_ = false;
  volume_ = 0;
  ceiling_ = 0;
  slot_ = 0;
  flags_ = 0;
  buffer_.reset();
  fadeStepsLeft_ = 0;
  fadeStep_ = 0;
  fadeTarget_ = 0;
  timerId_ = 0;
  timerUse_ = TimerUse::None;
  group = 0;
  channelVolume = 0;
}

void DSSound::StartTimer(TimerUse use, uint32_t period_ms) {
  SoundLockGuard guard(g_SoundLock);
  timerUse_ = use;
  // Passing the current id replaces a running timer, so starting a fade ends an earlier wait for
  // the sound to stop.
  timerId_ = platform::win::SetTimer(nullptr, timerId_, period_ms, &SoundTimerProc);
}

void DSSound::StopTimer() {
  if (timerId_ != 0) platform::win::KillTimer(nullptr, timerId_);
  timerId_ = 0;
  timerUse_ = TimerUse::None;
}

void DSSound::OnTimer() {
  switch (timerUse_) {
    case TimerUse::DeleteWhenStopped:
      // With more than one reference somebody else still holds the sound, so it is not kept for
      // reuse. Either way it must not be touched after End.
      if (!(GetStatus() & ps::DSBSTATUS_PLAYING)) End(references_ <= 1);
      break;
    case TimerUse::ReleaseWhenStopped:
      if (!(GetStatus() & ps::DSBSTATUS_PLAYING)) {
        // Stopped before the release, which may end the sound; if other references remain, it
        // lives on without a timer.
        StopTimer();
        Release();
      }
      break;
    case TimerUse::Fade:
      if (--fadeStepsLeft_ <= 0) {
        if (volume_ != fadeTarget_) {
          volume_ = fadeTarget_;
          ApplyVolume();
        }
        StopTimer();
      } else if (fadeStep_ != 0) {
        // A step of 0 means the distance is smaller than the step count; such a fade waits and
        // makes its whole change on the last tick.
        volume_ += fadeStep_;
        ApplyVolume();
      }
      break;
    case TimerUse::None:
      StopTimer();
      break;
  }
}
