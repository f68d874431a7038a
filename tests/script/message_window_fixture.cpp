/*
 * Puts the globals that the message window code shares back to their start around each test, and
 * supplies a sprite writer and a recording line sink. The reset runs after the host fixture's
 * SetUp and before its TearDown, so a test neither inherits state nor leaves any behind. The sink
 * needs no font: it measures ten pixels a byte and keeps every placement in a vector for the test
 * to compare.
 */
#include "tests/script/message_window_fixture.h"

#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/screen_metrics.h"
#include "script/message_window/window_planes.h"
#include "script/records/read_record.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/device/sprite_test_file.h"

namespace message_window_test {

void ResetMessageWindowState() {
  ResetSystemFlagsToStart();
  for (int i = 0; i < 2; ++i) {
    ResetMessageWindow(i);
    // A name left over would make SetMessageFrame take an equal name in the next test for
    // unchanged and skip its rebuild.
    g_MessageWindows[i].frame_name.clear();
    g_MessageWindows[i].background_name.clear();
  }
  g_MessagePage = MessagePageState{};
  g_PageWait = PageWaitState{};
  g_SavePoint = SavePointState{};
  ClearTextRuns();
  g_PageTiming = PageTiming{};
  g_MessageArea = ScenarioMessageArea{};
  g_ScenarioModes = ScenarioModes{};
  g_ReadPageState = ReadPageState{};
  // Tests give links that capture their own locals by reference, so these must be dropped before
  // anything can call them again.
  SetMessageWindowLinks({});
  SetScenarioSettingsLinks({});
  g_ButtonBarHooks = ButtonBarHooks{};
  DropButtonSprites();
  for (int i = 0; i < kButtonCount; ++i) {
    g_ButtonBar.state[i] = 0;
    g_ButtonBar.enabled[i] = false;
  }
  ClearButtonBarCaches();
  g_ButtonBar.shown = 0.0;
  g_ButtonBar.pressed = kNoButton;
  g_ButtonBar.gate = KeyRepeatGate{};
  WindowFadeTime = 0.0f;
  OverrideWindowTextureCaps(nullptr);
  OverrideScreenMetrics({});
  ReleaseEnterCursor();
  ResetMessageLog();
}

void MessageWindowTest::SetUp() {
  ScriptHostTest::SetUp();
  ResetMessageWindowState();
}

// Runs in the reverse order of SetUp, so the windows are reset while the host still stands.
void MessageWindowTest::TearDown() {
  ResetMessageWindowState();
  ScriptHostTest::TearDown();
}

void MessageWindowTest::WriteSprite(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& animations) {
  sprite_test::File file;
  for (const auto& [animation, script] : animations) file.animations.push_back({animation, script});
  program_.write("sprite/" + name + ".spr", file.Bytes());
}

int RecordingSink::Measure(std::string_view text) {
  int bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A closed tag is skipped whole: i lands on the bracket and the loop steps past it. An
    // unclosed one counts as plain bytes, so "[c]ab" gives 20 and "[ab" gives 30.
    if (text[i] == '[') {
      const size_t close = text.find(']', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    ++bytes;
  }
  return bytes * 10;
}

void RecordingSink::Queue(int x, int y, uint32_t colour, std::string_view text, bool advance) {
  queued.push_back({x, y, colour, std::string(text), advance});
}
// The typed flag is kept in the field called advance, since all four lists share one record type.
void RecordingSink::Ruby(int x, int y, uint32_t colour, std::string_view text, bool typed) {
  ruby.push_back({x, y, colour, std::string(text), typed});
}
void RecordingSink::EndPoint(int x, int y, std::string_view text) { ends.push_back({x, y, 0, std::string(text), false}); }
void RecordingSink::Draw(int x, int y, uint32_t colour, uint32_t*, const std::string& text) {
  drawn.push_back({x, y, colour, text, false});
}

}  // namespace message_window_test
