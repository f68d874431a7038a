// The camp's key configuration as a player drives it, on the built sample archive and through
// the real start-up: the pointer and the keys go through the window into the menus. A click on
// the capture dialog where it lies over the command list goes to the dialog alone, and a key a
// capture takes from another command shows in that command's row at once. One Escape closes
// one menu, however long it is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/window_messages.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/options/config_menu.h"
#include "camp/options/kc_reception_node.h"
#include "camp/options/key_config_menus.h"
#include "camp/system/camp_process.h"
#include "data/keys/key_config.h"
#include "interface/hud/msgbox_notice.h"
#include "menu2/widgets.h"
#include "platform/clock/elapsed_time.h"
#include "save/menus/system_menu.h"
#include "save/menus/toplevel_menu.h"
#include "tests/app/camp_menus_in_front.h"
#include "tests/app/real_startup.h"
#include "widget/list_menu.h"

namespace {

namespace win = platform::win;
namespace camp = velkor::camp;
using real_startup::Player;
using real_startup::PlayerStep;
using real_startup::RealStartup;
using real_startup::whileRunning;

constexpr int64_t kOptionsRow = 67;
constexpr int kStandStill = 4;
constexpr int kDecideCommand = 2;
// A command with a key of its own in the defaults.
constexpr int kBoundCommand = 3;

// The commands of the keyboard's list.
constexpr int kListedCommands[] = {2,  3,  4,  51, 50, 53, 52, 54, 57,  56,  55,  1,   5,   6,   7,   8,
                                   9,  10, 11, 12, 13, 14, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};

using camp_menus_in_front::DrawnFrames;
using camp_menus_in_front::Focused;
using camp_menus_in_front::FocusedAs;
using camp_menus_in_front::Ready;

int64_t IntegerOf(const any::CAny* payload) {
  return payload != nullptr && payload->type() == any::CAny::int_type ? payload->int_value() : 0;
}

// The client rectangle of the first row in view whose integer payload is `value`.
std::optional<menu2::SRectF> RowRect(const camp::menu_node_t& node, int64_t value) {
  if (!node.menu()) return std::nullopt;
  velkor::widget::menu::menu_t& list = *node.menu();
  for (int row = 0; row < list.item_count(); ++row) {
    if (IntegerOf(list.row_payload(row)) != value) continue;
    menu2::SRectF clipped{};
    bool visible = false;
    list.grid->GetCellRect({0, row}, &clipped, &visible);
    if (!visible) return std::nullopt;
    return clipped;
  }
  return std::nullopt;
}

std::optional<win::POINT> RowCentre(const camp::menu_node_t& node, int64_t value) {
  const std::optional<menu2::SRectF> rect = RowRect(node, value);
  if (!rect) return std::nullopt;
  return win::POINT{static_cast<int>((rect->left + rect->right) / 2), static_cast<int>((rect->top + rect->bottom) / 2)};
}

bool Inside(const menu2::CMenu2& grid, win::POINT at) {
  return at.x >= grid.position[0] && at.x < grid.position[0] + grid.size[0] && at.y >= grid.position[1] &&
         at.y < grid.position[1] + grid.size[1];
}

// The pointer moved to a client point, as a mouse moves.
void PointerTo(win::POINT at) { Player::pointTo(at.x, at.y); }

// The left button pressed and let go at a client point.
void ClickAt(win::POINT at) { Player::press(at.x, at.y); }

template <class Menu>
bool CursorOn(int64_t value) {
  Menu* menu = FocusedAs<Menu>();
  if (menu == nullptr || !menu->menu()) return false;
  const camp::menu_node_t::item_t* item = menu->current_item();
  return item != nullptr && IntegerOf(menu->menu()->row_payload(*item)) == value;
}

// A menu that has only just come to the front may still be settling where the pointer first
// came; a player moves the mouse again, and so does this one, now and then, until the cursor
// follows.
constexpr int kPointerRetry = 60;

// A row of the focused menu (a Menu) chosen as a player does: the pointer comes over the row,
// and once the cursor stands on it the button is clicked, until `chosen`. `aimed` hears of the
// point aimed at.
template <class Menu>
std::vector<PlayerStep> ChooseRow(const char* what, int64_t value, std::function<bool()> chosen,
                                  std::function<void(win::POINT&)> aimed = nullptr) {
  auto aim = std::make_shared<std::optional<win::POINT>>();
  return {
      {"the pointer over the row", [value, aim] { return aim->has_value() && CursorOn<Menu>(value); },
       [value, aimed, aim] {
         Menu* menu = FocusedAs<Menu>();
         if (menu == nullptr) return;
         if (std::optional<win::POINT> at = RowCentre(*menu, value)) {
           if (aimed) aimed(*at);
           *aim = *at;
           PointerTo(*at);
         }
       },
       kPointerRetry},
      {what, std::move(chosen), [aim] { ClickAt(aim->value()); }},
  };
}

void Append(std::vector<PlayerStep>& steps, std::vector<PlayerStep> more) {
  for (PlayerStep& step : more) steps.push_back(std::move(step));
}

// What every keyboard command is bound to, by the names the configuration gives.
std::map<int, std::string> KeyTexts() {
  std::map<int, std::string> texts;
  const std::function<bool(int)> every = [](int) { return true; };
  for (int command : kListedCommands)
    texts[command] = velkor::data::KEYCFG::instance().key_text(1, command, every).c_str();
  return texts;
}

// The key texts the open command list shows, by command.
std::map<int, std::string> ShownKeyTexts(camp::kc_targets_menu_t& list) {
  std::map<int, std::string> texts;
  if (!list.menu()) return texts;
  list.menu()->for_each_row([&texts](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item* side) {
    const int64_t command = IntegerOf(&payload);
    if (command > 0 && side != nullptr) texts[static_cast<int>(command)] = side->text.c_str();
    return true;
  });
  return texts;
}

velkor::Interface::notice_msgbox_t* OpenNotice() {
  camp::system_t* system = camp::running_camp_system();
  if (system == nullptr) return nullptr;
  for (const auto& node : system->owned->nodes) {
    if (auto* notice = dynamic_cast<velkor::Interface::notice_msgbox_t*>(node.get())) return notice;
  }
  return nullptr;
}

camp::kc_reception_node_t* LiveCapture() {
  for (const std::weak_ptr<camp::node_t>& entry : camp::focus_stack) {
    if (auto* capture = dynamic_cast<camp::kc_reception_node_t*>(entry.lock().get()); capture && capture->menu())
      return capture;
  }
  return nullptr;
}

// A number of frames drawn after the step began: the first call notes the start.
std::function<bool()> FramesPassed(uint32_t frames) {
  auto start = std::make_shared<std::optional<uint32_t>>();
  return [start, frames] {
    if (!*start) *start = DrawnFrames();
    return DrawnFrames() >= **start + frames;
  };
}

class SampleCampInput : public RealStartup {
 protected:
  void SetUp() override {
    RealStartup::SetUp();
    std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(program.path() / "script");
    std::ofstream script(program.path() / "script" / "start.scb", std::ios::binary);
    script << "local opened = false\n"
              "function _start_exist_(label) return label == \"top\" end\n"
              "function _start_jump_(label) end\n"
              "function _start_loop_(label)\n"
              "  if not opened then opened = _DAT_Camp(1) end\n"
              "  return nil\n"
              "end\n";
  }

