/*
 * Streams a music file into a sound buffer that is used as a ring. Open measures the file, lets
 * the engine make a sound with the first part of it, and opens the file a second time for reading.
 * Service then copies further bytes straight from that file, without decoding, into the part of
 * the ring that has been played, and Fill decides what follows at the end of the file. The sound
 * can be destroyed by others at any time, so its pointer is checked under the engine lock before
 * use.
 */
#include "device/sound/music_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_decoder.h"
#include "platform/fs/file.h"
#include "platform/sound/volume_scale.h"
#include "platform/sound/wav_header.h"
#include "vlib/text/text_helpers.h"
#include "vlib/text/cp932_lead_byte.h"

namespace ps = platform::sound;

namespace {


std::unique_ptr<_CFile> OpenForReading(const std::string& name) {
  auto file = std::make_unique<_CFile>();
  if (!file->open(AnsiToWide(name).c_str(), platform::fs::kGenericRead, platform::fs::kShareRead,
                  platform::fs::kOpenExisting, platform::fs::kAttributeNormal))
    return nullptr;
  return file;
}

// Where the samples of a WAV file start; the canonical 44 when its chunks cannot be read.
uint32_t SamplesOffset(_CFile* file) {
  // This moves the file position, so a SeekToSamples must come before the next sample read.
  std::vector<uint8_t> head(ps::kWavHeaderScanBytes);
  uint32_t got = 0;
  if (!file || !file->seek(0) || !file->read(head.data(), static_cast<uint32_t>(head.size()), &got)) {
    return ps::kWavHeaderBytes;
  }
  ps::WavHeader header;
  if (ps::ReadWavHeader(head.data(), std::min<size_t>(got, head.size()), header) != ps::WavError::None) {
    return ps::kWavHeaderBytes;
  }
  return header.data_offset;
}

}  // namespace

std::string MusicCompanionName(const char* name) {
  if (!name) return {};
  std::string text(name);
  // '.' is never the second byte of a double-byte character, so the last one is found directly.
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  size_t start = 0;
  // Walks from the front, because a byte seen from behind may be the second half of a double-byte
  // character. For "bgm01a.wav" the dot is at 6, start ends at 5, and the result is "bgm01b.wav".
  for (size_t i = 0; i < dot;) {
    start = i;
    i += IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < dot ? 2 : 1;
  }
  text[start] = static_cast<char>(static_cast<unsigned char>(text[start]) + 1);
  return text;
}

MusicStream::~MusicStream() { Close(); }

bool MusicStream::Open(const char* name) {
  total_ = DecodeSoundFile(name, nullptr, nullptr, 0, 1.0f);
  if (total_ == 0) return false;
  // Mode 2 takes the full ring even for a short file, since the companion has to follow in the
  // same buffer.
  const uint32_t size = mode_ == kMusicThenCompanion ? kMusicRingBytes : std::min(total_, kMusicRingBytes);
  {
    SoundLockGuard guard(g_SoundLock);
    if (!g_DirectSound) return false;
    DSSound* sound = nullptr;
    if (FAILED(g_DirectSound->CreateWaveBuffer(name, &sound, ps::DSBCAPS_CTRLVOLUME, size, 1.0f))) return false;
    sound_ = sound;
  }
  // A piece played once still loops its buffer when it is longer than the ring: 0x50000 bytes in a
  // 0x40000 ring need the ring to go round.
  loop_ = mode_ != kMusicPlayOnce || size != total_;
  position_ = std::min(total_, size);
  // A full ring continues at its start. In mode 2 a file of 0x10000 bytes leaves the offset at
  // 0x10000, and the first refill puts the companion there.
  writeOffset_ = position_ < kMusicRingBytes ? position_ : 0;

  file_ = OpenForReading(name);
  samplesOffset_ = SamplesOffset(file_.get());
  SeekToSamples(position_);
  if (mode_ == kMusicThenCompanion) {
    const std::string companion = MusicCompanionName(name);
    // Without a companion, mode 2 loops the first file.
    if (!companion.empty() && (companion_ = OpenForReading(companion))) {
      companionTotal_ = DecodeSoundFile(companion.c_str(), nullptr, nullptr, 0, 1.0f);
      companionSamplesOffset_ = SamplesOffset(companion_.get());
    }
  }
  return true;
}

void MusicStream::ApplyLevel(int level) {
  WithSound([level](DSSound& sound) { sound.SetVolume(GainToDSVolume(level / 10000.0)); });
}

void MusicStream::Start() {
  WithSound([this](DSSound& sound) { sound.buffer()->Play(0, 0, loop_ ? ps::DSBPLAY_LOOPING : 0); });
}

