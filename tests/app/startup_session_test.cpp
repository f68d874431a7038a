// The real start-up with its real services, driven as a user would: its early ends (crash
// check, consent, launcher, device failure), window sounds and music, the system menu (a save
// and its load played through on the sample), and the end of the session (a termination signal)
// in every state the game can be in.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/disguise/screen_disguise.h"
#include "app/settings/settings.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "battle/main/turn_logic.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "device/sprite/scenario_layer_list.h"
#include "menu2/grid_menu.h"
#include "platform/imgui/dialog_renderer.h"
#include "platform/sound/audio_output.h"
#include "platform/win/dialog.h"
#include "platform/win/cursor.h"
#include "platform/win/end_session.h"
#include "platform/win/menu.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "save/format/save_body.h"
#include "save/format/save_slot_info.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/menus/system_menu.h"
#include "save/save_engine.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_services.h"
#include "script/choices/links.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_wait_state.h"
#include "tests/app/idle_window_services.h"
#include "tests/support/idle_turn_logic.h"
#include "script/process/scenario_wait_state.h"
#include "script/script_stack.h"
#include "script/title/title_process.h"
#include "tests/app/real_startup.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/links_record.h"
#include "vlib/files/pak_writer.h"

namespace {

namespace win = platform::win;
using real_startup::answerDialog;
using real_startup::Player;
using real_startup::PlayerStep;
using real_startup::RealStartup;
using real_startup::StartLauncherShowOthers;
using real_startup::TitleOnTopAndAwake;
using real_startup::PageWaitsForTheReader;
using real_startup::whileRunning;

// A mono 16-bit 44.1 kHz WAV of a steady level.
std::string SteadyWav(int16_t level, uint32_t samples) {
  // Bytes go out lowest first, whatever the host's own order, because char(v) keeps just the low
  // eight bits. 44100 is 0xAC44, so u32 writes 44 AC 00 00 in hex.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  // The cast keeps the bit pattern of a negative level. Two bytes are added per sample, so 22050
  // samples make 44100 bytes, half a second of sound.
  for (uint32_t i = 0; i < samples; ++i) data += u16(static_cast<uint16_t>(level));
  // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make the 36. For 44100 bytes of data it is 44136. The byte rate
  // 88200 is 44100 samples of two bytes, and the block size 2 is one mono sample.
  return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(44100) +
         u32(88200) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) + data;
}