  // Plays the steps, then closes the game; the step never reached, empty when all were.
  std::string Play(std::vector<PlayerStep> steps) {
    Player player;
    player.follow(std::move(steps));
    PlayThenClose(player);
    int safety_quit = -1;
    EXPECT_TRUE(RunGame(&safety_quit, 300));
    return player.stoppedAt();
  }

  static std::vector<PlayerStep> ToTheOptions() {
    std::vector<PlayerStep> steps{
        {"the camp's commands", [] { return Ready<camp::command_menu_t>() != nullptr; }, nullptr}};
    Append(steps, ChooseRow<camp::command_menu_t>("the options", kOptionsRow,
                                                  [] { return Ready<camp::config_menu_t>() != nullptr; }));
    return steps;
  }

  // From the camp's commands to the keyboard's command list, by the pointer.
  static std::vector<PlayerStep> ToTheCommandList() {
    std::vector<PlayerStep> steps = ToTheOptions();
    const auto listed = [] { return Ready<camp::kc_targets_menu_t>() != nullptr; };
    const auto asked = [] { return Ready<camp::key_config_menu_t>() != nullptr; };
    Append(steps, ChooseRow<camp::config_menu_t>("the key configuration", camp::kConfigKeys,
                                                 [=] { return listed() || asked(); }));
    // With a pad the device is asked first.
    auto keyboard = std::make_shared<std::optional<win::POINT>>();
    Append(steps, {{"the pointer over the keyboard",
                    [=] {
                      return listed() || (keyboard->has_value() && CursorOn<camp::key_config_menu_t>(camp::kKeyboardDevice));
                    },
                    [keyboard] {
                      camp::key_config_menu_t* menu = FocusedAs<camp::key_config_menu_t>();
                      if (menu == nullptr) return;
                      if (std::optional<win::POINT> at = RowCentre(*menu, camp::kKeyboardDevice)) {
                        *keyboard = *at;
                        PointerTo(*at);
                      }
                    }},
                   {"the keyboard's command list", listed, [keyboard] { ClickAt(keyboard->value()); }}});
    return steps;
  }

