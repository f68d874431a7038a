/*
 * Answers the shell from the windows' live state and passes font and colour changes on to them.
 */
#include "script/message_window/scenario_status.h"

#include "script/message/layer_fonts.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window.h"
#include "script/message_window/window_planes.h"
#include "script/system_flags.h"

bool IsMessageWindowBusy() { return WindowFadeTime > 0.0f || GetMessageWindow().backlog != nullptr; }

int MessageLogEntryCount() { return static_cast<int>(GetMessageWindow().log.size()); }

void ApplyMessageFont() {
  // RefreshLayerFont runs once with kMsgUpper at 0 and once at 1; the old value must go back
  // afterwards, or the current window would change.
  const int32_t current = g_SystemFlags[kMsgUpper];
  for (int i = 0; i < 2; ++i) {
    g_SystemFlags[kMsgUpper] = i;
    RefreshLayerFont();
    g_MessageWindows[i].ruby_font.reset();
  }
  g_SystemFlags[kMsgUpper] = current;
}

void ApplyMessageWindowColor() { ApplyWindowColor(); }
