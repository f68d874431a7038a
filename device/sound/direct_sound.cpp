/*
 * Makes, recycles and destroys the sounds of one output device. A request takes a fitting spare
 * buffer or a new one, copies the samples in, wraps it in a sound object and appends that to the
 * live list. When a sound ends, its buffer comes back through Retire, and its object and list
 * entry through Forget, ready for the next request. These calls nest, so the engine lock has to be
 * recursive; Retire, Renewed and Forget take no lock themselves and rely on their caller holding
 * it.
 */
#include "device/sound/direct_sound.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "device/sound/ds_sound.h"
#include "device/sound/sound_decoder.h"
#include "platform/codepage/codepage.h"
#include "platform/sound/output_devices.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"
#include "vlib/text/text_helpers.h"

namespace ps = platform::sound;

DirectSound* g_DirectSound = nullptr;
constinit platform::sync::RecursiveLock g_SoundLock;

namespace {

std::unique_ptr<DirectSound>& EngineOwner() {
  static std::unique_ptr<DirectSound> engine;
  return engine;
}

std::vector<SoundDriverInfo>& DriverList() {
  static std::vector<SoundDriverInfo> drivers;
  return drivers;
}

int32_t storedMasterCeiling = 0;

// Enough for the sounds of the busiest fights, up to about 105 effect sounds of a few tens of KB
// each at once when 200 of the sample's spell effects play: with fewer kept, every burst past the
// kept number made and deleted its sounds again. Each spare buffer holds its samples' memory, so
// long sounds (voices) are kept only while the spares stay within kSpareBytes.
constexpr std::size_t kSpareBuffers = 128;
// 4 MiB for all spare buffers together, and so also the largest single buffer that can be kept.
constexpr std::size_t kSpareBytes = std::size_t{4} << 20;
constexpr std::size_t kSpareEntries = 128;
constexpr std::size_t kSpareSounds = 128;

std::string ToAnsi(const std::string& utf8) { return WideToAnsi(platform::codepage::utf8_to_wide(utf8)); }

// The first named output device that opens: its record goes into the driver list and the log.
std::optional<std::string> ChooseOutputDevice() {
  for (const ps::OutputDeviceInfo& device : ps::EnumerateOutputDevices()) {
    // An entry without an id is passed over, as is a device that fails the probe, so the log names
    // only a device that could be opened.
    if (!device.id || !ps::ProbeOutputDevice(*device.id)) continue;
    SoundDriverInfo record;
    record.name = ToAnsi(device.description);
    record.file = ToAnsi(device.module);
    record.versionHigh = device.version_high;
    record.versionLow = device.version_low;
    LogPrintf("Sound Driver Name: %s", record.name.c_str());
    if (!record.file.empty()) LogPrintf("Driver File Name: %s", record.file.c_str());
    // Each version word packs two 16-bit numbers: high 0x000A0000 and low 0x4A610001 print as
    // 10.00.19041.0001.
    LogPrintf("Driver Version: %d.%02d.%02d.%04d", static_cast<int>(record.versionHigh >> 16),
              static_cast<int>(record.versionHigh & 0xFFFF), static_cast<int>(record.versionLow >> 16),
              static_cast<int>(record.versionLow & 0xFFFF));
    DriverList().push_back(std::move(record));
    return device.id;
  }
  return std::nullopt;
}

}  // namespace

