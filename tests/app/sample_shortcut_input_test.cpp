// Shortcut registration in the battle's camp as a player drives it, on the built sample archive
// and through the real start-up: the pointer and the keys go through the window into the menus. A
// click on "Set for Adventurer" where the registration menu lies over the skill list registers the
// skill and goes to that menu alone: the skill underneath is not chosen and the list stays behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "camp/facility/command_ids.h"
#include "camp/items/itemlike_data.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/menu/register_shortcut_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/system/camp_process.h"
#include "data/sections/game_sections.h"
#include "menu2/widgets.h"
#include "tests/app/camp_menus_in_front.h"
#include "tests/app/real_startup.h"
#include "tests/app/start_script_battle.h"
#include "widget/list_menu.h"

namespace {

namespace win = platform::win;
namespace camp = velkor::camp;
namespace battle = velkor::battle;
using real_startup::Player;
using real_startup::PlayerStep;
using real_startup::RealStartup;
using real_startup::whileRunning;

constexpr int32_t kFirstSlot = 0;

using camp_menus_in_front::DrawnFrames;
using camp_menus_in_front::Focused;
using camp_menus_in_front::FocusedAs;
using camp_menus_in_front::Ready;

using row_test_t = std::function<bool(const any::CAny&)>;

// The client rectangle of the first row in view whose payload passes `wanted`.
std::optional<menu2::SRectF> RowRect(const camp::menu_node_t& node, const row_test_t& wanted) {
  if (!node.menu()) return std::nullopt;
  velkor::widget::menu::menu_t& list = *node.menu();
  for (int row = 0; row < list.item_count(); ++row) {
    const any::CAny* payload = list.row_payload(row);
    if (payload == nullptr || !wanted(*payload)) continue;
    menu2::SRectF clipped{};
    bool visible = false;
    list.grid->GetCellRect({0, row}, &clipped, &visible);
    if (!visible) return std::nullopt;
    return clipped;
  }
  return std::nullopt;
}

win::POINT Centre(const menu2::SRectF& rect) {
  return win::POINT{static_cast<int>((rect.left + rect.right) / 2), static_cast<int>((rect.top + rect.bottom) / 2)};
}

bool Inside(const menu2::CMenu2& grid, win::POINT at) {
  return at.x >= grid.position[0] && at.x < grid.position[0] + grid.size[0] && at.y >= grid.position[1] &&
         at.y < grid.position[1] + grid.size[1];
}

template <class Menu>
bool CursorOn(const row_test_t& wanted) {
  Menu* menu = FocusedAs<Menu>();
  if (menu == nullptr || !menu->menu()) return false;
  const camp::menu_node_t::item_t* item = menu->current_item();
  const any::CAny* payload = item != nullptr ? menu->menu()->row_payload(*item) : nullptr;
  return payload != nullptr && wanted(*payload);
}

// The pointer moved to a client point, as a mouse moves.
void PointerTo(win::POINT at) { Player::pointTo(at.x, at.y); }

// The left button pressed and let go at a client point.
void ClickAt(win::POINT at) { Player::press(at.x, at.y); }

// A menu that has only just come to the front may still be settling where the pointer first
// came; a player moves the mouse again, and so does this one, now and then, until the cursor
// follows.
constexpr int kPointerRetry = 60;

// A row of the focused menu (a Menu) chosen as a player does: the pointer comes over the row
// (at the point `aimed` makes of its centre), and once the cursor stands on it the button is
// clicked, until `chosen`.
template <class Menu>
std::vector<PlayerStep> ChooseRow(const char* what, row_test_t wanted, std::function<bool()> chosen,
                                  std::function<void(win::POINT&)> aimed = nullptr) {
  auto aim = std::make_shared<std::optional<win::POINT>>();
  return {
      {"the pointer over the row", [wanted, aim] { return aim->has_value() && CursorOn<Menu>(wanted); },
       [wanted, aimed, aim] {
         Menu* menu = FocusedAs<Menu>();
         if (menu == nullptr) return;
         if (std::optional<menu2::SRectF> rect = RowRect(*menu, wanted)) {
           win::POINT at = Centre(*rect);
           if (aimed) aimed(at);
           *aim = at;
           PointerTo(at);
         }
       },
       kPointerRetry},
      {what, std::move(chosen), [aim] { ClickAt(aim->value()); }},
  };
}

void Append(std::vector<PlayerStep>& steps, std::vector<PlayerStep> more) {
  for (PlayerStep& step : more) steps.push_back(std::move(step));
}

std::function<bool()> FramesPassed(uint32_t frames) {
  auto start = std::make_shared<std::optional<uint32_t>>();
  return [start, frames] {
    if (!*start) *start = DrawnFrames();
    return DrawnFrames() >= **start + frames;
  };
}

row_test_t Command(int32_t id) {
  return [id](const any::CAny& payload) { return payload.type() == any::CAny::int_type && payload.int_value() == id; };
}

// The shortcut key of a skill row, or {0, 0}.
camp::shortcut_key_t SkillKey(const any::CAny& payload) {
  const camp::row_payload_t* row = camp::boxed<camp::row_payload_t>(payload);
  if (row == nullptr || !row->first || !row->first->is_shortcut_target()) return {0, 0};
  return row->first->key();
}

// A skill that may go into the first slot and is not there yet.
bool RegistrableSkill(const any::CAny& payload) {
  const camp::shortcut_key_t key = SkillKey(payload);
  return key.first != 0 &&
         camp::registration_flags(velkor::data::shortcuts(), kFirstSlot, key) == camp::registration_flags_t{true, false};
}

camp::itemlike_menu_t* SkillListUnder(const camp::register_shortcut_menu_t& registration) {
  for (auto entry = registration.path.rbegin(); entry != registration.path.rend(); ++entry) {
    if (auto* list = dynamic_cast<camp::itemlike_menu_t*>(entry->lock().get())) return list;
  }
  return nullptr;
}

camp::register_shortcut_menu_t* OpenRegistration() {
  for (const std::weak_ptr<camp::node_t>& entry : camp::focus_stack) {
    if (auto* menu = dynamic_cast<camp::register_shortcut_menu_t*>(entry.lock().get())) return menu;
  }
  return nullptr;
}

class SampleShortcutInput : public RealStartup {
 protected:
  void SetUp() override {
    RealStartup::SetUp();
    start_script_battle::UseSampleWithStartScript(program, start_script_battle::kFirstFloorBattle);
    // The steps read the menus, not the field drawn under them.
    DrawTheFieldPlainly();
  }