// A signal from another thread, as the session manager sends it, some time later.
class LateSignal {
 public:
  // One object carries one signal. Assigning to a thread that is still joinable ends the program,
  // so a second call on the same object is not allowed. The call returns at once and the wait
  // happens on the thread.
  void send(int signal, int afterMs) {
    // Both values are captured by copy, since the thread goes on after send has returned and its
    // parameters are gone.
    thread_ = std::thread([signal, afterMs] {
      usleep(static_cast<useconds_t>(afterMs) * 1000);
      // The signal goes to the process as a whole, as one from outside would. raise would deliver
      // it to this helper thread instead.
      kill(getpid(), signal);
    });
  }
  // Destroying a joinable thread ends the program, so it is joined here; a test that never called
  // send has nothing to join. The join also means the signal has been sent before the test is
  // left, so it cannot go off during a later one.
  ~LateSignal() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

TEST_F(RealStartup, F12PlaysTheScreenshotSoundAndDeactivationPausesTheMusic) {
  // The steady level of 12000 makes the sound easy to find in the mix: it lies far above the 1000
  // the test asks for, which leaves room for a volume setting that lowers it.
  program.write("sound/se005.wav", SteadyWav(12000, 22050));
  WriteSettingDword(1, kMainSettingsKey, "PauseInactive");
  // Nothing pulls the mixer: the test reads what it would have played.
  platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
  // The -1 values mean "never read". If the sixth call is not reached, all three expectations
  // below fail instead of passing by chance.
  int peak = -1;
  int musicPausedBefore = -1;
  int musicPausedAfter = -1;
  // The work is spread over numbered calls because a posted message is handled only when the loop
  // gets to it. The key goes in on call 3, and its sound is looked for on call 6.
  whileRunning = [&](int call) {
    if (call == 3) {
      win::PostMessage(mainWindow, win::WM_KEYDOWN, win::VK_F12, 0);
    } else if (call == 6) {
      // Stereo output: 4096 frames of two interleaved samples each.
      std::vector<int16_t> out(2 * 4096);
      g_DirectSound->device()->render(out.data(), 4096);
      peak = 0;
      // The sample is widened to int first, so that -32768 gives 32768, which an int16_t cannot
      // hold.
      for (int16_t sample : out) peak = std::max(peak, std::abs(static_cast<int>(sample)));
      musicPausedBefore = GetMusicPlayer().paused();
      // Sent, not posted: the window procedure has finished with the message when this returns, so
      // the paused state can be read on the next line and compared with the one read just before.
      win::SendMessage(mainWindow, win::WM_ACTIVATEAPP, 0, 0);
      musicPausedAfter = GetMusicPlayer().paused();
      // This message ends the game without the quit question that WM_CLOSE would bring up.
      win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
    }
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  // The output kind is set for the whole process, so it is put back for the tests that run after
  // this one.
  platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  EXPECT_GT(peak, 1000) << "se005 was not mixed";
  EXPECT_EQ(musicPausedBefore, 0);
  EXPECT_EQ(musicPausedAfter, 1);
  EXPECT_EQ(safetyQuit, 0);
}

// Every links record the shell hands down is installed member by member by the real start-up;
// a subsystem that does not exist yet is installed as a placeholder that says so.
TEST_F(RealStartup, InstallsEveryMemberOfEveryLinksRecord) {
  // The placeholder text makes the comparison with an empty list fail if the callback never runs.
  std::vector<std::string> leftOut{"not read"};
  std::vector<std::string> records;
  bool done = false;
  whileRunning = [&](int) {
    // The callback can come again between the posted close and the end of the loop. exchange
    // returns the old value, so the first call sees false and goes on, and later ones return here.
    if (std::exchange(done, true)) return;
    leftOut = links_record::Uninstalled();
    records = links_record::InstalledRecords();
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  // The capture starts before the start-up, so that it also covers calls made while the records
  // are still being installed.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunGame(&safetyQuit));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(leftOut, std::vector<std::string>{}) << "members the start-up does not install";
  EXPECT_EQ(log.find(": not installed"), std::string::npos) << "a member called before the start-up installed it";
  // An empty list of missing members would also result if a record were never installed at all, so
  // each expected record is looked up by name as well.
  for (const char* record :
       {"backlog_host_links_t", "choice_services_t", "message_window_links_t", "scenario_reset_links_t",
        "scenario_settings_links_t", "script_process_links_t", "title_links_t", "scene_links::shell_links_t",
        "scene_links::input_links_t", "scene_links::script_links_t", "camera_input_links_t",
        "input_info::shell_links_t", "graphic::settings_links_t", "widget::scene_links_t", "stand_touch_links_t",
        "script_host_links_t", "battle_links_t", "save_engine_links_t", "frame_service::ShellLinks",
        "BalloonShellLinks", "SMenuShellLinks", "sound::volume_settings_t", "toplevel_links_t"}) {
    EXPECT_NE(std::find(records.begin(), records.end(), record), records.end()) << record;
  }
}

// The window's services and the battle's turn logic are the real ones once the game runs: none
// is left unset, none is the tests' idle stand-in this test program installs as it starts.
TEST_F(RealStartup, InstallsEveryWindowServiceAndEveryPartOfTheTurnLogic) {
  std::vector<std::string> missingServices{"not read"};
  std::vector<std::string> missingTurnParts{"not read"};
  std::vector<std::string> idleServices;
  // Starts as true, the failing value, so the check at the end cannot pass unless the callback has
  // run.
  bool idleTurnPart = true;
  bool done = false;
  whileRunning = [&](int) {
    if (std::exchange(done, true)) return;
    missingServices = MissingWindowServices();
    missingTurnParts = velkor::battle::missing_turn_logic();
    idleTurnPart = test_support::any_idle_turn_part(velkor::battle::turn_logic());
    // Services are told apart by address: one that still points to the same object as the idle set
    // was not replaced. The const void* pairs let pointers of different types share one array.
    const WindowServices now = Services();
    const WindowServices idle = IdleWindowServices();
    const std::pair<const void*, const void*> pairs[] = {
        {now.disguise, idle.disguise}, {now.input, idle.input},       {now.display, idle.display},
        {now.cursor, idle.cursor},     {now.sound, idle.sound},       {now.scenario, idle.scenario},
        {now.menus, idle.menus},       {now.shell, idle.shell}};
    // Same order as the pairs above, because the loop uses one index for both. A service added to
    // one list must be added at the same place in the other.
    const char* names[] = {"disguise", "input", "display", "cursor", "sound", "scenario", "menus", "shell"};
    for (std::size_t i = 0; i < std::size(pairs); ++i)
      if (pairs[i].first == pairs[i].second) idleServices.push_back(names[i]);
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_EQ(missingServices, std::vector<std::string>{});
  EXPECT_EQ(idleServices, std::vector<std::string>{}) << "window services the start-up left idle";
  EXPECT_EQ(missingTurnParts, std::vector<std::string>{});
  EXPECT_FALSE(idleTurnPart);
}

// What a choice, a link choice and the message box ask of the message windows, answered by the
// services the real start-up installs.
TEST_F(RealStartup, ChoiceServicesReachTheMessageWindowsAndTheShell) {
  // The results start with values the expectations reject, so a service that does nothing shows up
  // as a failure.
  std::vector<std::string> entryLines;
  std::string entryName = "not read";
  std::string speakerAfterClose = "not read";
  int counterAfterClose = 0;
  bool savePointMarked = false;
  bool guardRunning = false;
  bool guardAfterItEnds = true;
  bool modalDuringMenuLoop = false;
  bool modalAfterMenuLoop = true;
  int stateAfterClose = -1;
  bool buttonsUsable = true;
  bool done = false;
  whileRunning = [&](int) {
    if (std::exchange(done, true)) return;
    const choice_services_t& services = ChoiceServices();
    // The log's current entry is emptied first, so the lines and the name read after the flush can
    // only come from what is queued here.
    ResetMessageEntry(GetMessageWindow().current);
    MessageWindowRecord& window = CurrentMessageWindow();
    window.speaker_name = "Rina";
    window.queued_lines = {"質問です"};
    // The flush has to move the queued line into the log's current entry together with the
    // speaker's name, and leave the queue empty. All three are checked.
    services.flush_queued_lines();
    entryLines = GetMessageWindow().current.lines;
    entryName = GetMessageWindow().current.name;
    EXPECT_TRUE(window.queued_lines.empty());

    // Any value but -1 would do: closing the choice must set the counter to -1 and clear the
    // speaker's name, and a 3 left standing would show that it did not.
    window.line_counter = 3;
    services.choice_closed();
    counterAfterClose = window.line_counter;
    speakerAfterClose = window.speaker_name;

    // Cleared first, so that a request left over from the running script is not taken for the
    // service's work.
    g_SavePoint.snapshot_requested = false;
    services.mark_save_point();
    savePointMarked = g_SavePoint.snapshot_requested;

    // The guard is read once with time left and once with none. The time is set directly, so the
    // test does not depend on how long a frame takes.
    g_ScenarioWait.ClickBlockTime = 0.2;
    guardRunning = services.input_guard_running();
    g_ScenarioWait.ClickBlockTime = 0.0;
    guardAfterItEnds = services.input_guard_running();

    // Enter and exit are sent as a pair. Each is handled before the next line reads the modal
    // state, and the exit takes the window out of the menu loop again before the game is closed.
    win::SendMessage(mainWindow, win::WM_ENTERMENULOOP, 0, 0);
    modalDuringMenuLoop = services.modal_loop();
    win::SendMessage(mainWindow, win::WM_EXITMENULOOP, 0, 0);
    modalAfterMenuLoop = services.modal_loop();

    int buttonsTop = -1;
    buttonsUsable = services.message_buttons_top(&buttonsTop);

    // The window is put into its open state by hand, so that the immediate close has something to
    // change.
    window.state = kWindowOpenCurrent;
    services.close_message_window_now();
    stateAfterClose = window.state;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_EQ(entryLines, std::vector<std::string>{"質問です"});
  EXPECT_EQ(entryName, "Rina");
  EXPECT_EQ(counterAfterClose, -1);
  EXPECT_EQ(speakerAfterClose, "");
  EXPECT_TRUE(savePointMarked);
  EXPECT_TRUE(guardRunning);
  EXPECT_FALSE(guardAfterItEnds);
  EXPECT_TRUE(modalDuringMenuLoop);
  EXPECT_FALSE(modalAfterMenuLoop);
  EXPECT_EQ(stateAfterClose, kWindowClosed);
  EXPECT_FALSE(buttonsUsable) << "no window shown: the choice may use the whole game area";
}

// F6 toggles the system menu over the game through the window's accelerator; while a question
// asked from it is open the command is greyed, and F6 leaves both open.
TEST_F(RealStartup, F6OpensAndClosesTheSystemMenuButNotUnderAQuestionAskedFromIt) {
  bool openedByF6 = false;
  bool overlayLived = false;
  bool closedByF6 = false;
  bool overlayEnded = false;
  bool reopened = false;
  bool quitQuestionInGroup = false;
  bool keptUnderTheQuestion = false;
  whileRunning = [&](int call) {
    // Posted so that it passes through the message loop, where accelerators are translated. A sent
    // key would go straight to the window procedure and miss them.
    auto f6 = [] { win::PostMessage(mainWindow, win::WM_KEYDOWN, win::VK_F6, 0); };
    if (call == 3) {
      f6();
    } else if (call == 8) {
      openedByF6 = velkor::save::IsSystemMenuOpen();
      // The menu has two parts, the entry on the toplevel stack and the "SystemMenu" process. Both
      // are checked on opening and on closing, so neither can be left behind alone.
      overlayLived = FindProcessByName("SystemMenu") != nullptr;
      f6();
    } else if (call == 13) {
      closedByF6 = velkor::save::toplevel_stack().empty();
      overlayEnded = FindProcessByName("SystemMenu") == nullptr;
      f6();
    } else if (call == 18) {
      reopened = velkor::save::IsSystemMenuOpen();
      // With the menu open, the close request must put the quit question on top of it. The stack
      // then holds two entries: the menu and the question.
      win::PostMessage(mainWindow, win::WM_CLOSE, 0, 0);
    } else if (call == 22) {
      // Reading this on call 22 shows that the question really was up before the next F6. Without
      // it, the last check could not tell a greyed command from a question that came late.
      quitQuestionInGroup = velkor::save::IsQuitQuestionOpen() && velkor::save::IsSystemMenuGroupOpen() &&
                            velkor::save::toplevel_stack().size() == 2;
      f6();
    } else if (call == 27) {
      keptUnderTheQuestion = velkor::save::IsSystemMenuOpen() && velkor::save::IsQuitQuestionOpen();
      win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
    }
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_TRUE(openedByF6);
  EXPECT_TRUE(overlayLived);
  EXPECT_TRUE(closedByF6);
  EXPECT_TRUE(overlayEnded);
  EXPECT_TRUE(reopened);
  EXPECT_TRUE(quitQuestionInGroup);
  EXPECT_TRUE(keptUnderTheQuestion);
}

// Finds an open toplevel by its actual type, or gives null if there is none. The shared pointer
// keeps the menu alive while the caller looks at it, even if the stack drops it.
template <class Menu>
std::shared_ptr<Menu> OpenToplevel() {
  for (const auto& menu : velkor::save::toplevel_stack()) {
    if (auto found = std::dynamic_pointer_cast<Menu>(menu)) return found;
  }
  return nullptr;
}

// A page waits for the reader in its open window, and the log has taken its lines in.
bool PageShown() {
  const CMessageWindow& log = GetMessageWindow();
  return PageWaitsForTheReader() && CurrentMessageWindow().state == kWindowOpenCurrent && !log.log.empty() &&
         log.current.lines.empty();
}

// The label is a fixed-size field in the save header, so its size is passed along to bound the
// read.
std::string EngineLabel() {
  const velkor::save::SaveHeader& header = velkor::save::OrdinarySaveBody().header;
  return velkor::save::TextField(header.label, sizeof header.label);
}

// Slots count from 0, so the player's second slot is 1, and the number must lie within the table.
// "(empty)" keeps an unused slot apart from a save whose label is blank.
std::string SlotLabel(int slot) {
  const velkor::save::SaveSlotInfo& info = velkor::save::save_slot_info_table()[static_cast<size_t>(slot)];
  return info.exists ? velkor::save::TextField(info.header.label, sizeof info.header.label) : "(empty)";
}

// Returns a copy, so a page kept for later comparison does not change when the log does. The empty
// case is handled first because back() on an empty log is undefined.
std::vector<std::string> LastPageLines() {
  const CMessageWindow& log = GetMessageWindow();
  return log.log.empty() ? std::vector<std::string>{} : log.log.back().lines;
}

// The open menu's cursor is on the first page's second slot (slots run down the first column).
template <class Menu>
bool CursorOnSecondSlot() {
  auto menu = OpenToplevel<Menu>();
  if (!menu || !menu->current_grid()) return false;
  const menu2::CMenu2::Cell cell = menu->current_grid()->GetCursor();
  return menu->current_page == 0 && cell.line == 0 && cell.index == 1;
}

// Compares just the first line, which is enough to tell the save notice from the load question.
// With no box open, or a box without lines, the answer is false, so it can be asked on any frame.
bool FirstBoxLineIs(const char* text) {
  auto box = velkor::save::FindMessageBox();
  if (box == velkor::save::toplevel_stack().end()) return false;
  menu2::CMenu2& lines = *(*box)->widget;
  return lines.GetCurrentLineSize() > 0 && lines.LineItem(0)->text == text;
}

// A whole round on the sample as a player plays it: a new game from the title into scene01, on
// past the choice and the save point after it; F6, セーブ, the second slot, the notice closed; the
// scene goes on to its link choice; F6, ロード, the second slot, "はい" (Y): the scene is back at the
// saved label and shows the page after it again. The scene's layers go with the game's end.
TEST_F(RealStartup, F6SavesToASlotAndLoadsItBackToTheSavedLabel) {
  // Overwriting lets the copy succeed even if an archive of that name already lies in the program
  // folder.
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  using velkor::save::load_menu_t;
  using velkor::save::save_menu_t;
  using velkor::save::system_menu_t;
  std::vector<std::string> pageAfterTheSavePoint{"not read"};
  std::string slotLabels;
  std::string frameLabelBeforeLoad;
  Player player;
  // Makes a step's action out of a key. The key is captured by value because the action runs long
  // after this call.
  auto tap = [](SDL_Scancode key) { return [key] { Player::tap(key); }; };
  // The steps are taken in order. Each pairs the state to be reached with the input that should
  // lead there, and its name is what stoppedAt reports if that state never comes. The first step
  // has no input because the title appears by itself.
  player.follow({
      {"the title", TitleOnTopAndAwake, nullptr},
      // "はじめから" on the sample's title.
      {"a new game", [] { return !TitleOnTopAndAwake(); }, [] { Player::click(640, 402); }, 50},
      {"the choice's save point and the page after it",
       [] { return EngineLabel() == "after_choice" && PageShown(); }, tap(SDL_SCANCODE_RETURN), 15},
      {"the system menu", velkor::save::IsSystemMenuOpen,
       [&] {
         // Read while the page is still on show, before the menu opens and the save is made. This
         // is what the page after the load is compared with.
         pageAfterTheSavePoint = LastPageLines();
         Player::tap(SDL_SCANCODE_F6);
       }},
      {"the save menu", [] { return OpenToplevel<save_menu_t>() != nullptr; }, tap(SDL_SCANCODE_RETURN)},
      {"the save menu's second slot", CursorOnSecondSlot<save_menu_t>, tap(SDL_SCANCODE_DOWN)},
      {"the notice", [] { return FirstBoxLineIs("ゲームデータを保存しました。"); },
       tap(SDL_SCANCODE_RETURN)},
      {"the game again", [] { return velkor::save::toplevel_stack().empty(); }, tap(SDL_SCANCODE_RETURN)},
      {"the link choice after the page", [] { return g_Links.mode != 0; }, tap(SDL_SCANCODE_RETURN), 15},
      {"the system menu again", velkor::save::IsSystemMenuOpen,
       [&] {
         // Read after the save and before the load: by now the second slot must hold the save, and
         // the first must still be empty.
         slotLabels = SlotLabel(0) + "|" + SlotLabel(1);
         // The frame's label shows that the scene has moved on from the saved place. It is "top"
         // here, so finding "after_choice" later can only come from the load. A null label becomes
         // an empty string, since a std::string must not be built from null.
         frameLabelBeforeLoad = GetScriptStackLabel(0) ? GetScriptStackLabel(0) : "";
         Player::tap(SDL_SCANCODE_F6);
       }},
      {"the load entry",
       [] {
         // Return straight after opening the menu led to the save menu earlier, so the cursor
         // starts on that entry and one Down brings it to index 1, the load entry.
         auto menu = OpenToplevel<system_menu_t>();
         return menu && menu->widget->GetCursor().index == 1;
       },
       tap(SDL_SCANCODE_DOWN)},
      {"the load menu", [] { return OpenToplevel<load_menu_t>() != nullptr; }, tap(SDL_SCANCODE_RETURN)},
      {"the load menu's second slot", CursorOnSecondSlot<load_menu_t>, tap(SDL_SCANCODE_DOWN)},
      {"the load question", [] { return FirstBoxLineIs("『夕暮れの部屋・選んだあと』を"); },
       tap(SDL_SCANCODE_RETURN)},
      {"the game after the load", [] { return velkor::save::toplevel_stack().empty() && PageShown(); },
       tap(SDL_SCANCODE_Y)},
  });
  std::string resumedFile = "not read";
  std::string resumedLabel = "not read";
  std::string engineLabel = "not read";
  std::vector<std::string> resumedPage;
  size_t pagesSinceLoad = 0;
  int linkMode = -1;
  bool done = false;
  whileRunning = [&](int call) {
    // play is asked again on each call until it has nothing more to do. Checking done first keeps
    // the results from being read twice while the posted close is on its way.
    if (done || player.play(call)) return;
    done = true;
    resumedFile = GetScriptStackFile(0) ? GetScriptStackFile(0) : "";
    resumedLabel = GetScriptStackLabel(0) ? GetScriptStackLabel(0) : "";
    engineLabel = EngineLabel();
    resumedPage = LastPageLines();
    pagesSinceLoad = GetMessageWindow().log.size();
    linkMode = g_Links.mode;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 180));
  // A round that stopped half way would make the comparisons below fail for reasons that mislead,
  // so the test ends here with the name of the step.
  ASSERT_EQ(player.stoppedAt(), "") << "the step the game never reached";
  EXPECT_EQ(slotLabels, "(empty)|after_choice") << "the second slot holds the save";
  EXPECT_EQ(frameLabelBeforeLoad, "top");
  EXPECT_EQ(resumedFile, "scene01");
  EXPECT_EQ(resumedLabel, "after_choice");
  EXPECT_EQ(engineLabel, "after_choice");
  // Without this check, two empty pages would count as equal and the next comparison would prove
  // nothing.
  ASSERT_EQ(pageAfterTheSavePoint.size(), 1u);
  EXPECT_EQ(resumedPage, pageAfterTheSavePoint);
  EXPECT_EQ(pagesSinceLoad, 1u) << "the page after the save point is the first since the load";
  EXPECT_EQ(linkMode, 0) << "the link choice the scene had gone on to is gone";
  EXPECT_EQ(safetyQuit, 0);
  // The layers the loaded scene made went with the game, before the device took their planes.
  EXPECT_TRUE(SceneLayerList().empty());
}

// The message bar's MENU button opens the system menu and, pressed again without activating,
// closes it; with no system menu open there is nothing to close.
TEST_F(RealStartup, TheBarsMenuButtonOpensAndClosesTheSystemMenu) {
  bool opened = false;
  bool openAfterPress = false;
  bool closed = false;
  bool closedAfterPress = true;
  bool refusedWithNoneOpen = true;
  bool done = false;
  // Everything happens in one call: a press takes effect before PressButton returns, so no frame
  // has to pass between pressing and reading. The second argument says whether the press activates
  // the button.
  whileRunning = [&](int) {
    if (std::exchange(done, true)) return;
    opened = PressButton(kMenuButton, true);
    openAfterPress = velkor::save::IsSystemMenuOpen();
    closed = PressButton(kMenuButton, false);
    closedAfterPress = !velkor::save::IsSystemMenuOpen() && velkor::save::toplevel_stack().empty();
    // The third press finds no menu and must report false. This tells "nothing to close" from
    // "closed".
    refusedWithNoneOpen = !PressButton(kMenuButton, false);
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(openAfterPress);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(closedAfterPress);
  EXPECT_TRUE(refusedWithNoneOpen);
}

// ---- the start-up's early ends --------------------------------------------------------------------

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// What the message boxes said and the answer they are to get. The entries at one index in captions
// and texts belong to the same box.
struct Boxes {
  std::vector<std::string> captions;
  std::vector<std::string> texts;
  int answer = win::IDOK;
};
// Kept at namespace level because the handler is a plain function and cannot carry a pointer to
// the test.
Boxes boxes;

// Stands in for the message box: nothing is shown and nobody is waited for. The caller gets the
// prepared answer whichever buttons it asked for, so a test must choose one that fits the
// question.
int RecordBox(HWND, const std::string& text, const std::string& caption, win::UINT) {
  boxes.texts.push_back(text);
  boxes.captions.push_back(caption);
  return boxes.answer;
}

// Runs the start-up with its dialogs and message boxes answered by the test. Each is recorded in
// the order it appears, so a test sees how far the start-up got and what it asked on the way. The
// answers must be set before RunGame.
class StartupBranches : public RealStartup {
 protected:
  void SetUp() override {
    RealStartup::SetUp();
    // The record outlives a single test, so boxes and answers from the one before are dropped
    // here.
    boxes = Boxes{};
    win::SetMessageBoxHandler(&RecordBox);
    answerDialog = [this](win::Dialog* dialog) {
      const int id = win::GetDialogLayout(dialog)->id;
      shown.push_back(id);
      // Just two answers are kept: one for the launcher, and one that any other dialog gets.
      const win::INT_PTR answer = id == kLauncherDialogLayout.id ? launcherAnswer : emergencyAnswer;
      win::EndDialog(dialog, answer);
      return answer;
    };
  }
  void TearDown() override { win::SetMessageBoxHandler(nullptr); }

  // Gives -1 if the read does not fill in a value, which no expectation here takes for a stored 0
  // or 1.
  int Setting(const char* name) {
    int value = -1;
    ReadSettingDword(kMainSettingsKey, name, &value);
    return value;
  }

  std::vector<int> shown;
  win::INT_PTR launcherAnswer = 1;
  win::INT_PTR emergencyAnswer = win::IDOK;
};

TEST_F(StartupBranches, AnUncleanEndAfterAKeptRunningPauseTurnsOnPauseInactiveAndCancelEndsAtOnce) {
  // A marker of 1 says that the last run did not end normally: it is 1 while the game runs, and
  // the normal shutdown sets it to 0.
  WriteSettingDword(1, kMainSettingsKey, "SafetyQuit");
  WriteSettingDword(1, kMainSettingsKey, "SafetyPause");
  // Starts at 0, so the 1 found afterwards must have been written by the start-up. It was written
  // even though the dialog was cancelled.
  WriteSettingDword(0, kMainSettingsKey, "PauseInactive");
  emergencyAnswer = win::IDCANCEL;
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_EQ(shown, std::vector<int>{kEmergencyDialogLayout.id});  // no launcher
  EXPECT_EQ(Setting("PauseInactive"), 1);
  EXPECT_EQ(safetyQuit, 1);  // nothing ran: the marker stays for the next start
}

TEST_F(StartupBranches, AnUncleanEndWithoutAPauseGoesOnToTheLauncher) {
  WriteSettingDword(1, kMainSettingsKey, "SafetyQuit");
  // The counterpart of the test before: the marker is the same but no pause was noted, so
  // PauseInactive must stay 0. The emergency dialog gets its default OK, and the cancelled
  // launcher then ends the run before a game starts.
  WriteSettingDword(0, kMainSettingsKey, "SafetyPause");
  WriteSettingDword(0, kMainSettingsKey, "PauseInactive");
  launcherAnswer = win::IDCANCEL;
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_EQ(shown, (std::vector<int>{kEmergencyDialogLayout.id, kLauncherDialogLayout.id}));
  EXPECT_EQ(Setting("PauseInactive"), 0);
}

TEST_F(StartupBranches, ConsentNoKeepsTheGameOfflineAndStoresTheAnswer) {
  // With both settings gone there is no stored answer, so the start-up has to ask. The answer No
  // must then store a 0 for each of them.
  DeleteSetting(SettingsRoot::User, kMainSettingsKey, "ConnectNetwork");
  DeleteSetting(SettingsRoot::User, kMainSettingsKey, "AutoUpdate");
  boxes.answer = win::IDNO;
  launcherAnswer = win::IDCANCEL;
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  // Must be an ASSERT: with no box recorded, reading the first caption below would go past the end
  // of the list.
  ASSERT_EQ(boxes.captions.size(), 1u);
  EXPECT_EQ(boxes.captions[0], Utf8(u8"確認"));
  EXPECT_EQ(Setting("ConnectNetwork"), 0);
  EXPECT_EQ(Setting("AutoUpdate"), 0);
  EXPECT_EQ(shown, std::vector<int>{kLauncherDialogLayout.id});
}

TEST_F(StartupBranches, LauncherCancelEndsBeforeAnythingRuns) {
  launcherAnswer = win::IDCANCEL;
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_EQ(shown, std::vector<int>{kLauncherDialogLayout.id});
  EXPECT_EQ(safetyQuit, -1);  // never written
  EXPECT_FALSE(win::IsWindow(mainWindow));
  EXPECT_TRUE(boxes.captions.empty());
}

TEST_F(StartupBranches, ADeviceThatCannotBeMadeShowsTheErrorBoxAndEnds) {
  WriteSettingDword(2, kMainSettingsKey, "DevType");  // a reference device: never available
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  ASSERT_EQ(boxes.captions.size(), 1u);
  EXPECT_EQ(boxes.captions[0], Utf8(u8"エラー"));
  // rfind with position 0 tests whether the text starts this way. What follows the first sentence
  // is left open and printed if the check fails.
  EXPECT_EQ(boxes.texts[0].rfind(Utf8(u8"Direct3Dの初期化に失敗しました。"), 0), 0u) << boxes.texts[0];
  EXPECT_FALSE(running);
  // The run did not end normally: the next start shows the emergency dialog.
  EXPECT_EQ(safetyQuit, 1);
}

// ---- the end of the session --------------------------------------------------------------------

struct SessionCase {
  // Must match one of the branches in the test below. An unknown state sets nothing up, and the
  // check of stateReached fails.
  const char* state;
  int signal;
};

class EndOfSession : public RealStartup, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(EndOfSession, EndsTheGameWithTheNormalShutdown) {
  // Held as a std::string so that == compares the text and not two pointers.
  const std::string state = GetParam().state;
  const int signal = GetParam().signal;
  // Declared before the callbacks that refer to it, and joined when the test body ends. It is used
  // once per case, as one object can send just one signal.
  LateSignal later;
  bool launcherShown = false;
  if (state == "launcher") {
    // The launcher comes before the game's frames, so this state is set up through the dialog
    // hook. The signal is scheduled first because the real modal loop does not return until the
    // dialog ends, and the signal is what has to end it.
    answerDialog = [&](win::Dialog* dialog) {
      launcherShown = win::GetDialogLayout(dialog)->id == kLauncherDialogLayout.id;
      later.send(signal, 300);
      return platform::imgui::RunModalDialog(dialog);
    };
  }
  // The launcher case never gets as far as a running game, so it counts as reached from the start,
  // and launcherShown proves it instead.
  bool stateReached = state == "launcher";
  whileRunning = [&](int call) {
    // Acts on the third call alone, when frames are already running. Acting on each call would try
    // to send a second signal from the same object.
    if (call != 3) return;
    if (state == "playing") {
      stateReached = true;
      // The delay lets this callback return, so the signal finds the game in its ordinary loop.
      later.send(signal, 100);
    } else if (state == "disguised") {
      // The kind of disguise is chosen before the command that puts it on, and the service is then
      // asked whether it really is active.
      WindowDisguiseType = kDisguiseNotepad;
      win::SendMessage(mainWindow, win::WM_COMMAND, command::kDisguise, 0);
      stateReached = Services().disguise->active();
      later.send(signal, 100);
    } else if (state == "quit question") {
      // The game's own quit question would wait for an answer that never comes.
      WindowDisguiseType = kDisguiseBlack;
      win::SendMessage(mainWindow, win::WM_COMMAND, command::kDisguise, 0);
      stateReached = Services().disguise->active();
      // The signal is scheduled before the close request, because that call stays inside the
      // question until something ends it. The dialog and menu cases below need the same order.
      later.send(signal, 300);
      win::SendMessage(mainWindow, win::WM_CLOSE, 0, 0);
    } else if (state == "dialog") {
      stateReached = true;
      later.send(signal, 300);
      win::SendMessage(mainWindow, win::WM_COMMAND, command::kAbout, 0);
    } else if (state == "menu") {
      stateReached = true;
      later.send(signal, 300);
      win::HMENU menu = win::CreatePopupMenu();
      win::AppendMenuA(menu, win::MF_STRING, 1, "item");
      // With TPM_RETURNCMD the call keeps its own loop until an item is chosen or the menu is
      // ended. Nobody chooses here, so the signal has to end it, and the menu is destroyed
      // afterwards by the code that made it.
      win::TrackPopupMenu(menu, win::TPM_RETURNCMD, 10, 10, mainWindow);
      win::DestroyMenu(menu);
    }
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit));
  EXPECT_TRUE(stateReached);
  if (state == "launcher") {
    EXPECT_TRUE(launcherShown);
    // Both a marker never written and one of 0 are accepted; just a 1 would claim that a game had
    // been running.
    EXPECT_NE(safetyQuit, 1);  // nothing had started
  } else {
    EXPECT_EQ(safetyQuit, 0);
  }
  EXPECT_FALSE(win::IsWindow(mainWindow));
}

// The three signals are tried on the plain running game, and each other state gets one signal,
// which makes eight cases.
INSTANTIATE_TEST_SUITE_P(States, EndOfSession,
                         ::testing::Values(SessionCase{"playing", SIGTERM}, SessionCase{"playing", SIGINT},
                                           SessionCase{"playing", SIGHUP}, SessionCase{"disguised", SIGTERM},
                                           SessionCase{"quit question", SIGTERM}, SessionCase{"dialog", SIGHUP},
                                           SessionCase{"menu", SIGTERM}, SessionCase{"launcher", SIGTERM}),
                         [](const auto& info) {
                           // Test names may not contain spaces, so they become underscores. The
                           // signal's number keeps the three "playing" cases apart: "quit
                           // question" with SIGTERM, which is 15, becomes "quit_question_15".
                           std::string name = info.param.state;
                           for (char& c : name) if (c == ' ') c = '_';
                           return name + "_" + std::to_string(info.param.signal);
                         });

}  // namespace