HRESULT DirectSound::Initialize() {
  SoundLockGuard guard(g_SoundLock);
  // The old engine has to go first: its sounds and device are released before a new device is
  // opened, and g_DirectSound is free to be set again.
  DestroyDirectSound();
  EngineOwner().reset(new DirectSound());
  DirectSound* engine = EngineOwner().get();
  g_DirectSound = engine;
  DriverList().clear();

  const std::optional<std::string> id = ChooseOutputDevice();
  // When no listed device could be opened, the id is null and the device is still attempted
  // without a name.
  HRESULT hr = ps::Device::Create(id ? &*id : nullptr, engine->device_);
  if (SUCCEEDED(hr)) hr = engine->device_->CreatePrimaryBuffer(ps::DSBCAPS_PRIMARYBUFFER | ps::DSBCAPS_CTRL3D,
                                                                engine->primary_);
  if (SUCCEEDED(hr)) hr = engine->primary_->SetFormat(ps::MakePcmFormat(2, 44100, 16));
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DirectSound::Initialize", GetErrorText(hr));
    // This deletes the object behind `engine`, so only hr may be used afterwards.
    DestroyDirectSound();
  }
  return hr;
}

DirectSound::~DirectSound() { Terminate(); }

// Runs twice when DestroyDirectSound ends the engine, once directly and once from the destructor;
// the second run finds everything empty. Each Destroy takes its sound off the list, which is what
// ends the loop, and may still add a spare buffer, so the spares are cleared after the sounds and
// the device goes last.
void DirectSound::Terminate() {
  SoundLockGuard guard(g_SoundLock);
  while (!sounds_.empty()) sounds_.front()->Destroy();
  for (DSSound* spare : spareSounds_) delete spare;
  spareSounds_.clear();
  spareBuffers_.clear();
  spareBytes_ = 0;
  spareEntries_.clear();
  primary_.reset();
  device_.reset();
}

HRESULT DirectSound::CreateBuffer(DSSound** sound, uint32_t flags, const ps::WaveFormat* format, const void* data,
                                  uint32_t bytes) {
  // Without data the copy length is 0 while the buffer keeps its full size, so the copy step is
  // skipped.
  return CreateBuffer(sound, flags, format, data, data ? bytes : 0, bytes);
}

HRESULT DirectSound::CreateBuffer(DSSound** sound, uint32_t flags, const ps::WaveFormat* format, const void* data,
                                  uint32_t dataBytes, uint32_t bytes) {
  SoundLockGuard guard(g_SoundLock);
  if (sound) *sound = nullptr;
  if (!device_ || !sound) return E_FAIL;

  ps::BufferDescription description;
  description.flags = flags | ps::DSBCAPS_CTRLVOLUME | ps::DSBCAPS_GLOBALFOCUS;
  description.bytes = bytes;
  if (format) description.format = *format;
  // A spare that can be renewed saves creating a buffer; null means that none fits or the device
  // refused it.
  std::shared_ptr<ps::Buffer> buffer = Renewed(description);
  HRESULT hr = buffer ? S_OK : device_->CreateSoundBuffer(description, buffer);
  if (FAILED(hr)) {
    // Second try for a buffer that cannot have global focus; only if this fails too does the
    // request fail.
    description.flags &= ~ps::DSBCAPS_GLOBALFOCUS;
    hr = device_->CreateSoundBuffer(description, buffer);
  }
  if (SUCCEEDED(hr) && data && dataBytes != 0) {
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    if (SUCCEEDED(buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0))) {
      const auto* source = static_cast<const uint8_t*>(data);
      // The locked range can come back in two pieces: 1000 bytes of data with a first piece of 600
      // put 600 there and the remaining 400 in the second. Both copies are capped by the piece and
      // by the data left.
      const uint32_t head = std::min(dataBytes, firstBytes);
      std::memcpy(first, source, head);
      if (second) std::memcpy(second, source + head, std::min(dataBytes - head, secondBytes));
      buffer->Unlock(first, firstBytes, second, secondBytes);
    }
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DirectSound::CreateBuffer", GetErrorText(hr));
    return hr;
  }
  DSSound* made = nullptr;
  if (spareSounds_.empty()) {
    made = new DSSound(this);
  } else {
    // Spare sounds were reset by Forget before they were stored, so this one already has its
    // single reference and no name, timer or group.
    made = spareSounds_.back();
    spareSounds_.pop_back();
  }
  made->buffer_ = std::move(buffer);
  made->slot_ = nextSlot_++;
  made->flags_ = flags;
  if (spareEntries_.empty()) {
    sounds_.push_back(made);
  } else {
    // Splicing moves an existing list node instead of allocating one, and the sound still lands at
    // the end like a pushed one.
    spareEntries_.front() = made;
    sounds_.splice(sounds_.end(), spareEntries_, spareEntries_.begin());
  }
  // The buffer starts as loud as the master ceiling lets it; DirectSound volumes count down from
  // 0, which is full.
  made->buffer_->SetVolume(masterCeiling_);
  *sound = made;
  return hr;
}

