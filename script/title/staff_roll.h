#pragma once
// The staff roll: text lines and pictures laid out on one tall strip that scrolls up in time
// with the music, with standing pictures fading in and out behind it. The process "Staffroll"
// owns the screen until the roll has finished and faded out, then leaves its last picture in
// the scene layer "BG".
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "scene/process/process.h"

class D3DFont;
class D3DTexture;

inline constexpr size_t kStaffRollRecordSize = 265;

struct StaffRollLine {
  double start = 0.0;
  double end = 0.0;
  int font = 0;
  int32_t x = 0;
  std::string text;
};

struct StaffRollImage {
  double start = 0.0;
  double end = 0.0;
  double fade_in = 0.0;
  double fade_out = 0.0;
  int32_t command = 0;
  int32_t x = 0;
  D3DTexture* texture = nullptr;
};

class CStaffRoll {
 public:
  CStaffRoll();
  ~CStaffRoll();
  CStaffRoll(const CStaffRoll&) = delete;
  CStaffRoll& operator=(const CStaffRoll&) = delete;

  bool Load(const char* name);
  // Loads from the bytes of a data file.
  bool LoadBytes(const uint8_t* bytes, size_t size);
  // Draws what shows at the roll clock; true once the end time has come.
  bool Draw();
  // Milliseconds of the roll: the music since the roll was made, plus the extra time.
  double Clock() const;
  // Moves pending entries to the shown lists and drops the ended ones, at clock `now`.
  void Advance(double now);

  std::list<StaffRollLine> pending_lines, shown_lines;
  std::list<StaffRollImage> pending_images, shown_images;
  uint32_t music_origin = 0;
  double end_time;
  double extra_time = 0.0;
  D3DFont* fonts[5] = {};
  double line_height[5] = {};
};

// The music clock: milliseconds since the song started, and whether a song plays.
struct StaffMusicClock {
  uint32_t ms = 0;
  bool playing = false;
};
using StaffMusicClockSource = StaffMusicClock (*)();
// Tests replace the clock; null restores the music player's.
void SetStaffMusicClock(StaffMusicClockSource source);

// Whether Ctrl and Esc or the right button are held; tests replace it.
struct StaffKeys {
  bool ctrl = false;
  bool skip = false;
};
void SetStaffKeyReader(StaffKeys (*reader)());

class CStaffProcess : public CProcess {
 public:
  CStaffProcess();
  ~CStaffProcess() override;
  bool update(double dt) override;
  bool draw() override;
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
};

extern std::list<std::unique_ptr<CStaffRoll>> StaffRolls;
extern CStaffProcess* StaffProcess;
extern double StaffFadeTime;  // the largest double while not fading
extern uint8_t StaffFinished;
extern uint8_t StaffDarkScreen;
extern uint32_t StaffRollSkip;

bool BeginStaffroll(const char* name, bool dark);
void ClearStaffRolls();
// The colour the screen is covered with while fading: the background's, growing opaque over 4 s.
uint32_t StaffFadeColour();
