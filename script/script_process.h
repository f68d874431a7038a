#pragma once
// The scenario player process "Script": one per script-stack entry, created and released by
// the host's events. For now its update runs the protocol once per frame and its draw clears
// the screen to opaque black.
#include <cstdint>
#include <string>

#include "scene/process/process.h"
#include "script/host/script_host.h"

class CScriptProcess : public CProcess {
 public:
  CScriptProcess();
  bool update(double dt) override;
  bool draw() override;
  // The links' message hook: wheel to arrow keys, hover, decide and cancel.
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  std::string text;
  int32_t state = 0;
};

// The host's event callback: a push creates a "Script" process, a pop releases the top
// process, a return answers whether the top process is a "Script".
int OnScriptEvent(CScriptManager* host, int code, int flag, uintptr_t user);

// What the "Script" process's draw asks of the device; the start-up installs it.
void SetScriptClearLink(void (*clear_to_black)());