  // Plays the steps, then closes the game; the step never reached, empty when all were.
  std::string Play(std::vector<PlayerStep> steps) {
    Player player;
    player.follow(std::move(steps));
    PlayThenClose(player);
    // Where a click lands and what it chooses do not depend on how long the battle's opening and
    // the menus' slides take in real time.
    RunTheGameClockFaster(4);
    int safety_quit = -1;
    EXPECT_TRUE(RunGame(&safety_quit, 400));
    return player.stoppedAt();
  }

  // From the battle's command wait to the battle camp's skill list.
  static std::vector<PlayerStep> ToTheSkillList() {
    std::vector<PlayerStep> steps{
        {"the battle's command wait",
         [] {
           battle::system_t* system = battle::current_system();
           if (system == nullptr) return false;
           const std::shared_ptr<battle::main_t> node = system->controller.lock();
           return node && node->command_wait && !node->is_busy();
         },
         nullptr},
        {"the camp's commands", [] { return Ready<camp::command_menu_t>() != nullptr; },
         [] { Player::tap(SDL_SCANCODE_ESCAPE); }},
    };
    Append(steps, ChooseRow<camp::command_menu_t>("the skill list", Command(camp::kSkillsCommand),
                                                  [] { return Ready<camp::itemlike_menu_t>() != nullptr; }));
    return steps;
  }
};

TEST_F(SampleShortcutInput, SetForAdventurerClickedWhereTheMenuLiesOverTheSkillListRegistersTheSkill) {
  camp::shortcut_key_t chosen{0, 0};
  int64_t slot_before = -1;
  int64_t slot_after = -1;
  bool over_list = false;
  bool list_came_forward = false;
  std::optional<camp::shortcut_key_t> cursor_after;
  bool skill_list_focused = false;
  std::vector<PlayerStep> steps = ToTheSkillList();
  // The pointer over a skill that may be registered, then the first slot's key.
  auto skill_at = std::make_shared<std::optional<win::POINT>>();
  steps.push_back({"the pointer over a skill",
                   [skill_at] { return skill_at->has_value() && CursorOn<camp::itemlike_menu_t>(RegistrableSkill); },
                   [skill_at] {
                     camp::itemlike_menu_t* list = FocusedAs<camp::itemlike_menu_t>();
                     if (list == nullptr) return;
                     if (std::optional<menu2::SRectF> rect = RowRect(*list, RegistrableSkill)) {
                       *skill_at = Centre(*rect);
                       PointerTo(skill_at->value());
                     }
                   }});
  steps.push_back({"the registration menu", [] { return Ready<camp::register_shortcut_menu_t>() != nullptr; },
                   [&] {
                     camp::itemlike_menu_t* list = FocusedAs<camp::itemlike_menu_t>();
                     const camp::menu_node_t::item_t* item = list != nullptr ? list->current_item() : nullptr;
                     if (const any::CAny* payload = item != nullptr ? list->menu()->row_payload(*item) : nullptr)
                       chosen = SkillKey(*payload);
                     slot_before = velkor::data::shortcuts()[kFirstSlot];
                     Player::tap(SDL_SCANCODE_1);
                   }});
  const row_test_t set_row = [](const any::CAny& payload) {
    camp::register_shortcut_menu_t* menu = FocusedAs<camp::register_shortcut_menu_t>();
    return menu != nullptr && menu->request_of(payload) == camp::kRegisterRow;
  };
  Append(steps, ChooseRow<camp::register_shortcut_menu_t>(
                    "the registration menu closed",
                    set_row,
                    [&] {
                      if (OpenRegistration() != nullptr) {
                        auto* list = FocusedAs<camp::itemlike_menu_t>();
                        if (list != nullptr) list_came_forward = true;
                        return false;
                      }
                      return true;
                    },
                    [&](win::POINT& at) {
                      // Aimed at the part of the row that lies over the skill list.
                      camp::register_shortcut_menu_t* menu = FocusedAs<camp::register_shortcut_menu_t>();
                      camp::itemlike_menu_t* list = menu != nullptr ? SkillListUnder(*menu) : nullptr;
                      const std::optional<menu2::SRectF> row =
                          menu != nullptr ? RowRect(*menu, [menu](const any::CAny& payload) {
                            return menu->request_of(payload) == camp::kRegisterRow;
                          })
                                          : std::nullopt;
                      if (list == nullptr || !list->menu() || !row) return;
                      const menu2::CMenu2& grid = *list->menu()->grid;
                      const float left = std::max(row->left, grid.position[0]);
                      const float right = std::min(row->right, grid.position[0] + grid.size[0]);
                      at.x = static_cast<int>((left + right) / 2);
                      over_list = Inside(grid, at);
                    }));
  steps.push_back({"some frames after", FramesPassed(10), nullptr});
  steps.push_back({"the skill list looked at", [&] {
                     slot_after = velkor::data::shortcuts()[kFirstSlot];
                     auto* list = FocusedAs<camp::itemlike_menu_t>();
                     skill_list_focused = list != nullptr && list->menu() && list->menu()->grid->IsFront();
                     const camp::menu_node_t::item_t* item = list != nullptr ? list->current_item() : nullptr;
                     if (const any::CAny* payload = item != nullptr ? list->menu()->row_payload(*item) : nullptr)
                       cursor_after = SkillKey(*payload);
                     return true;
                   },
                   nullptr});
  EXPECT_EQ(Play(std::move(steps)), "");
  ASSERT_NE(chosen.first, 0) << "no skill was chosen";
  EXPECT_TRUE(over_list) << "the row does not lie over the skill list: the click proves nothing";
  EXPECT_NE(slot_before, camp::slot_value(chosen));
  EXPECT_EQ(slot_after, camp::slot_value(chosen)) << "the skill was not registered";
  EXPECT_FALSE(list_came_forward) << "the skill list came in front of the registration menu";
  EXPECT_TRUE(skill_list_focused) << "another menu opened over the skill list";
  EXPECT_EQ(cursor_after, std::optional<camp::shortcut_key_t>(chosen)) << "the skill underneath was chosen";
}

}  // namespace
