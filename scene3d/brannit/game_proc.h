#pragma once
// The process that hosts one game main on the process stack. Right after creation the scenario
// player stays on top; while the host is on top it first draws the process beneath it as a
// background.
#include <memory>
#include <string>

#include "scene3d/brannit/game_main.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace brannit {

// Draws the process the host stands on, when the host is on top (see the definition for which).
void DrawBackgroundProcess(CProcess* host, const std::string& name);

template <class Main>
class CGameProc : public CProcess {
 public:
  // `instance_slot` is where the creator refers to this process; it is cleared on destruction.
  CGameProc(const char* name, CProcess** instance_slot)
      : CProcess(name), main(std::make_shared<Main>(name)), instance_slot(instance_slot) {
    if (this->instance_slot != nullptr) *this->instance_slot = this;
    if (CProcess* script = FindProcessByName("Script")) BringProcessToTop(script);
  }
  ~CGameProc() override {
    if (instance_slot != nullptr) *instance_slot = nullptr;
    main.reset();
  }

  bool update(double dt) override {
    if (main) {
      main->Prepare();
      main->Update(dt);
    }
    return true;
  }

  bool draw() override {
    DrawBackgroundProcess(this, main ? main->name : name);
    if (main) {
      main->Prepare();
      main->Draw();
    }
    return true;
  }

  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (!main) return true;
    main->Prepare();
    if (message == kActivateMessage && (wparam & 0xFFFF) != 0) main->OnActivate();
    return main->OnMessage(window, message, wparam, lparam) != 0;
  }

  void reserved() override {
    if (main) main->Idle();
  }

  static constexpr uint32_t kActivateMessage = 0x0006;

  std::shared_ptr<Main> main;
  CProcess** instance_slot;
};

}  // namespace brannit
