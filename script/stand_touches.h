#pragma once
// Touch areas and idle timers of standing pictures: a click inside an area, or a stretch of time
// without input while the picture is fully shown, calls a Lua function by name.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct StandTouchArea {
  std::string function;
  float x = 0.0f, y = 0.0f;  // the centre, relative to the layer's position
  float width = 0.0f, height = 0.0f;
};

struct StandIdleTimer {
  std::string function;
  double interval = 0.0;
  double remaining = 0.0;
};

struct StandTouchRecord {
  std::string layer;
  std::vector<StandTouchArea> areas;
  std::vector<StandIdleTimer> timers;
};

std::vector<StandTouchRecord>& StandTouchRecords();
// The record of that layer (an empty name: the last layer name); null when none.
StandTouchRecord* FindStandTouch(const char* layer);
// Magnitudes of x and y below 1 are fractions of 1280 and 720; all four values are then taken
// times the screen scale.
void AddStandTouchArea(const char* function, const char* layer, float x, float y, float width, float height);
void AddStandIdleTimer(const char* function, const char* layer, double seconds);
// Forgets every record (the scenario screen is cleared with its layers).
void ClearStandTouches();

// What the touches read of the frame; the start-up installs the menus test, the rest defaults
// to the input object and the system cursor.
struct stand_touch_links_t {
  std::function<bool()> menu_open;  // an old-style menu, a menu-frame widget or a toplevel menu
  std::function<platform::win::POINT()> cursor;  // client coordinates
  std::function<bool()> left_pressed;            // the left button went down this frame
  std::function<bool()> input_idle;              // no mouse movement, no key, button or pad fired
};
// Replaces the links; empty members take their defaults.
void SetStandTouchLinks(stand_touch_links_t links);
// The input object's and the system cursor's answers (no menu open), for the start-up to install.
stand_touch_links_t InputObjectStandTouchLinks();

// Once a frame: clicks into touch areas and idle timers call their functions; records of layers
// that are gone are dropped.
void UpdateStandTouches(double dt);
