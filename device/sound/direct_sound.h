#pragma once
// The sound engine: one process-wide object that owns the output device, the primary buffer
// and the list of every live sound, records the output driver for the log and the system
// information page, and runs the sounds' timers on the main thread's message loop.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/wave_format.h"
#include "platform/sync/recursive_lock.h"

class DSSound;

// What the engine learnt of the output driver (at most one record per initialisation).
struct SoundDriverInfo {
  std::string name;  // code page 932
  std::string file;
  uint32_t versionHigh = 0;
  uint32_t versionLow = 0;
};

class DirectSound {
 public:
  // (Re)starts the engine: an existing engine is terminated and deleted first. On failure the
  // engine stays absent and every sound request fails quietly.
  static HRESULT Initialize();

  ~DirectSound();
  DirectSound(const DirectSound&) = delete;
  DirectSound& operator=(const DirectSound&) = delete;

  // Destroys every sound and releases the primary buffer and the device.
  void Terminate();

  // A sound of `bytes` bytes in `format`, holding a copy of `data` (null: silence), with the
  // caller's one reference. Flags always gain DSBCAPS_CTRLVOLUME (and DSBCAPS_GLOBALFOCUS
  // when the buffer can have it).
  HRESULT CreateBuffer(DSSound** sound, uint32_t flags, const platform::sound::WaveFormat* format, const void* data,
                       uint32_t bytes);
  // The decoded file (at least `minimumBytes` bytes, zero-padded) as a new sound named after it.
  HRESULT CreateWaveBuffer(const char* fileName, DSSound** sound, uint32_t flags, uint32_t minimumBytes, float gain);

  int32_t masterCeiling() const { return masterCeiling_; }
  void setMasterCeiling(int32_t ceiling) { masterCeiling_ = ceiling; }
  // The live sounds in creation order; read and change them only under the engine lock.
  const std::list<DSSound*>& sounds() const { return sounds_; }
  // Whether `sound` is live; a live one moves to the front of the list (the music thread asks
  // this every 100 ms). Engine lock held.
  bool FindAndPromote(const DSSound* sound);
  // Whether `sound` is live, leaving the list as it is. Engine lock held.
  bool IsLive(const DSSound* sound) const;
  platform::sound::Device* device() const { return device_.get(); }

  // One timer tick of the sound that holds timer `id` (main thread).
  void OnTimer(uintptr_t id);

 private:
  friend class DSSound;
  DirectSound() = default;

  HRESULT CreateBuffer(DSSound** sound, uint32_t flags, const platform::sound::WaveFormat* format, const void* data,
                       uint32_t dataBytes, uint32_t bytes);
  // Takes the sound off the list; keeps it for a later sound when `reusable` and there is room,
  // deletes it otherwise.
  void Forget(DSSound* sound, bool reusable);
  // Keeps the buffer of a destroyed sound for a later sound its memory holds, when nobody else
  // holds it; drops it otherwise.
  void Retire(std::shared_ptr<platform::sound::Buffer> buffer);
  std::shared_ptr<platform::sound::Buffer> Renewed(const platform::sound::BufferDescription& description);

  std::unique_ptr<platform::sound::Device> device_;
  std::unique_ptr<platform::sound::PrimaryBuffer> primary_;
  std::list<DSSound*> sounds_;
  // List entries of destroyed sounds, and buffers of destroyed one-shot sounds, kept so that a
  // sound played again and again allocates nothing.
  std::list<DSSound*> spareEntries_;
  std::vector<std::shared_ptr<platform::sound::Buffer>> spareBuffers_;
  std::size_t spareBytes_ = 0;  // the spare buffers' memory
  // Sounds that ended with no holder left, ready to be handed out again (owned).
  std::vector<DSSound*> spareSounds_;
  int32_t nextSlot_ = 0;
  int32_t masterCeiling_ = 0;
};

// The engine, null before a successful DirectSound::Initialize and after DestroyDirectSound.
// Read it and the sound list under g_SoundLock when another thread may change them.
extern DirectSound* g_DirectSound;
// The engine lock: the sound list and every creation, destruction and timer search.
extern platform::sync::RecursiveLock g_SoundLock;
using SoundLockGuard = platform::sync::LockGuard;

// Terminates and deletes the engine and clears g_DirectSound (nothing without an engine).
void DestroyDirectSound();

// The driver list of the last initialisation.
const std::vector<SoundDriverInfo>& GetSoundDriverList();

// Plays a file once at a DirectSound volume and forgets it (interface sounds).
HRESULT PlaySoundFile(const char* fileName, int32_t volume, uint32_t flags, float gain);
// The same for samples decoded already (kept by the caller): a sound named `fileName` holding a
// copy of `bytes` bytes of `data`.
HRESULT PlaySoundSamples(const char* fileName, const platform::sound::WaveFormat& format, const void* data,
                         uint32_t bytes, int32_t volume, uint32_t flags);

// Gives the engine (or, without one, the stored ceiling) a new master ceiling, and every live
// sound whose ceiling differs that ceiling, applying the resulting volume.
void SetSoundMasterCeiling(int32_t ceiling);
// The engine's master ceiling, or the stored one while there is no engine.
int32_t GetSoundMasterCeiling();
