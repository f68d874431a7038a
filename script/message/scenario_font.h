#pragma once
// `_font`: the current message window's font for the text that follows, and its text colour.
#include <cstdint>

struct ScenarioFontRequest {
  float scale = 1.0f;
  int32_t weight = -1;  // negative keeps the descriptor's weight
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  const char* face = "";  // empty: the built-in default font
  int32_t red = 0, green = 0, blue = 0;
};

void SetScenarioFont(const ScenarioFontRequest& request);
