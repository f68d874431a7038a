#pragma once
// The page's timed text runs: the page layout queues its glyph runs stamped with a reveal clock
// that advances by the reader's text speed, and the click-wait marker follows the last run.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class D3DFont;

using TextRunDraw = void (*)(int x, int y, D3DFont* font, uint32_t colour, uint32_t* second_colour,
                             const char* text);

struct CTextRun {
  double time = 0.0;  // reveal time; -1 once drawn
  TextRunDraw draw = nullptr;
  int x = 0;
  int y = 0;
  std::shared_ptr<D3DFont> font;  // one counted reference until the run is drawn
  uint32_t colour = 0;
  std::string text;
};

struct PageTiming {
  std::vector<CTextRun> runs;  // layout order
  double reveal_clock = 0.0;   // the time stamp of the next run
  double elapsed = 0.0;        // the page's elapsed time
  double delay_override = -1.0;  // per-character delay; negative: the TextSpeed table's
  int marker_x = 0;            // automatic marker position
  int marker_y = 0;
  int explicit_marker_x = INT_MAX;  // layout units; INT_MAX: none
  int explicit_marker_y = INT_MAX;
};
extern PageTiming g_PageTiming;

// The per-character delay in seconds for a "TextSpeed" value (12 and above: 0).
double TextSpeedDelay(int text_speed);

// Destroys every run (releasing the fonts of runs not drawn) and sets the clocks to 0.
void ClearTextRuns();
void QueueTextRun(TextRunDraw draw, int x, int y, D3DFont* font, uint32_t colour, const char* text, bool advance);
void UpdateWaitMarker(int x, int y, D3DFont* font, const char* text);
void GetWaitMarkerPos(int* x, int* y);
// Every run has been drawn (also for an empty page).
bool AreTextRunsShown();

// The skip test run every frame: SKIP mode, a held Control, the skip key or pad button 2.
bool IsSkipHeld();