  static std::vector<PlayerStep> CaptureFor(int command, std::function<void(win::POINT&)> aimed = nullptr) {
    return ChooseRow<camp::kc_targets_menu_t>(
        "the capture dialog",
        command,
        [command] {
          auto* capture = Ready<camp::kc_reception_node_t>();
          return capture != nullptr && capture->command == command;
        },
        std::move(aimed));
  }
};

// The command list under the focused capture dialog.
camp::kc_targets_menu_t* ListUnderTheCapture() {
  auto* capture = FocusedAs<camp::kc_reception_node_t>();
  if (capture == nullptr) return nullptr;
  for (auto entry = capture->path.rbegin(); entry != capture->path.rend(); ++entry) {
    if (auto* list = dynamic_cast<camp::kc_targets_menu_t*>(entry->lock().get())) return list;
  }
  return nullptr;
}

// Clear this binding, clicked where the dialog lies over the command list: the binding goes, the
// dialog closes with its capture, and the next key binds nothing.
TEST_F(SampleCampInput, ClearClickedWhereTheDialogLiesOverTheListClearsAndEndsTheCapture) {
  std::map<int, std::string> before, cleared, after;
  bool over_list = false;
  std::vector<PlayerStep> steps = ToTheCommandList();
  Append(steps, CaptureFor(kBoundCommand));
  Append(steps, ChooseRow<camp::kc_reception_node_t>(
                    "the binding cleared",
                    camp::kReceptionClear,
                    [] { return LiveCapture() == nullptr && Ready<camp::kc_targets_menu_t>() != nullptr; },
                    [&](win::POINT& at) {
                      before = KeyTexts();
                      // Aimed at the part of the row that lies over the list.
                      camp::kc_targets_menu_t* list = ListUnderTheCapture();
                      const std::optional<menu2::SRectF> row =
                          RowRect(*FocusedAs<camp::kc_reception_node_t>(), camp::kReceptionClear);
                      if (list == nullptr || !list->menu() || !row) return;
                      const menu2::CMenu2& grid = *list->menu()->grid;
                      const float right = std::min(row->right, grid.position[0] + grid.size[0]);
                      at.x = static_cast<int>((std::max(row->left, grid.position[0]) + right) / 2);
                      over_list = Inside(grid, at);
                    }));
  steps.push_back({"Q pressed and some frames after", FramesPassed(10), [&] {
                     cleared = KeyTexts();
                     Player::tap(SDL_SCANCODE_Q);
                   }});
  steps.push_back({"the list still in front", [&] {
                     after = KeyTexts();
                     return Ready<camp::kc_targets_menu_t>() != nullptr && LiveCapture() == nullptr;
                   },
                   nullptr});
  EXPECT_EQ(Play(std::move(steps)), "");
  EXPECT_TRUE(over_list) << "the clear row does not lie over the list: the click proves nothing";
  ASSERT_FALSE(before[kBoundCommand].empty()) << "the command had no key to clear";
  std::map<int, std::string> expected = before;
  expected[kBoundCommand] = "";
  EXPECT_EQ(cleared, expected);
  EXPECT_EQ(after, expected) << "Q was bound";
}

// A key taken from another command: that command's row names its keys as they now are, with no
// further key pressed.
TEST_F(SampleCampInput, AKeyTakenFromAnotherCommandShowsInItsRowAtOnce) {
  std::map<int, std::string> shown_before, shown_after, rebuilt;
  std::vector<PlayerStep> steps = ToTheCommandList();
  Append(steps, CaptureFor(kStandStill));
  steps.push_back({"Enter captured", [] { return LiveCapture() == nullptr; }, [&] {
                     if (camp::kc_targets_menu_t* list = ListUnderTheCapture()) shown_before = ShownKeyTexts(*list);
                     Player::tap(SDL_SCANCODE_RETURN);
                   }});
  steps.push_back({"the list as it shows, some frames after", [&] {
                     auto* list = Ready<camp::kc_targets_menu_t>();
                     if (list == nullptr) return false;
                     shown_after = ShownKeyTexts(*list);
                     list->refresh();
                     rebuilt = ShownKeyTexts(*list);
                     return true;
                   },
                   nullptr});
  EXPECT_EQ(Play(std::move(steps)), "");
  ASSERT_FALSE(shown_before.empty());
  EXPECT_NE(shown_before[kDecideCommand], rebuilt[kDecideCommand]) << "Enter was not taken from command 2";
  EXPECT_EQ(shown_after, rebuilt) << "the rows kept the keys they had before the capture";
}

// F5 is refused with a notice; the Enter that closes the notice closes it at once and is not
// bound, and the capture goes on. The notice stays in front while it is open: a pointer moving
// over the capture dialog beneath it does not raise the dialog over the notice.
TEST_F(SampleCampInput, TheEnterThatClosesARefusalNoticeIsNotBound) {
  std::map<int, std::string> before, after;
  bool capture_alive = false;
  std::vector<PlayerStep> steps = ToTheCommandList();
  Append(steps, CaptureFor(kStandStill));
  steps.push_back({"the refusal", [] { return OpenNotice() != nullptr; }, [&] {
                     before = KeyTexts();
                     Player::tap(SDL_SCANCODE_F5);
                   }});
  bool notice_left_behind = false;
  steps.push_back({"the notice shown a while", [&, frames = FramesPassed(10)] {
                     velkor::Interface::notice_msgbox_t* notice = OpenNotice();
                     if (notice == nullptr || !notice->menu || !notice->menu->grid->IsFront()) notice_left_behind = true;
                     return frames();
                   },
                   nullptr});
  steps.push_back({"the notice closed by one Enter", [] { return OpenNotice() == nullptr; },
                   [] { Player::tap(SDL_SCANCODE_RETURN); }});
  steps.push_back({"the capture in front again", [] { return Ready<camp::kc_reception_node_t>() != nullptr; },
                   nullptr});
  steps.push_back({"some frames after", FramesPassed(10), nullptr});
  steps.push_back({"the bindings read", [&] {
                     after = KeyTexts();
                     capture_alive = LiveCapture() != nullptr;
                     return true;
                   },
                   nullptr});
  EXPECT_EQ(Play(std::move(steps)), "");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(notice_left_behind) << "the notice did not stay in front";
  EXPECT_EQ(after, before) << "the Enter that closed the notice was bound";
  EXPECT_TRUE(capture_alive);
}

// The system menu, called up from the options menu, shown for a few frames.
bool SystemMenuReady() {
  static uint32_t seen_at = 0;
  if (!velkor::save::IsSystemMenuOpen()) {
    seen_at = 0;
    return false;
  }
  if (seen_at == 0) seen_at = DrawnFrames();
  return DrawnFrames() >= seen_at + 5;
}

// How a player's Escape goes down and up.
enum class escape_t { tap, held_some_frames, held_past_the_long_press };

class SampleCampEscape : public SampleCampInput, public testing::WithParamInterface<escape_t> {};

// The Escape that closes the system menu over the options menu closes nothing more, however it
// is pressed: the options menu stays until the next Escape.
TEST_P(SampleCampEscape, TheEscapeThatClosesTheSystemMenuLeavesTheOptionsMenuOpen) {
  bool options_kept = false;
  std::vector<PlayerStep> steps = ToTheOptions();
  Append(steps, ChooseRow<camp::config_menu_t>("the system menu", camp::kConfigSystemMenu, SystemMenuReady));
  auto pressed_at = std::make_shared<double>(0.0);
  switch (GetParam()) {
    case escape_t::tap:
      steps.push_back({"the system menu closed by Escape", [] { return !velkor::save::IsSystemMenuOpen(); },
                       [] { Player::tap(SDL_SCANCODE_ESCAPE); }});
      break;
    case escape_t::held_some_frames:
      steps.push_back({"Escape held some frames", FramesPassed(6), [] { test_support::PushKey(SDL_SCANCODE_ESCAPE, true); }});
      steps.push_back({"Escape let go", [] { return !velkor::save::IsSystemMenuOpen(); },
                       [] { test_support::PushKey(SDL_SCANCODE_ESCAPE, false); }});
      break;
    case escape_t::held_past_the_long_press:
      steps.push_back({"Escape held past the long press", [pressed_at] { return *pressed_at > 0.0 && GetElapsedTime() > *pressed_at + 0.8; },
                       [pressed_at] {
                         *pressed_at = GetElapsedTime();
                         test_support::PushKey(SDL_SCANCODE_ESCAPE, true);
                       }});
      steps.push_back({"Escape let go", [] { return !velkor::save::IsSystemMenuOpen(); },
                       [] { test_support::PushKey(SDL_SCANCODE_ESCAPE, false); }});
      break;
  }
  steps.push_back({"some frames after", FramesPassed(20), nullptr});
  steps.push_back({"the options menu looked at", [&] {
                     options_kept = FocusedAs<camp::config_menu_t>() != nullptr;
                     return true;
                   },
                   nullptr});
  EXPECT_EQ(Play(std::move(steps)), "");
  EXPECT_TRUE(options_kept) << "one Escape closed two menus";
}

INSTANTIATE_TEST_SUITE_P(Gestures, SampleCampEscape,
                         testing::Values(escape_t::tap, escape_t::held_some_frames, escape_t::held_past_the_long_press));

}  // namespace
