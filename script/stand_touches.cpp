/*
 * Calls script functions when the reader clicks an area on an opaque layer or leaves the input
 * idle for a set time. The Add functions fill one record per layer name, and UpdateStandTouches
 * walks the records with the elapsed time, gathers the functions that are due and calls them after
 * the walk. Input arrives through replaceable links, whose defaults read the input object and the
 * system cursor. Records hold layer names, not pointers, so a layer that has gone is noticed by a
 * failed lookup.
 */
#include "script/stand_touches.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "device/input/input_application.h"
#include "device/input/input_info.h"
#include "device/sprite/scene_layers.h"
#include "platform/win/cursor.h"
#include "lua/script_host.h"
#include "script/message/message_log.h"
#include "vlib/links_record.h"

namespace {

std::vector<StandTouchRecord> records;

const InputSnapshot* Snapshot() {
  const DIApplication* input = DIApplication::Instance();
  return input ? &input->snapshot() : nullptr;
}

platform::win::POINT SystemCursor() {
  platform::win::POINT point{};
  platform::win::GetCursorPos(&point);
  if (const auto window = velkor::input_info::shell_links().main_window) {
    platform::win::ScreenToClient(window(), &point);
  }
  return point;
}

// True only in the snapshot where the button goes down, so holding it does not repeat the click.
bool LeftPressed() {
  const InputSnapshot* input = Snapshot();
  return input && (input->mouse.buttons[0] & kInputDown) && !(input->previous_mouse.buttons[0] & kInputDown);
}

template <size_t N>
bool AnyFired(const std::array<double, N>& timers) {
  return std::any_of(timers.begin(), timers.end(), [](double timer) { return timer < 0.0; });
}

bool InputIdle() {
  const InputSnapshot* input = Snapshot();
  // Without an input object the reader counts as idle, and the idle timers keep running.
  if (!input) return true;
  if (input->mouse.x != 0 || input->mouse.y != 0) return false;
  return !AnyFired(input->key_timers) && !AnyFired(input->mouse_timers) && !AnyFired(input->pad_timers) &&
         !AnyFired(input->stick_timers);
}

stand_touch_links_t DefaultTouchLinks() {
  return {[] { return false; }, SystemCursor, LeftPressed, InputIdle};
}

stand_touch_links_t links = DefaultTouchLinks();

std::string RecordName(const char* layer) { return layer && *layer ? layer : g_LastLayerName; }

// The reference is valid only until the next record is added, since the vector may move; the
// callers use it at once.
StandTouchRecord& FindOrAddRecord(const char* layer) {
  const std::string name = RecordName(layer);
  for (StandTouchRecord& record : records) {
    if (record.layer == name) return record;
  }
  records.push_back({name, {}, {}});
  return records.back();
}

// A magnitude below 1 is a fraction of the base screen's side.
float BaseScreenUnits(float value, float side) { return std::fabs(value) < 1.0f ? value * side : value; }

bool AreaContains(const StandTouchArea& area, const CLayer& layer, const platform::win::POINT& point) {
  // The area is centred on the layer's position plus its offset. At position 640, offset 0, width
  // 200 and scale 1 it spans 540 up to but not including 740.
  const float x = layer.position.x + area.x, y = layer.position.y + area.y;
  const float halfWidth = area.width * layer.scale.x / 2.0f, halfHeight = area.height * layer.scale.y / 2.0f;
  const auto left = static_cast<int32_t>(x - halfWidth), right = static_cast<int32_t>(x + halfWidth);
  const auto top = static_cast<int32_t>(y - halfHeight), bottom = static_cast<int32_t>(y + halfHeight);
  return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
}

}  // namespace

std::vector<StandTouchRecord>& StandTouchRecords() { return records; }

StandTouchRecord* FindStandTouch(const char* layer) {
  const std::string name = RecordName(layer);
  for (StandTouchRecord& record : records) {
    if (record.layer == name) return &record;
  }
  return nullptr;
}

void AddStandTouchArea(const char* function, const char* layer, float x, float y, float width, float height) {
  const float scale = g_SceneScreenScale;
  // Only the position may be a fraction: x 0.25 becomes 320 and, at scale 1.5, 480. Width and
  // height are taken as units.
  FindOrAddRecord(layer).areas.push_back({function ? function : "", BaseScreenUnits(x, 1280.0f) * scale,
                                          BaseScreenUnits(y, 720.0f) * scale, width * scale, height * scale});
}

void AddStandIdleTimer(const char* function, const char* layer, double seconds) {
  FindOrAddRecord(layer).timers.push_back({function ? function : "", seconds, seconds});
}

void ClearStandTouches() { records.clear(); }

stand_touch_links_t InputObjectStandTouchLinks() { return DefaultTouchLinks(); }

void SetStandTouchLinks(stand_touch_links_t replacement) {
  stand_touch_links_t defaults = DefaultTouchLinks();
  links_record::Installer install("stand_touch_links_t");
  install("menu_open", links.menu_open, replacement.menu_open, std::move(defaults.menu_open));
  install("cursor", links.cursor, replacement.cursor, std::move(defaults.cursor));
  install("left_pressed", links.left_pressed, replacement.left_pressed, std::move(defaults.left_pressed));
  install("input_idle", links.input_idle, replacement.input_idle, std::move(defaults.input_idle));
}
// Counts the members by size, so a fifth function added to the struct stops the build here.
static_assert(sizeof(stand_touch_links_t) == 4 * sizeof(std::function<void()>), "every member is installed above");

void UpdateStandTouches(double dt) {
  // An open menu or backlog freezes the idle timers where they are instead of resetting them.
  if (records.empty() || links.menu_open() || IsBacklogOpen()) return;
  const platform::win::POINT point = links.cursor();
  const bool pressed = links.left_pressed();
  const bool idle = links.input_idle();
  const platform::win::RECT& area = g_SceneGameArea;
  const bool inside = area.left <= point.x && point.x < area.right && area.top <= point.y && point.y < area.bottom;

  // The functions run after the walk: a script may add records or remove layers while it runs.
  std::vector<std::string> calls;
  for (auto it = records.begin(); it != records.end();) {
    const CLayer* layer = FindLayerPlane(it->layer.c_str());
    if (!layer) {
      // The erase already gives the next record, so the step at the end of the loop is skipped.
      it = records.erase(it);
      continue;
    }
    // The top byte of the colour is the alpha. A layer below 0xFF takes no clicks, and its timers
    // start over.
    if ((layer->colour >> 24) == 0xFF) {
      if (pressed && inside) {
        for (const StandTouchArea& touch : it->areas) {
          // Overlapping areas each add their function, in the order they were added.
          if (AreaContains(touch, *layer, point)) calls.push_back(touch.function);
        }
      }
      for (StandIdleTimer& timer : it->timers) {
        if (!idle || pressed) {
          timer.remaining = timer.interval;
          continue;
        }
        // The clamp makes the test for exactly 0 work: 0.01 left with a step of 0.016 gives 0, and
        // the excess is not carried into the next interval.
        timer.remaining = std::max(0.0, timer.remaining - dt);
        if (timer.remaining == 0.0) {
          timer.remaining = timer.interval;
          calls.push_back(timer.function);
        }
      }
    } else {
      for (StandIdleTimer& timer : it->timers) timer.remaining = timer.interval;
    }
    ++it;
  }
  // The names are copies, so a function may clear or extend the records without disturbing this
  // loop.
  for (const std::string& function : calls) {
    ScriptCallRequest request;
    request.name = function.c_str();
    CallLuaFunction(request);
  }
}
