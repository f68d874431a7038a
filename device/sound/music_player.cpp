/*
 * Plays background music through one player object used by the main thread, with a separate thread
 * for each piece that opens the stream and keeps it fed. The two sides meet in MusicShared, which
 * holds the levels, pause flag, start time and name, and in MusicThread, which carries the request
 * to stop and the answer that the thread has finished. A new piece gets its thread only after the
 * previous one has been joined or given up. StartMusic raises the pause flag before it plays, so
 * that a new piece stays silent until its level is set.
 */
#include "device/sound/music_player.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "platform/clock/clock.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/timers.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

namespace ps = platform::sound;

// What the main thread and the music threads share, under `lock`. The main thread writes the
// levels and the pause flag; a music thread writes the start time and the current name.
struct MusicShared {
  // Where locks nest here, this one is taken first, then the thread's own lock or the engine lock;
  // the opposite order could deadlock.
  std::mutex lock;
  int paused = 0;
  int currentLevel = 0;
  int ceilingLevel = 10000;
  // 0 means that no start has been noted; Pause then fills it in.
  uint32_t startTime = 0;
  std::string currentName;
};

// One music thread and its stream; the thread keeps it alive as long as it runs.
struct MusicThread {
  explicit MusicThread(int mode) : stream(mode) {}

  std::thread thread;
  // Atomic because the main thread reads it without taking `lock`.
  std::atomic<bool> running{false};
  std::mutex lock;
  // Signals both ways: EndThread wakes the thread between two rounds, and the thread reports that
  // it has finished.
  std::condition_variable changed;
  bool stopRequested = false;  // under `lock`; once set it stays set
  bool finished = false;       // under `lock`
  MusicStream stream;

  bool stopping() {
    std::lock_guard guard(lock);
    return stopRequested;
  }
};

namespace {

constexpr uint32_t kFadeTickMs = 50;
constexpr auto kWait = std::chrono::milliseconds(100);

void MusicFadeTimerProc(HWND, platform::win::UINT, uintptr_t, uint32_t) { GetMusicPlayer().FadeTick(); }

// lstrcmpi for code page 932 names: letters a-z match their capitals, double-byte
// characters match only themselves.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (IsCp932LeadByte(x)) {
      // Second bytes are compared as they are: 83 61 and 83 41 are different characters, although
      // 61 and 41 alone are 'a' and 'A'.
      if (x != y || i + 1 >= n || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    if (upper(x) != upper(y)) return false;
  }
  return true;
}

// Both shared pointers are held by value, so a detached thread can run on after the player has
// dropped its own.
void RunMusicThread(std::shared_ptr<MusicShared> shared, std::shared_ptr<MusicThread> self, std::string name) {
  MusicStream& stream = self->stream;
  if (stream.Open(name.c_str())) {
    {
      std::lock_guard guard(shared->lock);
      stream.ApplyLevel(std::min(shared->currentLevel, shared->ceilingLevel));
      // The flag is tested under the same lock that Pause holds. If Pause(0) came first, the sound
      // starts here; if it comes later, it finds running set and the flag still 1, and starts the
      // sound itself.
      if (!shared->paused) {
        stream.Start();
        shared->startTime = platform::clock::TickCount();
      }
      // A stop may be requested while the file is still being opened; running then stays false and
      // the old name stays.
      if (!self->stopping()) {
        self->running = true;
        shared->currentName = name;
      }
    }
    std::unique_lock guard(self->lock);
    while (!self->stopRequested) {
      // The lock is dropped for the round, which may read from disk, so EndThread can post its
      // request meanwhile. The predicate below sees such a request at once instead of sleeping
      // through it.
      guard.unlock();
      const bool more = stream.Service();
      guard.lock();
      if (!more) break;
      self->changed.wait_for(guard, kWait, [&] { return self->stopRequested; });
    }
  }
  // Closing comes before `finished` is set, so once EndThread succeeds the sound is released and
  // the files are shut. This also runs when Open failed.
  stream.Close();
  std::lock_guard guard(self->lock);
  self->running = false;
  self->finished = true;
  self->changed.notify_all();
}

}  // namespace

