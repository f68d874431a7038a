/*
 * Holds the two message windows and the page state, and computes where the current window's text
 * goes. A system flag picks the current window and is read anew at each call. LayoutMessageWindow
 * does its work only while text_top is 0; ResetMessageWindow brings that 0 back, so the next call
 * lays the window out again. Fonts are made on first demand and kept in the window's text slot.
 */
#include "script/message_window/message_window.h"

#include <algorithm>

#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scenario_layer_text_slot.h"
#include "device/sprite/sprite.h"
#include "device/text/d3d_font.h"
#include "device/text/message_font.h"
#include "script/message/layer_fonts.h"
#include "script/message_window/message_frame.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "vlib/log.h"

MessageWindowRecord g_MessageWindows[2];
MessagePageState g_MessagePage;

int CurrentMessageWindowIndex() { return g_SystemFlags[kMsgUpper] == 1 ? 1 : 0; }

MessageWindowRecord& CurrentMessageWindow() { return g_MessageWindows[CurrentMessageWindowIndex()]; }

D3DFont* MessageWindowFont(int index) {
  ScenarioTextSlot& slot = g_ScenarioTextSlots[index];
  if (!slot.layer_font) {
    D3DFont::SDescription description = MessageFontRecord;
    description.logFont.lfHeight = MessageLineHeight();
    D3DFont* font = nullptr;
    if (SUCCEEDED(CreateD3DFont(&description, &font, 0)) && font) slot.layer_font = ShareFont(font);
  }
  // Null when the font could not be made; the slot then stays empty and the next call tries again.
  return slot.layer_font.get();
}

// A character height of 24 gives 26.
int MessageLineHeight() { return static_cast<int>(g_MessageArea.char_height * 1.1); }

void LayoutMessageWindow() {
  MessageWindowRecord& window = CurrentMessageWindow();
  if (window.text_top != 0) return;
  CreateMessageFrame();  // the anchors, even when there is no frame sprite
  const ScenarioMessageArea& area = g_MessageArea;
  const int a = MessageLineHeight();
  const WindowPoint& text = window.anchors[2];
  const WindowPoint& plate = window.anchors[1];
  window.text_x = text.x - area.left;
  // A text origin at 0 is stored as 1, because 0 means not laid out and would repeat the layout on
  // every call.
  window.text_top = text.y != 0 ? text.y : 1;
  window.window_top = std::min(plate.y, window.text_top);
  window.name_box = {plate.x - area.left + 3 * a, plate.y};
  window.name_box_left_aligned = false;
  window.enter_cursor = window.anchors[0];
}

void ResetMessageWindow(int index) {
  MessageWindowRecord& window = g_MessageWindows[index];
  // The assignment below replaces the whole record, so the two names that must outlive it are
  // moved out first.
  std::string frame = std::move(window.frame_name);
  std::string background = std::move(window.background_name);
  window = MessageWindowRecord{};
  window.frame_name = std::move(frame);
  window.background_name = std::move(background);
  g_ScenarioTextSlots[index].Reset(MessageFontRecord, g_MessageArea.char_height);
}

void DumpMessageWindowState() {
  for (int i = 0; i < 2; ++i) {
    const MessageWindowRecord& w = g_MessageWindows[i];
    LogPrintf("%s: state(%d) lines(%d) top(%d,%d) texture(%s) speaker(\"%s\") queued(%zu)",
              i == 0 ? "MSG" : "UpperMSG", w.state, w.line_counter, w.window_top, w.text_top,
              w.texture ? "yes" : "no", w.speaker_name.c_str(), w.queued_lines.size());
  }
}
