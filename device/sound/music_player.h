#pragma once
// Background music: one process-wide player that takes the requests of the game's hidden music
// window (play, stop, pause, volume, elapsed time, fade ticks) and runs one music thread at a
// time to stream the music file. Levels here are linear, 0..10000 (10000 = full); a level v
// reaches the sound engine as GainToDSVolume(v / 10000).
//
// Everything here runs on the main thread except the music thread itself. A thread that does
// not end within the waits below is left to end on its own (it touches nothing of the player).
#include <cstdint>
#include <memory>
#include <string>

#include "device/sound/music_stream.h"

struct MusicShared;
struct MusicThread;

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // The music window's creation: fails without a sound engine; otherwise the player is ready
  // with target and current level 10000.
  bool Create();
  // The music window's destruction: the thread gets up to 10 waits of 100 ms to end.
  void Destroy();
  bool exists() const { return exists_; }

  // The window's requests; while the player does not exist they do nothing (and Elapsed
  // answers 0), as messages to a missing window do.
  //
  // Starts `name` (code page 932) in a loop mode (kMusicPlayOnce, kMusicLoop,
  // kMusicThenCompanion). The music already running under that name (any case) is left alone;
  // a running thread gets up to 10 waits of 100 ms to end, else the request is dropped.
  void Play(const char* name, int loopMode);
  // Ends the thread (up to 40 waits of 100 ms, after which the music is silenced and the
  // thread left to end on its own); running, paused and the start time become 0.
  void Stop();
  // Non-zero pauses, 0 resumes (only a running sound changes); the start time, when 0, becomes now.
  void Pause(int pause);
  // The current level; the sound plays at min(level, ceiling).
  void SetVolume(int level);
  // Milliseconds since the start while running and not paused, else 0.
  uint32_t Elapsed();
  // One 50 ms fade tick.
  void FadeTick();

  // A fade to `target` over `durationMs` in 50 ms ticks (at least one).
  void StartFade(uint32_t durationMs, int target);
  // Clears the fade step and kills the fade timer.
  void StopFade();
  bool fading() const { return fadeStep_ != 0.0f; }

  bool ready() const { return ready_; }
  bool running() const;
  int paused() const;
  // Requesters set paused before a play request so that the new thread waits for its level.
  void setPaused(int paused);
  int loopMode() const { return loopMode_; }
  int targetLevel() const { return targetLevel_; }
  int currentLevel() const;
  int ceilingLevel() const;
  // The screen disguise lowers the ceiling to 0 and restores it; send SetVolume afterwards.
  void setCeilingLevel(int level);
  std::string currentName() const;

 private:
  // Asks the thread to end and waits up to `waits` times 100 ms; true once it has ended.
  bool EndThread(int waits);
  // Leaves a thread that would not end to end on its own.
  void AbandonThread(const char* operation, bool silence);

  bool exists_ = false;
  bool ready_ = false;
  int loopMode_ = kMusicLoop;
  int targetLevel_ = -1;
  float fadeStep_ = 0.0f;
  float fadeAccumulator_ = 0.0f;
  uintptr_t fadeTimer_ = 0;
  std::shared_ptr<MusicShared> shared_;
  std::shared_ptr<MusicThread> thread_;
};

// The process-wide player.
MusicPlayer& GetMusicPlayer();

// Start-up: stops and destroys an existing player (after a 0 ms fade towards level 1), then
// creates it again. False when it cannot be created (no sound engine).
bool CreateMusicPlayer();
// Shutdown, before the sound engine is terminated.
void DestroyMusicPlayer();

// Without a player these do nothing.
// Clears the fade, stops the music and restores the target level as the current level.
void StopMusic();
void PauseMusic(int pause);
void StartMusicFade(uint32_t durationMs, int target);
// The requesters' way to start a piece: stops a running fade, pauses, kills the fade timer,
// plays, sets the level and resumes, so the new thread starts its buffer at the level.
void StartMusic(const char* name, int loopMode, int level);
