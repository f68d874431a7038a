#pragma once
// The scenario player process "Script": one per script-stack entry, created and released by
// the host's events. Its update takes the reader's input, reveals the page, ends the waits and
// runs the script loop (script/process/script_process_update.cpp); its draw paints the scene,
// the backlog, the message windows and the enter cursor (script_process_draw.cpp).
#include <cstdint>
#include <string>

#include "scene/process/process.h"
#include "lua/script_host.h"

class CScriptProcess : public CProcess {
 public:
  CScriptProcess();
  bool update(double dt) override;
  bool draw() override;
  // The links' message hook: wheel to arrow keys, hover, decide and cancel.
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  std::string cancel_label;  // empty: no label
  bool cancel_flag = false;  // the reader gave a cancel input while the label was set
};

// The topmost "Script" process, or null.
CScriptProcess* FindScriptProcess();

// The host's event callback: a push creates a "Script" process, a pop releases the top
// process, a return answers whether the top process is a "Script".
int OnScriptEvent(CScriptManager* host, int code, int flag, uintptr_t user);

// The update's own input words: the lock held after another mode ran above the scenario, the
// stick-down edge and the pad's key repeat.
struct ScriptProcessInputState {
  uint8_t InputLock = 0;
  uint8_t StickDownArmed = 0;
  uint16_t PadRepeatKey = 0;
  double PadRepeatTime = 0.0;
  uint8_t PadFirstPress = 1;
};
ScriptProcessInputState& ScriptProcessInput();