HRESULT DirectSound::CreateWaveBuffer(const char* fileName, DSSound** sound, uint32_t flags, uint32_t minimumBytes,
                                      float gain) {
  if (sound) *sound = nullptr;
  void* data = nullptr;
  ps::WaveFormat format;
  const uint32_t bytes = fileName ? DecodeSoundFile(fileName, &format, &data, minimumBytes, gain) : 0;
  const SoundBlock block(data);
  HRESULT hr = E_FAIL;
  // The buffer may be larger than the decoded data: 3000 bytes with a minimum of 4000 make a
  // 4000-byte buffer.
  if (bytes != 0) hr = CreateBuffer(sound, flags, &format, data, bytes, std::max(bytes, minimumBytes));
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "DirectSound::CreateWaveBuffer", GetErrorText(hr), fileName ? fileName : "");
    return hr;
  }
  (*sound)->SetName(fileName);
  return hr;
}

bool DirectSound::FindAndPromote(const DSSound* sound) {
  SoundLockGuard guard(g_SoundLock);
  // Only addresses are compared, so a pointer to a sound that has been deleted can be asked about
  // without being read.
  auto it = std::find(sounds_.begin(), sounds_.end(), sound);
  if (it == sounds_.end()) return false;
  sounds_.splice(sounds_.begin(), sounds_, it);
  return true;
}

bool DirectSound::IsLive(const DSSound* sound) const {
  SoundLockGuard guard(g_SoundLock);
  return std::find(sounds_.begin(), sounds_.end(), sound) != sounds_.end();
}

void DirectSound::OnTimer(uintptr_t id) {
  SoundLockGuard guard(g_SoundLock);
  for (DSSound* sound : sounds_) {
    if (sound->timerId_ == id) {
      sound->OnTimer();
      // The tick may have ended the sound and taken its node off the list, so the loop must not go
      // on from here.
      return;
    }
  }
}

void DirectSound::Forget(DSSound* sound, bool reusable) {
  for (auto it = sounds_.begin(); it != sounds_.end();) {
    // Taken beforehand, because both branches below remove the current node from this list.
    const auto next = std::next(it);
    if (*it == sound) {
      if (spareEntries_.size() < kSpareEntries) {
        spareEntries_.splice(spareEntries_.end(), sounds_, it);
      } else {
        sounds_.erase(it);
      }
    }
    it = next;
  }
  // A sound that somebody may still hold is not reusable: it is deleted rather than handed to
  // another caller.
  if (!reusable || spareSounds_.size() == kSpareSounds) {
    delete sound;
    return;
  }
  if (spareSounds_.capacity() < kSpareSounds) spareSounds_.reserve(kSpareSounds);
  sound->Renew();
  spareSounds_.push_back(sound);
}

void DirectSound::Retire(std::shared_ptr<ps::Buffer> buffer) {
  // The caller moves its pointer in, so a count of 1 means that this parameter is the sole holder.
  // Refusing buffers above the whole budget also lets the loop below end: with no spares left
  // spareBytes_ is 0 and the buffer fits.
  if (!buffer || buffer.use_count() != 1 || buffer->capacity() > kSpareBytes) return;
  // The oldest make room.
  while (spareBuffers_.size() == kSpareBuffers || spareBytes_ + buffer->capacity() > kSpareBytes) {
    // The total is reduced before the erase, while the front buffer can still be asked for its
    // size.
    spareBytes_ -= spareBuffers_.front()->capacity();
    spareBuffers_.erase(spareBuffers_.begin());
  }
  if (spareBuffers_.capacity() < kSpareBuffers) spareBuffers_.reserve(kSpareBuffers);
  spareBytes_ += buffer->capacity();
  spareBuffers_.push_back(std::move(buffer));
}

