#pragma once
// One sound of the sound engine: a secondary buffer holding a whole decoded sound (or, for the
// music, a ring that its thread refills), with its own reference count, name, volume ceilings,
// the tags its users set, and one timer that either watches the end of play or runs a fade.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/sound/sound_buffer.h"

class DirectSound;

class DSSound {
 public:
  DSSound(const DSSound&) = delete;
  DSSound& operator=(const DSSound&) = delete;

  // Stores v and gives the buffer min(v, ceiling, master ceiling); the same v again does nothing.
  HRESULT SetVolume(int32_t volume);
  // Seconds of the whole buffer (PCM only).
  HRESULT GetLength(double* seconds);
  // Seconds left: the whole length when stopped, +infinity when looping.
  HRESULT GetRemaining(double* seconds);
  // Always 0; the play cursor in bytes when it can be read.
  HRESULT GetPlayPosition(uint32_t* offset);
  uint32_t GetStatus();  // DSBSTATUS bits
  // A null text leaves no name and answers E_OUTOFMEMORY.
  HRESULT SetName(const char* text);

  // Plays once; the sound is destroyed at the first one-second tick that finds it stopped.
  HRESULT PlayAndDelete();
  // Plays once; the caller's reference passes to a watch that releases it at the first
  // one-second tick that finds the buffer stopped.
  HRESULT PlayAndRelease();
  // 100 steps towards `target` over `duration_ms`; replaces an end-of-play watch.
  void FadeTo(int32_t target, uint32_t duration_ms);

  void AddRef() { ++references_; }
  // Drops one reference; the last one destroys the sound.
  void Release();
  // Stops and frees the buffer, the name and the timer and deletes the sound, whatever its
  // reference count.
  void Destroy();

  platform::sound::Buffer* buffer() const { return buffer_.get(); }
  // The buffer kept alive for a user on another thread (the music thread), which may go on
  // using it for a moment after the sound has been destroyed.
  std::shared_ptr<platform::sound::Buffer> sharedBuffer() const { return buffer_; }

  const char* name() const { return named_ ? name_.c_str() : nullptr; }
  int32_t volume() const { return volume_; }
  int32_t ceiling() const { return ceiling_; }
  int32_t slot() const { return slot_; }
  uint32_t flags() const { return flags_; }
  int references() const { return references_; }

  // Set and read only by the sound's users (the sound page groups its sample buffers and
  // scales them by a channel percentage).
  int32_t group = 0;
  int32_t channelVolume = 0;

 private:
  friend class DirectSound;
  friend void SetSoundMasterCeiling(int32_t ceiling);
  enum class TimerUse { None, DeleteWhenStopped, ReleaseWhenStopped, Fade };

  explicit DSSound(DirectSound* owner) : owner_(owner) {}
  ~DSSound();

  // Destroy's work; a sound that ends with no holder left (its last reference dropped, or its
  // end-of-play watch finding it stopped) may serve the engine's next sound.
  void End(bool reusable);
  // Back to the state of a sound just made, for the engine to hand out again.
  void Renew();

  // Gives the buffer min(volume, ceiling, master ceiling).
  void ApplyVolume();
  void StartTimer(TimerUse use, uint32_t period_ms);
  void StopTimer();
  // One tick of this sound's timer (engine lock held).
  void OnTimer();

  int references_ = 1;
  std::string name_;
  bool named_ = false;
  int32_t volume_ = 0;
  int32_t ceiling_ = 0;
  int32_t slot_ = 0;
  uint32_t flags_ = 0;
  DirectSound* owner_;
  std::shared_ptr<platform::sound::Buffer> buffer_;
  int32_t fadeStepsLeft_ = 0;
  int32_t fadeStep_ = 0;
  int32_t fadeTarget_ = 0;
  uintptr_t timerId_ = 0;  // 0: none
  TimerUse timerUse_ = TimerUse::None;
};