bool MusicStream::Service() {
  std::shared_ptr<ps::Buffer> buffer;
  {
    SoundLockGuard guard(g_SoundLock);
    if (!sound_ || !g_DirectSound || !g_DirectSound->FindAndPromote(sound_)) {
      sound_ = nullptr;
      return false;
    }
    // The shared pointer keeps the buffer alive after the engine lock is released, so the file
    // reads below do not hold up the engine.
    buffer = sound_->sharedBuffer();
  }
  if (!buffer) return false;
  uint32_t status = 0;
  buffer->GetStatus(&status);
  const bool playing = (status & ps::DSBSTATUS_PLAYING) != 0;
  uint32_t cursor = 0;
  if (playing) buffer->GetCurrentPosition(&cursor, nullptr);
  // A paused sound is not playing, so the round changes nothing and still answers true; the thread
  // stays ready for the resume.
  if ((total_ >= kMusicRingBytes || mode_ == kMusicThenCompanion) && playing) {
    // Bytes played since the last refill. With the offset at 0x3F000, a cursor at 0x1000 gives
    // 0x2000, too little; at 0x9000 it gives 0xA000, locked as 0x1000 bytes at the end and 0x9000
    // at the start. Adding the ring size first keeps the difference from going below zero.
    const uint32_t free = (cursor + kMusicRingBytes - writeOffset_) % kMusicRingBytes;
    if (free >= kMusicRefillBytes) {
      void* first = nullptr;
      void* second = nullptr;
      uint32_t firstBytes = 0;
      uint32_t secondBytes = 0;
      if (FAILED(buffer->Lock(writeOffset_, free, &first, &firstBytes, &second, &secondBytes, 0))) return false;
      Fill(static_cast<uint8_t*>(first), firstBytes);
      if (second) Fill(static_cast<uint8_t*>(second), secondBytes);
      buffer->Unlock(first, firstBytes, second, secondBytes);
      writeOffset_ = cursor;
    }
  }
  return true;
}

void MusicStream::Close() {
  file_.reset();
  companion_.reset();
  SoundLockGuard guard(g_SoundLock);
  // The sound may already be gone, and then the pointer must not be followed. Clearing it below
  // lets the destructor call Close again without a second release.
  if (sound_ && g_DirectSound && g_DirectSound->IsLive(sound_)) {
    sound_->buffer()->Stop();
    sound_->Release();
  }
  sound_ = nullptr;
}

bool MusicStream::WithSound(const std::function<void(DSSound&)>& action) const {
  SoundLockGuard guard(g_SoundLock);
  if (!sound_ || !g_DirectSound || !g_DirectSound->IsLive(sound_)) return false;
  action(*sound_);
  return true;
}

void MusicStream::Fill(uint8_t* destination, uint32_t n) {
  // With 0x4000 bytes left and 0x8000 wanted, a looping file gives its last 0x4000, then its first
  // 0x4000, and position_ ends at 0x4000.
  const uint32_t remaining = total_ > position_ ? total_ - position_ : 0;
  if (remaining >= n) {
    Read(destination, n);
    position_ += n;
    return;
  }
  Read(destination, remaining);
  destination += remaining;
  const uint32_t rest = n - remaining;
  position_ = 0;
  if (mode_ == kMusicPlayOnce) {
    std::memset(destination, 0, rest);
    // position_ is back at 0, so later calls count samples as left; this flag makes Read give
    // silence for them.
    ended_ = true;
    return;
  }
  if (mode_ == kMusicThenCompanion && companion_) {
    // The move empties companion_, so from now on each end of file loops the companion itself.
    file_ = std::move(companion_);
    total_ = companionTotal_;
    samplesOffset_ = companionSamplesOffset_;
  }
  SeekToSamples(0);
  // A file shorter than the region wraps once; the rest of the region stays silent.
  const uint32_t chunk = std::min(rest, total_);
  Read(destination, chunk);
  std::memset(destination + chunk, 0, rest - chunk);
  position_ = chunk;
}

void MusicStream::Read(uint8_t* destination, uint32_t n) {
  uint32_t got = 0;
  if (!ended_ && file_ && !file_->read(destination, n, &got)) got = 0;
  got = std::min(got, n);
  // Bytes that were not read must be cleared, or sound from the ring's previous round would be
  // heard again.
  std::memset(destination + got, 0, n - got);
}

void MusicStream::SeekToSamples(uint32_t offset) {
  if (file_) file_->seek(int64_t{samplesOffset_} + offset);
}
