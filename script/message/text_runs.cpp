/*
 * Schedules a page's text piece by piece and works out where the click-wait marker goes.
 * QueueTextRun stamps a run with the reveal clock in g_PageTiming and may then advance that clock,
 * so the order of calls sets the order of appearance. It also passes the text to UpdateWaitMarker,
 * which leaves the marker after the latest run. ClearTextRuns restarts the clocks for a new page
 * but keeps the delay override and the marker positions.
 */
#include "script/message/text_runs.h"

#include <algorithm>
#include <cstring>

#include "device/sprite/scenario_layer.h"
#include "device/text/d3d_font.h"
#include "script/message/message_layers.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"

PageTiming g_PageTiming;

namespace {

constexpr double kTextSpeedDelays[13] = {0.115, 0.095, 0.08, 0.065, 0.05, 0.04, 0.03,
                                         0.02,  0.015, 0.01, 0.005, 0.0025, 0.0};

// Adds a reference before sharing, so the run holds a count of its own, apart from the caller's.
std::shared_ptr<D3DFont> TakeReference(D3DFont* font) {
  if (!font) return nullptr;
  font->AddRef();
  return ShareFont(font);
}

int FontCharWidth(D3DFont* font) { return font && font->shared ? font->shared->emWidth : 0; }
int FontLineHeight(D3DFont* font) { return font && font->shared ? font->shared->cellHeight : 0; }

}  // namespace

// Speed 5 gives 0.04 seconds, so advancing runs are stamped 0, 0.04, 0.08; speed 15 is clamped to
// 12 and gives 0.
double TextSpeedDelay(int text_speed) { return kTextSpeedDelays[std::clamp(text_speed, 0, 12)]; }

void ClearTextRuns() {
  g_PageTiming.runs.clear();
  g_PageTiming.reveal_clock = 0.0;
  g_PageTiming.elapsed = 0.0;
}

void QueueTextRun(TextRunDraw draw, int x, int y, D3DFont* font, uint32_t colour, const char* text, bool advance) {
  CTextRun run;
  run.time = g_PageTiming.reveal_clock;
  run.draw = draw;
  run.x = x;
  run.y = y;
  run.font = TakeReference(font);
  run.colour = colour;
  run.text = text ? text : "";
  g_PageTiming.runs.push_back(std::move(run));
  // Without advance the next run gets the same stamp and falls due together with this one.
  if (advance) {
    g_PageTiming.reveal_clock += g_PageTiming.delay_override >= 0.0
                                     ? g_PageTiming.delay_override
                                     : TextSpeedDelay(ScenarioSettings().text_speed());
  }
  UpdateWaitMarker(x, y, font, text);
}

void UpdateWaitMarker(int x, int y, D3DFont* font, const char* text) {
  if (GetMessageWindow().backlog) return;
  int width = FontCharWidth(font);
  if (width == 0) width = static_cast<int>(1.1 * g_MessageArea.char_height);
  // Counts byte pairs, one per double-byte character: four bytes at x 100 and width 24 put the
  // marker at (2 + 0.75) * 24 + 100 = 166.
  const size_t half = (text ? std::strlen(text) : 0) / 2;
  g_PageTiming.marker_x = static_cast<int>((static_cast<double>(half) + 0.75) * width + x);
  g_PageTiming.marker_y = y + FontLineHeight(font);
}

void GetWaitMarkerPos(int* x, int* y) {
  *x = g_PageTiming.marker_x;
  *y = g_PageTiming.marker_y;
  if (g_PageTiming.explicit_marker_x == INT_MAX) return;
  const ScenarioMessageArea& area = g_MessageArea;
  double origin_x = area.left;
  double origin_y = area.top;
  if (const CLayer* plane = CurrentMessageLayer().text_plane.get()) {
    origin_x = plane->position.x;
    origin_y = plane->position.y;
  }
  const double scale = area.scale;
  const int quarter = static_cast<int>(scale * 0.25);
  *x += static_cast<int>(g_PageTiming.explicit_marker_x * scale + area.left) - static_cast<int>(origin_x) - quarter;
  *y += static_cast<int>(g_PageTiming.explicit_marker_y * scale + area.top) - static_cast<int>(origin_y) -
        (quarter - (4 * static_cast<int>(-1.1 * area.char_height)) / 9);
}

bool AreTextRunsShown() {
  return std::none_of(g_PageTiming.runs.begin(), g_PageTiming.runs.end(),
                      [](const CTextRun& run) { return run.time >= 0.0; });
}