MusicPlayer::MusicPlayer() : shared_(std::make_shared<MusicShared>()) {}

// At process exit only the thread is ended: the timer list may already be gone.
MusicPlayer::~MusicPlayer() {
  if (thread_ && !EndThread(10)) AbandonThread("MusicPlayer::~MusicPlayer", false);
}

bool MusicPlayer::Create() {
  if (!g_DirectSound) return false;
  // Must be set before SetVolume, which does nothing while the player does not exist.
  exists_ = true;
  ready_ = true;
  targetLevel_ = 10000;
  SetVolume(10000);
  return true;
}

void MusicPlayer::Destroy() {
  if (!exists_) return;
  StopFade();
  if (thread_ && !EndThread(10)) AbandonThread("MusicPlayer::Destroy", false);
  {
    std::lock_guard guard(shared_->lock);
    shared_->paused = 0;
    shared_->startTime = 0;
  }
  exists_ = false;
  ready_ = false;
}

void MusicPlayer::Play(const char* name, int loopMode) {
  if (!exists_ || !ready_ || !name) return;
  // The name outlives its thread, so it counts only while the thread is running.
  if (running() && SameNameIgnoringCase(currentName(), name)) return;
  if (thread_ && !EndThread(10)) return;
  loopMode_ = loopMode;
  thread_ = std::make_shared<MusicThread>(loopMode);
  thread_->thread = std::thread(RunMusicThread, shared_, thread_, std::string(name));
}

void MusicPlayer::Stop() {
  if (!exists_) return;
  if (thread_ && !EndThread(40)) AbandonThread("MusicPlayer::Stop", true);
  std::lock_guard guard(shared_->lock);
  shared_->paused = 0;
  shared_->startTime = 0;
}

void MusicPlayer::Pause(int pause) {
  if (!exists_) return;
  std::lock_guard guard(shared_->lock);
  if (running() && pause != shared_->paused) {
    const bool loops = thread_->stream.loops();
    thread_->stream.WithSound([&](DSSound& sound) {
      if (pause) {
        sound.buffer()->Stop();
      } else {
        // The loop flag has to be given again on resuming; without it a ring would play to its end
        // and stop.
        sound.buffer()->Play(0, 0, loops ? ps::DSBPLAY_LOOPING : 0);
      }
    });
  }
  shared_->paused = pause;
  if (shared_->startTime == 0) shared_->startTime = platform::clock::TickCount();
}

void MusicPlayer::SetVolume(int level) {
  if (!exists_) return;
  std::lock_guard guard(shared_->lock);
  shared_->currentLevel = level;
  // The wanted level is stored uncut, so with a ceiling of 0 a level of 8000 is silent but not
  // lost. If the sound is not made yet this call changes nothing, and the thread applies the
  // stored level after Open.
  if (thread_) thread_->stream.ApplyLevel(std::min(level, shared_->ceilingLevel));
}

uint32_t MusicPlayer::Elapsed() {
  if (!exists_ || !running()) return 0;
  std::lock_guard guard(shared_->lock);
  if (shared_->paused) return 0;
  // Unsigned subtraction stays right when the tick count wraps: a start at 0xFFFFFF00 and a count
  // of 0x100 give 512 ms.
  return platform::clock::TickCount() - shared_->startTime;
}

void MusicPlayer::FadeTick() {
  if (!exists_) return;
  // The float sum keeps the fractions that the integer level loses. From 10000 to 0 in 1000 ms the
  // step is -500 over 20 ticks: 9500, 9000 and so on down to 0, where the fade stops itself.
  fadeAccumulator_ += fadeStep_;
  int level = static_cast<int>(fadeAccumulator_);
  if (fadeStep_ >= 0.0f) {
    level = std::min(level, targetLevel_);
  } else {
    level = std::max(level, targetLevel_);
  }
  SetVolume(level);
  if (level == targetLevel_) StopFade();
}

