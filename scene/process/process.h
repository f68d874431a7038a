#pragma once
// A process is one running mode of the program (the scenario player "Script", the system menu
// "SystemMenu", the camp "Camp", the battle "Battle", ...). Creating one pushes it on the
// process stack, destroying it removes it; the stack lists processes but never owns them.
#include <cstdint>
#include <string>

#include "platform/win/window_handle.h"

class CProcess {
 public:
  explicit CProcess(const char* name);
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Advances the process by dt seconds. Only the system menu's answer is used: it decides
  // whether the process below it is updated too.
  virtual bool update(double dt);
  virtual bool draw();
  // A window message offered to the top process: true lets the window procedure go on with it,
  // false ends its handling with result 0.
  virtual bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  virtual void reserved();

  // Drops one reference; the last one deletes the process.
  void Release();

  bool is_named(const char* other) const;
  const std::string& get_name() const { return name; }

  std::string name;  // compared byte for byte
  int refCount = 1;  // owners that share a process count it
  uint8_t active = 1;   // the frame updates the top process only when set
  uint8_t visible = 1;  // the frame draws the top process only when set
};