std::shared_ptr<ps::Buffer> DirectSound::Renewed(const ps::BufferDescription& description) {
  // The spare whose memory fits most closely, so that a short sound leaves the larger memories to
  // the long ones; among equals the newest.
  auto best = spareBuffers_.end();
  // For 4500 bytes and spares of 8000, 5000 and 5000, the second 5000 wins: the list runs from
  // oldest to newest and equal sizes replace the earlier pick.
  for (auto it = spareBuffers_.begin(); it != spareBuffers_.end(); ++it) {
    const uint32_t capacity = (*it)->capacity();
    if (capacity >= description.bytes && (best == spareBuffers_.end() || capacity <= (*best)->capacity())) best = it;
  }
  // A spare that the device will not renew stays in the list, and the caller creates a new buffer
  // instead.
  if (best == spareBuffers_.end() || !device_->RenewSoundBuffer(description, *best)) return nullptr;
  std::shared_ptr<ps::Buffer> buffer = std::move(*best);
  spareBuffers_.erase(best);
  spareBytes_ -= buffer->capacity();
  return buffer;
}

void DestroyDirectSound() {
  SoundLockGuard guard(g_SoundLock);
  if (!g_DirectSound) return;
  g_DirectSound->Terminate();
  // Sounds reach the engine through their owner pointer while they end, so Terminate has finished
  // with them before the object is deleted.
  EngineOwner().reset();
  g_DirectSound = nullptr;
}

const std::vector<SoundDriverInfo>& GetSoundDriverList() { return DriverList(); }

HRESULT PlaySoundFile(const char* fileName, int32_t volume, uint32_t flags, float gain) {
  if (!g_DirectSound) return E_FAIL;
  DSSound* sound = nullptr;
  const HRESULT hr = g_DirectSound->CreateWaveBuffer(fileName, &sound, flags, 0, gain);
  if (SUCCEEDED(hr)) {
    sound->SetVolume(volume);
    // From here the sound deletes itself, at once if it cannot play, so the pointer must not be
    // used again. The result tells whether the sound was created, not whether it played.
    sound->PlayAndDelete();
  }
  return hr;
}

HRESULT PlaySoundSamples(const char* fileName, const ps::WaveFormat& format, const void* data, uint32_t bytes,
                         int32_t volume, uint32_t flags) {
  if (!g_DirectSound) return E_FAIL;
  DSSound* sound = nullptr;
  const HRESULT hr = g_DirectSound->CreateBuffer(&sound, flags, &format, data, bytes);
  if (FAILED(hr)) return hr;
  sound->SetName(fileName);
  sound->SetVolume(volume);
  sound->PlayAndDelete();
  return hr;
}

void SetSoundMasterCeiling(int32_t ceiling) {
  SoundLockGuard guard(g_SoundLock);
  if (!g_DirectSound) {
    storedMasterCeiling = ceiling;
    return;
  }
  // The engine's value comes first, because ApplyVolume reads it back when it works out each
  // sound's volume.
  g_DirectSound->setMasterCeiling(ceiling);
  for (DSSound* sound : g_DirectSound->sounds()) {
    if (sound->ceiling_ != ceiling) {
      sound->ceiling_ = ceiling;
      sound->ApplyVolume();
    }
  }
}

int32_t GetSoundMasterCeiling() {
  SoundLockGuard guard(g_SoundLock);
  return g_DirectSound ? g_DirectSound->masterCeiling() : storedMasterCeiling;
}
