#include "tests/script/script_process_fixture.h"

#include "device/input/input_application.h"
#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/input/raw_input.h"
#include "platform/sound/audio_output.h"
#include "platform/win/messages.h"
#include "scene/process/process_stack.h"
#include "script/backlog/backlog_host.h"
#include "script/choices/scenario_hold_state.h"
#include "lua/lua.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_wait_state.h"
#include "script/process/scenario_wait_state.h"
#include "script/process/script_process_links.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"
#include "tests/script/message_window_fixture.h"
#include "tests/support/fake_window.h"
#include "vlib/files/resource_names.h"

namespace script_test {

void ScriptProcessTest::SetUp() {
  ScriptHostTest::SetUp();
  platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  velkor::sound::set_volume_settings({});
  message_window_test::ResetMessageWindowState();
  ResetMessageLog();
  ResetScenarioWaitState();
  ScriptProcessInput() = ScriptProcessInputState{};
  HoldCount = 0;
  LinkInputBlocked = 0;
  SystemFlagWord(kAdvEffectEnableFlag) = 1;
  SystemFlagWord(kMsgSkipLowCancelFlag) = 0;

  script_process_links_t links;
  // The links capture this fixture, so a test can change an answer at any time by setting a
  // member. TearDown replaces them with empty ones before the fixture is destroyed.
  links.pointer = [this](platform::win::POINT* client) {
    *client = pointer_;
    return inside_;
  };
  links.dialog_active = [this] { return dialog_; };
  links.toplevel_menu_open = [this] { return toplevel_menu_; };
  links.custom_key = [this](int slot) {
    const auto found = custom_keys_.find(slot);
    // A slot the test has not filled counts as key 0.
    return found == custom_keys_.end() ? 0u : found->second;
  };
  links.play_effect = [this](const char* name) { effects_.emplace_back(name); };
  links.send_key_down = [this](uint32_t key, intptr_t lparam) { sent_keys_.emplace_back(key, lparam); };
  links.set_cursor_type = [this](int shape) { cursor_shapes_.push_back(shape); };
  SetScriptProcessLinks(std::move(links));
  backlog_host_links_t backlog;
  backlog.play_effect = [this](const char* name) { effects_.emplace_back(name); };
  SetBacklogHostLinks(std::move(backlog));

  ASSERT_TRUE(test_support::StartInputOnFakeWindow());
  DIApplication::Poll();
  // Set after the first poll, so that each test's first frame begins with the wheel at rest.
  WheelAccumulator = WheelRestValue();
}

void ScriptProcessTest::TearDown() {
  ReleaseScript();
  // Processes are released from the top down. The loop ends only because Release takes the process
  // off this stack.
  auto& stack = ProcessStack();
  while (!stack.empty()) stack.back()->Release();
  DIApplication::Terminate();
  platform::input::SetRawInputRefused(false);
  DIApplication::SetActiveWindowQuery(nullptr);
  SetScriptProcessLinks({});
  SetBacklogHostLinks({});
  ResetBacklogHostStore();
  ResetMessageLog();
  ResetScenarioWaitState();
  message_window_test::ResetMessageWindowState();
  StopAllVoices();
  DestroyDirectSound();
  velkor::sound::set_volume_settings({});
  platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  ScriptHostTest::TearDown();
}

CScriptProcess* ScriptProcessTest::StartCountingScript() {
  // Only the label "top" exists and the jump does nothing. Each loop call adds one to the global
  // "runs", which is nil until the first call.
  WriteScript("count",
              "function _count_exist_(l) return l == 'top' end\n"
              "function _count_jump_(l) end\n"
              "function _count_loop_(l) runs = (runs or 0) + 1 return nil end\n");
  script_host_links_t links;
  links.event_callback = OnScriptEvent;
  SetScriptHostLinks(links);
  InitScript();
  if (!ExecScript(GetResourcePathA(6, "count"), "top")) return nullptr;
  // Gives null when the process on top is of another type, as it does above when the script does
  // not start, so callers must check the result.
  return dynamic_cast<CScriptProcess*>(GetTopProcess());
}

int ScriptProcessTest::ScriptRuns() {
  // The "or 0" covers the time before the first loop run; a nil would not convert to a number.
  const std::string value = Eval("runs or 0");
  return std::stoi(value);
}

void ScriptProcessTest::Key(uint32_t virtual_key, bool down) {
  DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, virtual_key, 0);
}

void ScriptProcessTest::Button(int button, bool down) {
  using namespace platform::win;
  const UINT message = button == 0 ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
  // Button 0 is the left one and any other value the right. A press carries the bit of the held
  // button, 1 or 2, and a release carries 0.
  DIApplication::HandleMessage(message, down ? (button == 0 ? 1 : 2) : 0, 0);
}

void ScriptProcessTest::Wheel(int delta) {
  // The wheel message holds its delta in the high word: 120 becomes 0x00780000.
  DIApplication::HandleMessage(platform::win::WM_MOUSEWHEEL, static_cast<platform::win::WPARAM>(delta << 16), 0);
}

void ScriptProcessTest::Frame(double dt) {
  // Time moves on before the poll, so the input read in this frame carries this frame's time. With
  // no process on the stack the frame still polls.
  DIApplication::AdvanceClock(dt);
  DIApplication::Poll();
  if (CProcess* top = GetTopProcess()) top->update(dt);
}

void ScriptProcessTest::Tap(uint32_t virtual_key) {
  // Press and release each get a frame of their own; sent before a single poll, the press could be
  // missed.
  Key(virtual_key, true);
  Frame();
  Key(virtual_key, false);
  Frame();
}

void ScriptProcessTest::Click(int button) {
  Button(button, true);
  Frame();
  Button(button, false);
  Frame();
}

void ScriptProcessTest::CommitTestPage() {
  MessageWindowRecord& window = CurrentMessageWindow();
  window.state = kWindowOpenCurrent;
  window.line_counter = 1;
  // Both page-wait fields are set, so the current wait and its saved copy agree.
  g_PageWait.PageWait = 1;
  g_PageWait.PageWaitSaved = 1;
}

}  // namespace script_test
