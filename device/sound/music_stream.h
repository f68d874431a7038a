#pragma once
// The streaming half of the music player, run by the music thread: the music's sound, the open
// music file (and its companion) and the ring positions. A file shorter than the ring is loaded
// whole and only watched; a longer one, or any file in mode 2, plays from a 0x40000-byte ring
// that is refilled straight from the file behind the 44-byte header.
//
// The music thread alone calls Open, Service and Close; the main thread reaches the sound only
// through WithSound.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vlib/files/file_layer.h"

class DSSound;

inline constexpr uint32_t kMusicRingBytes = 0x40000;
inline constexpr uint32_t kMusicRefillBytes = 0x8000;

// Loop modes: play once, loop the file, play the file once and then loop its companion.
inline constexpr int kMusicPlayOnce = 0;
inline constexpr int kMusicLoop = 1;
inline constexpr int kMusicThenCompanion = 2;

// The companion of a music file: the character just before the last '.' raised by one
// ("...a.wav" gives "...b.wav"); empty when the name has no such character.
std::string MusicCompanionName(const char* name);

class MusicStream {
 public:
  explicit MusicStream(int mode) : mode_(mode) {}
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Counts the file's samples, makes the sound holding the first ring's worth, opens the file
  // behind it and, in mode 2, the companion file. False when there is nothing to play (no
  // samples, no engine, no buffer).
  bool Open(const char* name);
  // Gives the sound the linear level 0..10000 (as GainToDSVolume(level / 10000)).
  void ApplyLevel(int level);
  // Plays the sound (looping when the buffer must loop).
  void Start();
  // One 100 ms round: false when the sound is gone or the ring cannot be locked.
  bool Service();
  // Closes the files, and stops and releases the sound if it is still live.
  void Close();

  // Runs `action` on the sound under the engine lock while the sound is live; false otherwise.
  bool WithSound(const std::function<void(DSSound&)>& action) const;
  bool loops() const { return loop_; }

  // For tests: the sample bytes of the current file, those already in the ring, and the ring
  // offset up to which the ring holds fresh samples.
  uint32_t total() const { return total_; }
  uint32_t position() const { return position_; }
  uint32_t writeOffset() const { return writeOffset_; }

 private:
  // Fills `n` ring bytes from the current file, wrapping as the loop mode says.
  void Fill(uint8_t* destination, uint32_t n);
  // Reads up to `n` bytes of the current file (zeros after the end flag, without a file, or
  // past the file's end).
  void Read(uint8_t* destination, uint32_t n);
  void SeekToSamples(uint32_t offset);

  const int mode_;
  DSSound* sound_ = nullptr;  // guarded by the engine lock
  bool loop_ = false;
  std::unique_ptr<_CFile> file_;
  std::unique_ptr<_CFile> companion_;
  uint32_t total_ = 0;
  uint32_t companionTotal_ = 0;
  uint32_t samplesOffset_ = 44;
  uint32_t companionSamplesOffset_ = 44;
  uint32_t position_ = 0;
  uint32_t writeOffset_ = 0;
  bool ended_ = false;
};
