#pragma once
// The "Script" process on a counting script, with the input singleton reading window messages,
// silent sound, a test clock of frame times and the shell's links recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "script/script_process.h"
#include "tests/script/script_test_host.h"

namespace script_test {

class ScriptProcessTest : public ScriptHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a script whose loop counts its runs in the global "runs" and always waits.
  CScriptProcess* StartCountingScript();
  int ScriptRuns();

  static void Key(uint32_t virtual_key, bool down);
  static void Button(int button, bool down);
  static void Wheel(int delta);
  // One poll of the input and one update of the top process.
  void Frame(double dt = 1.0 / 60);
  // A key pressed for one frame and released on the next.
  void Tap(uint32_t virtual_key);
  void Click(int button);

  // A committed page on the lower window: waiting, open and current, one line.
  static void CommitTestPage();

  platform::win::POINT pointer_{100, 100};
  bool inside_ = true;
  bool dialog_ = false;
  bool windowed_ = true;
  bool toplevel_menu_ = false;
  std::map<int, uint32_t> custom_keys_;
  std::vector<std::string> effects_;
  std::vector<std::pair<uint32_t, intptr_t>> sent_keys_;
  std::vector<int> cursor_shapes_;
};

}  // namespace script_test
