/*
 * Runs each choice test on freshly reset global state, with the services that choices call
 * replaced by recorders. SetUp starts the script host, resets the state and installs callbacks
 * that write to the fixture's fields or answer from them. A test steers the code through mouse and
 * auto_move, then reads sounds, the counters or Backlog(). TearDown resets again and clears the
 * callbacks before the host goes down.
 */
#pragma once
// The choice, link and message-box state put back after every test, with the sounds they play
// and the message-window calls they make recorded.
#include <string>
#include <vector>

#include "device/sprite/scene_layers.h"
#include "menu2/callback_menu.h"
#include "platform/win/key_state.h"
#include "platform/win/message_queue.h"
#include "script/choices/choice_replay.h"
#include "script/choices/choice_services.h"
#include "script/choices/link_input_hook.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "script/choices/select_menu.h"
#include "lua/script_variables.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/script/script_test_host.h"

namespace choice_test {

class ChoiceTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Reset();
    choice_services_t services;
    services.play_sound_effect = [this](const char* name) { sounds.push_back(name); };
    services.set_cursor_type = [this](int type) { cursor_type = type; };
    services.place_cursor = [this](platform::win::POINT p) { placed.push_back(p); };
    services.mouse_position = [this] { return mouse; };
    services.open_backlog_by_key = [this] { ++backlog_requests; };
    services.mark_save_point = [this] { ++save_points; };
    services.choice_closed = [this] { ++choices_closed; };
    services.cursor_auto_move = [this] { return auto_move; };
    SetChoiceServices(services);
  }
  void TearDown() override {
    Reset();
    // The callbacks hold this fixture's address, so they must not stay installed after it is gone.
    SetChoiceServices({});
    ScriptHostTest::TearDown();
  }

  static void Reset() {
    // The pointers are copied first, because deleting a menu can change the list being walked.
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    ResetChoiceMenus();
    ResetLinks();
    ResetLinkWheelRemainder();
    ChoiceRecord.clear();
    ChoiceReplayIndex = 0;
    UntilNextStop = 0;
    StopReached = 0;
    g_ScenarioModes.restoring = false;
    HoldCount = 0;
    LinkInputBlocked = 0;
    SceneLayerList().clear();
    GetMessageWindow().log.clear();
    GetMessageWindow().backlog.reset();
    ResetSystemFlagsToStart();
    ClearScriptVars();
    platform::win::ClearKeyStates();
    platform::win::ResetMessageQueue();
  }

  // The backlog's entries as "name: line|line".
  static std::vector<std::string> Backlog() {
    std::vector<std::string> out;
    for (const CMessageEntry& entry : GetMessageWindow().log) {
      std::string text = entry.name + ":";
      // A "|" follows each line, the last one too, and no space is added after the colon: the name
      // 選択 with the line " Leave " gives "選択: Leave |".
      for (const std::string& line : entry.lines) text += line + "|";
      out.push_back(text);
    }
    return out;
  }

  std::vector<std::string> sounds;
  std::vector<platform::win::POINT> placed;
  platform::win::POINT mouse{0, 0};
  // Starts at -1 so that a call setting type 0 can be told from no call.
  int cursor_type = -1;
  int backlog_requests = 0;
  int save_points = 0;
  int choices_closed = 0;
  bool auto_move = false;
};

}  // namespace choice_test
