#pragma once
// The effect test scene on the sample archive with a headless device, its controls reading a
// snapshot the test writes: keys, mouse buttons and pad buttons held now (the previous frame's
// are kept by Frame), the cursor, and what the scene asks of the shell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/input/input_snapshot.h"
#include "scene/process/process.h"
#include "scene3d/brannit/eff_test.h"
#include "scene3d/brannit/eff_test_process.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace eff_test_support {

inline constexpr char kSampleFigure[] = "ENEMY\\UNIT21000140";

class EffTestScene : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The "EffTest" process on top of the stack (above a "Script" process when `with_script`),
  // built by Create.
  bool MakeScene(const char* field, const char* character, bool with_script = false);
  brannit::CEffTest& Scene() { return *process_->main; }
  std::shared_ptr<brannit::CObject> Figure() { return Scene().character.lock(); }
  brannit::float3 FigureAt() { return *Figure()->GetPosition(); }

  // One update of the process; then what is held becomes the previous frame's and the mouse
  // movement is spent.
  void Frame(double dt = 1.0 / 60.0);
  void Hold(uint32_t key, bool down = true) { input_.keys[key] = down ? kInputDown : 0; }
  void HoldButton(int button, bool down = true) { input_.mouse.buttons[button] = down ? kInputDown : 0; }
  void HoldPad(int button, bool down = true) { input_.pad.joystick.buttons[button] = down ? kInputDown : 0; }
  void ReleaseAll();

  test_support::TempFolder folder_;
  InputSnapshot input_;
  platform::win::POINT screen_cursor_{100, 100};
  platform::win::POINT client_cursor_{32, 32};
  int requested_cursor_ = 0;
  std::vector<int> cursor_types_;
  char typed_[80] = {};
  brannit::CEffTestProc* process_ = nullptr;
  std::unique_ptr<CProcess> script_;
};

}  // namespace eff_test_support