void MusicPlayer::StartFade(uint32_t durationMs, int target) {
  if (!exists_ || !ready_) return;
  // A caller's level may lie anywhere; the fade's arithmetic runs on the levels that exist.
  targetLevel_ = std::clamp(target, 0, 10000);
  // 120 ms gives 2 ticks, and anything below 50 ms gives 1, which also keeps the division below
  // from dividing by zero.
  const uint32_t ticks = std::max<uint32_t>(durationMs / kFadeTickMs, 1);
  const int current = std::clamp(currentLevel(), 0, 10000);
  fadeStep_ = static_cast<float>(targetLevel_ - current) / static_cast<float>(ticks);
  fadeAccumulator_ = static_cast<float>(current);
  fadeTimer_ = platform::win::SetTimer(nullptr, fadeTimer_, kFadeTickMs, &MusicFadeTimerProc);
}

void MusicPlayer::StopFade() {
  fadeStep_ = 0.0f;
  if (fadeTimer_ != 0) platform::win::KillTimer(nullptr, fadeTimer_);
  fadeTimer_ = 0;
}

bool MusicPlayer::running() const { return thread_ && thread_->running; }

int MusicPlayer::paused() const {
  std::lock_guard guard(shared_->lock);
  return shared_->paused;
}

void MusicPlayer::setPaused(int paused) {
  std::lock_guard guard(shared_->lock);
  shared_->paused = paused;
}

int MusicPlayer::currentLevel() const {
  std::lock_guard guard(shared_->lock);
  return shared_->currentLevel;
}

int MusicPlayer::ceilingLevel() const {
  std::lock_guard guard(shared_->lock);
  return shared_->ceilingLevel;
}

void MusicPlayer::setCeilingLevel(int level) {
  std::lock_guard guard(shared_->lock);
  shared_->ceilingLevel = level;
}

std::string MusicPlayer::currentName() const {
  std::lock_guard guard(shared_->lock);
  return shared_->currentName;
}

bool MusicPlayer::EndThread(int waits) {
  // Needs a thread_. Each pass waits up to 100 ms, so 10 passes allow one second. After a failure
  // the request stays set, so the thread still ends later and another call can join it.
  for (int i = 0; i < waits; ++i) {
    std::unique_lock guard(thread_->lock);
    thread_->stopRequested = true;
    thread_->running = false;
    thread_->changed.notify_all();
    if (thread_->changed.wait_for(guard, kWait, [&] { return thread_->finished; })) {
      // Unlock before the reset, which may destroy the very mutex this guard holds.
      guard.unlock();
      thread_->thread.join();
      thread_.reset();
      return true;
    }
  }
  return false;
}

void MusicPlayer::AbandonThread(const char* operation, bool silence) {
  LogPrintf("%s: %s", operation, "the music thread did not end in time and was left to end on its own");
  if (silence) thread_->stream.WithSound([](DSSound& sound) { sound.buffer()->Stop(); });
  // Destroying a std::thread that is neither joined nor detached ends the process, so this must
  // come before the pointer is dropped.
  thread_->thread.detach();
  thread_.reset();
}

MusicPlayer& GetMusicPlayer() {
  static MusicPlayer player;
  return player;
}

bool CreateMusicPlayer() {
  MusicPlayer& player = GetMusicPlayer();
  if (player.exists()) {
    StopMusic();
    StartMusicFade(0, 1);
    player.Destroy();
  }
  return player.Create();
}

void DestroyMusicPlayer() { GetMusicPlayer().Destroy(); }

void StopMusic() {
  MusicPlayer& player = GetMusicPlayer();
  if (!player.exists()) return;
  player.StopFade();
  player.Stop();
  // StopFade leaves the target alone, so a fade from 10000 to 3000 that is cut off at 6000 leaves
  // the level at 3000.
  player.SetVolume(player.targetLevel());
}

void PauseMusic(int pause) { GetMusicPlayer().Pause(pause); }

void StartMusicFade(uint32_t durationMs, int target) { GetMusicPlayer().StartFade(durationMs, target); }

void StartMusic(const char* name, int loopMode, int level) {
  MusicPlayer& player = GetMusicPlayer();
  if (player.fading()) StopMusic();
  // Has to follow StopMusic, which clears the pause flag.
  player.setPaused(1);
  player.StopFade();
  player.Play(name, loopMode);
  player.SetVolume(level);
  player.Pause(0);
}
