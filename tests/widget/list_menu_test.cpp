// The list menu: layout and placement, rows and payloads, the value column, the input queues and
// handlers, injected commands and the root-layer token.
#include <gtest/gtest.h>

#include "device/text/user_icon.h"
#include "tests/menu2/grid_menu_fixture.h"
#include "tests/support/sdl_events.h"
#include "widget/widget_links.h"
#include "tests/widget/widget_fixture.h"
#include "widget/list_menu.h"

namespace {

using namespace menu2;
using velkor::widget::menu::menu_t;
using Grid = menu2::CMenu2;

// Given as the position, NaN asks the menu to place itself on the screen.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds menus whose handlers note each decision and cancel in one list, so a test can compare the
// exact order and payload of the calls.
class ListMenuTest : public menu2_test::GridMenuTest {
 protected:
  // Row i carries the payload 100 + i, so a recorded value names its row and cannot be mistaken
  // for the -1 that stands for no payload. With a value column, row i also shows i * 10 as its
  // value.
  std::shared_ptr<menu_t> Menu(bool value_column, int rows, float width = 200, int visible_rows = -1) {
    auto menu = std::make_shared<menu_t>(0, 20, value_column, D3DXVECTOR2(kNaN, kNaN), width, visible_rows, 0, 0);
    for (int i = 0; i < rows; ++i) {
      if (value_column) {
        menu->add_text_row("label" + std::to_string(i), std::to_string(i * 10), any::CAny(100 + i), 0xFFFFFFFFu, 0, 0);
      } else {
        menu->add_row(1, "row" + std::to_string(i), any::CAny(100 + i), 0xFFFFFFFFu, 0);
      }
    }
    // Both handlers keep a pointer to the fixture, so a menu must not run them after the test
    // object is gone.
    menu->on_decide = [this](const velkor::inputter::state_t&, const menu_t::Item* item, const any::CAny* payload,
                             bool) {
      // A null item or payload is recorded and not followed, since a cancel or an empty menu
      // passes none.
      calls.push_back({true, item != nullptr, payload != nullptr ? payload->int_value() : -1});
      return true;
    };
    menu->on_cancel = [this](const velkor::inputter::state_t&, const menu_t::Item* item, const any::CAny* payload,
                             bool) {
      calls.push_back({false, item != nullptr, payload != nullptr ? payload->int_value() : -1});
      return true;
    };
    return menu;
  }
  void Prepare(menu_t& menu) { menu.prepare(widget_test::Context()); }
  // One pass of the input node with fresh input.
  bool Input(menu_t& menu) {
    velkor::inputter::state_t s;
    s.fresh = true;
    menu.input(s);
    // The menu clears fresh when it uses up the input, so true means that this pass was taken.
    return !s.fresh;
  }

  struct Call {
    bool decided;
    bool has_item;
    int64_t payload;
    // Lets whole lists of calls be compared with one EXPECT_EQ.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
};

TEST_F(ListMenuTest, CentresOnTheScreenWithRowsOfTheFontSize) {
  auto menu = Menu(false, 3);
  Prepare(*menu);
  Grid& g = *menu->grid;
  // A font size of 20 gives rows of 24, and three of them make the height of 72.
  EXPECT_EQ(g.GetCellSize()[1], 24.0f);
  EXPECT_EQ(g.size[0], 200.0f);
  EXPECT_EQ(g.size[1], 72.0f);
  // 540 + 100 is 640 and 324 + 36 is 360, the middle of a screen of 1280 x 720.
  EXPECT_EQ(g.position[0], 540.0f);
  EXPECT_EQ(g.position[1], 324.0f);
  EXPECT_EQ(g.hover_request, 1);
  EXPECT_TRUE(g.wrap_vertical);
}

TEST_F(ListMenuTest, TitleMakesTheMenuOneRowTaller) {
  auto menu = Menu(false, 3);
  menu->add_text_item("Title", 0xFFFFFF00u);
  Prepare(*menu);
  // Three rows and the title make 4 * 24 = 96.
  EXPECT_EQ(menu->grid->size[1], 96.0f);
  EXPECT_EQ(menu->grid->lines[0].header.flags, 0x1001A);
  // The title is padded with two spaces on each side, so its stored text differs from the one
  // passed in.
  EXPECT_EQ(menu->grid->lines[0].header.text, "  Title  ");
  // The rows scroll in an area that begins one row below the grid's top, so the title stays clear
  // of them.
  EXPECT_EQ(menu->grid->GetScrollArea()[1] - menu->grid->position[1], 24.0f);
}

TEST_F(ListMenuTest, NegativePendingCursorSelectsTheLastRow) {
  auto menu = Menu(false, 5);
  // A negative request counts from the end: -1 in five rows is index 4.
  menu->pending_cursor = -1;
  Prepare(*menu);
  EXPECT_EQ(menu->grid->GetCursor().index, 4);
  // Prepare uses the request up, so the next prepare does not pull the cursor back. The empty
  // state needs a value of its own, because -1 is a valid request.
  EXPECT_EQ(menu->pending_cursor, menu_t::kNoCursor);
}

TEST_F(ListMenuTest, ReturnDecidesWithTheRowsPayload) {
  auto menu = Menu(false, 3);
  Prepare(*menu);
  menu->grid->SetCursor(0, 1, false);
  // The grid only puts the action in a queue; the handler runs in the menu's own input pass.
  menu->grid->Input({INPUT_DECIDE, EVENT_PRESS, 0, 0}, 0);
  EXPECT_TRUE(calls.empty());  // queued until the input node runs
  EXPECT_TRUE(Input(*menu));
  menu->grid->Input({INPUT_CANCEL, EVENT_PRESS, 0, 0}, 0);
  Input(*menu);
  // The decision carries the item and payload of the row under the cursor, while a cancel by key
  // carries neither, although the cursor is still on a row.
  EXPECT_EQ(calls, (std::vector<Call>{{true, true, 101}, {false, false, -1}}));
}

TEST_F(ListMenuTest, DecideInAnEmptyMenuHasNoItemOrPayload) {
  auto menu = Menu(false, 0);
  Prepare(*menu);
  menu->grid->Input({INPUT_DECIDE, EVENT_PRESS, 0, 0}, 0);
  Input(*menu);
  // An empty menu still reports the decision, so a handler must be ready for a null item and a
  // null payload.
  EXPECT_EQ(calls, (std::vector<Call>{{true, false, -1}}));
}

TEST_F(ListMenuTest, InjectedDecideReachesTheGridOnTheNextPass) {
  auto menu = Menu(false, 3);
  Prepare(*menu);
  menu->inject_decide();
  // The first pass only hands the command to the grid, which queues it, and the input stays fresh.
  // The second pass takes it from the queue and calls the handler.
  EXPECT_FALSE(Input(*menu));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Input(*menu));
  EXPECT_EQ(calls, (std::vector<Call>{{true, true, 100}}));
}

TEST_F(ListMenuTest, InputIdHandlerChangesWhatTheGridSees) {
  auto menu = Menu(false, 5);
  Prepare(*menu);
  menu->grid->SetCursor(0, 2, false);
  // The id comes by reference, so the handler can replace it before the grid acts on it. Returning
  // false lets the changed input go on.
  menu->on_input_id = [](const velkor::inputter::state_t&, Grid&, Input_ID& id, bool&, bool&) {
    if (id == INPUT_UP) id = INPUT_DOWN;
    return false;
  };
  menu->grid->Input({INPUT_UP, EVENT_PRESS, 0, 0}, 0);
  Input(*menu);
  // Starting from row 2 the replaced input moves down to 3; the original one would have moved up
  // to 1.
  EXPECT_EQ(menu->grid->GetCursor().index, 3);
}

TEST_F(ListMenuTest, ValueColumnHoldsTheCursorAndPagesSideways) {
  auto menu = Menu(true, 12, 200, 4);
  Prepare(*menu);
  Grid& g = *menu->grid;
  // The first part of the position is the column and the second the row. With a value column the
  // cursor starts in column 1.
  EXPECT_EQ(g.GetCursor(), (GridT<int, int>{1, 0}));
  // The 200 of the menu is split evenly between labels and values.
  EXPECT_EQ(g.GetCellSize()[0], 100.0f);
  // The quotient is 2.4, and the fraction is dropped.
  EXPECT_EQ(menu->value_column->offset[1], 2.0f);  // 20 * 12 / 100
  ASSERT_NE(g.GetItem({1, 3}), nullptr);
  // Two spaces are added after the value, so comparisons with the stored text have to include
  // them.
  EXPECT_EQ(g.GetItem({1, 3})->text, "30  ");
  EXPECT_EQ(g.GetItem({1, 3})->flags & 0x20000, 0x20000);
  g.Input({INPUT_RIGHT, EVENT_PRESS, 0, 0}, 0);
  Input(*menu);
  // With four rows visible, right moves by a whole page, from row 0 to row 4, and not to another
  // column.
  EXPECT_EQ(g.GetCursor(), (GridT<int, int>{1, 4}));
  g.SetCursor(0, 6, false);
  EXPECT_EQ(g.GetCursor().line, 1);  // moved back to the value column
}

TEST_F(ListMenuTest, BackquoteMarksTheRowItem) {
  auto menu = Menu(false, 0);
  menu->add_row(2, "name`value", any::CAny(1), 0xFFFFFFFFu, 0);
  menu->add_row(2, "plain", any::CAny(2), 0xFFFFFFFFu, 0);
  // The flag marks only the row whose text holds a backquote, as the plain row below shows.
  EXPECT_EQ(menu->grid->GetItem({0, 0})->flags & 0x40000000, 0x40000000);
  EXPECT_EQ(menu->grid->GetItem({0, 1})->flags & 0x40000000, 0);
  std::vector<int64_t> seen;
  menu->for_each_row([&](const any::CAny& payload, menu_t::Item&, menu_t::Item*) {
    seen.push_back(payload.int_value());
    // Returning true lets the walk go on to the next row; both payloads are needed below.
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
}

TEST_F(ListMenuTest, RootLayerTokenHandsTheDrawToTheContainer) {
  auto first = Menu(false, 2);
  auto second = Menu(false, 2);
  Prepare(*first);
  Prepare(*second);
  first->draw(widget_test::Context());
  // Nobody holds the token yet, so the first menu draws itself and hides its grid, which would
  // otherwise be drawn a second time by the container.
  EXPECT_EQ(first->grid->visible, 0);  // drawn in the node tree, hidden from the container
  EXPECT_FALSE(velkor::widget::menu::root_layer_alive());
  second->bring_to_front();
  EXPECT_TRUE(velkor::widget::menu::root_layer_alive());
  EXPECT_TRUE(second->grid->IsFront());
  // The second menu holds the token, yet the first one changes its way of drawing too: the token
  // counts for all list menus and not just for its holder.
  first->draw(widget_test::Context());
  EXPECT_EQ(first->grid->visible, 1);  // left to the container
  // This is the last reference to the second menu, and the token goes with it.
  second.reset();
  EXPECT_FALSE(velkor::widget::menu::root_layer_alive());
}

TEST_F(ListMenuTest, FontsGetTheNamedIconSheetOrTheSharedEmptySheetOfTheirSize) {
  // The script's default sheet must not show through a list menu without a sheet of its own.
  program_.write("bmp/icons.png", text_test::CellsPng(2, 1, 20, {0xFFFF0000u, 0xFF00FF00u}));
  // Sets a default sheet with a real texture, so that a menu which wrongly picked it up would fail
  // the null texture check below.
  ASSERT_TRUE(SetDefaultIconSheet("bmp\\icons.png", 2, 1, 20));
  auto plain = Menu(true, 0, kNaN);
  plain->add_text_row("A{1}", "", any::CAny(1), 0xFFFFFFFFu, 0, 0);
  auto other = Menu(false, 1);
  Prepare(*plain);
  Prepare(*other);
  D3DFont* label_font = plain->grid->GetFont().get();
  ASSERT_NE(label_font, nullptr);
  EXPECT_EQ(label_font->flags, 0x10C00u);
  ASSERT_TRUE(label_font->iconSheet);
  // Labels and values are drawn with fonts of their own, yet both use the same sheet.
  EXPECT_EQ(label_font->iconSheet, plain->value_column->font->iconSheet);
  EXPECT_EQ(label_font->iconSheet, other->grid->GetFont()->iconSheet);  // one sheet per size
  // The shared sheet has no texture, so an icon mark in a text finds no picture and takes no
  // width.
  EXPECT_EQ(label_font->iconSheet->Texture(), nullptr);
  EXPECT_EQ(label_font->iconSheet->Info().div_x, 16);
  EXPECT_EQ(label_font->iconSheet->Info().div_y, 16);
  // Label, value column ("" + "  ") and the half-size gap between them.
  const int without_icon = TextWidth(label_font, "  A") + TextWidth(plain->value_column->font.get(), "  ") + 10;
  EXPECT_EQ(plain->measure_rows(), without_icon);

  auto named = Menu(true, 0, kNaN);
  named->add_text_row("A{1}", "", any::CAny(1), 0xFFFFFFFFu, 0, 0);
  named->set_icon_sheet("icons");
  Prepare(*named);
  D3DFont* named_font = named->grid->GetFont().get();
  ASSERT_TRUE(named_font->iconSheet);
  ASSERT_NE(named_font->iconSheet->Texture(), nullptr);
  EXPECT_EQ(named_font->iconSheet->Info().div_x, 2);  // cells of 20 pixels
  // The texts are the same as above, so the whole difference is the one icon, which takes one em
  // of the font.
  EXPECT_EQ(named->measure_rows(), without_icon + named_font->shared->emWidth);
  // The default sheet is shared by the whole program, so it is cleared to keep later tests from
  // seeing it.
  ClearDefaultIconSheet();
}

TEST_F(ListMenuTest, HeldPadTriggerSwallowsItsButtonCombinations) {
  SDL_Joystick* pad = test_support::OpenController();
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  auto menu = Menu(false, 3);
  Prepare(*menu);
  // Each case pairs an input with a button held on the pad. It is swallowed only if that button
  // can cause that input; the last two cases pair an input with a button that cannot.
  struct Case {
    Input_ID id;
    SDL_GameControllerButton button;
    size_t pad_button;
    bool swallowed;
  } cases[] = {
      {INPUT_PAGE_UP, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4, true},
      {INPUT_PAGE_DOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5, true},
      {INPUT_DECIDE, SDL_CONTROLLER_BUTTON_A, 0, true},
      {INPUT_DECIDE, SDL_CONTROLLER_BUTTON_Y, 3, true},
      {INPUT_CANCEL, SDL_CONTROLLER_BUTTON_B, 1, true},
      {INPUT_CANCEL, SDL_CONTROLLER_BUTTON_X, 2, true},
      {INPUT_PAGE_UP, SDL_CONTROLLER_BUTTON_A, 0, false},
      {INPUT_DECIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4, false},
  };
  // Sends one input through the grid's translation hook and tells whether it reached the menu's
  // queue. The queue is emptied first, so the count belongs to this call alone.
  const auto queued = [&](Input_ID id, bool by_pointer) {
    menu->actions.clear();
    bool handled = false;
    const Input_ID answer = menu->grid->translate_input2(*menu->grid, id, false, by_pointer, handled);
    // The hook gives the same answer for a queued and a swallowed input, so only the queue tells
    // them apart.
    EXPECT_EQ(answer, static_cast<Input_ID>(-1));
    return menu->actions.size() == 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.pad_button);
    SDL_JoystickSetVirtualButton(pad, c.button, 1);
    // -32768 is a trigger at rest and 32767 one pulled fully. A change counts only after the next
    // Poll, which reads the pad again.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    DIApplication::Poll();
    // Confirms that the button arrives at the expected index before anything is concluded from it.
    // A wrong mapping would otherwise look like an input that was not swallowed.
    ASSERT_EQ(DIApplication::Instance()->snapshot().pad.joystick.buttons[c.pad_button], kInputDown);
    ASSERT_EQ(DIApplication::GetTriggerState(), 0);
    EXPECT_TRUE(queued(c.id, false));  // no trigger held
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    DIApplication::Poll();
    ASSERT_EQ(DIApplication::GetTriggerState(), 1);
    EXPECT_EQ(queued(c.id, false), !c.swallowed);
    EXPECT_TRUE(queued(c.id, true));  // the pointer's inputs are never the pad's
    // The button must be up before the next case, or it would still be held along with that case's
    // own button.
    SDL_JoystickSetVirtualButton(pad, c.button, 0);
  }
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  // The id has to be read before the pad is closed, since the pointer is invalid afterwards.
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  SDL_JoystickClose(pad);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    // Detaching takes a device index, which is not the same number as the instance id, so the list
    // is searched for it.
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // One more Poll lets the input state take in that the pad is gone.
  DIApplication::Poll();
}

}  // namespace

#include "device/input/input_info.h"
#include "platform/win/cursor.h"
#include "tests/support/fld_file.h"
#include "vlib/records/fld_table_list.h"

namespace {

// Adds pictures for the menu's buttons and a pointer that the test moves and presses itself.
class ListMenuButtonTest : public ListMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ListMenuTest::SetUp());
    // Drops the image table already in memory, so that the menu reads the records written below.
    velkor::fld_table<velkor::imageinf_t>().unload();
    std::vector<velkor::imageinf_t> records;
    // The three records share one picture of 16 x 16, placed 8 to the left and above, so a button
    // is centred on its point.
    for (int id : {0x3FD, 0x3FE, 0x3FF}) {
      records.push_back(widget_test::Image(id, "button", 0, 0, 16, 16, -8, -8));
    }
    program_.write("data/btImage.dat", test_support::FldFile(records));
    program_.write("bmp/button.png", menu2_test::SolidPng(16, 16, 0xFFFF00FFu));
  }
  void TearDown() override {
    velkor::fld_table<velkor::imageinf_t>().unload();
    ListMenuTest::TearDown();
  }
  // An input pass with the pointer at (x, y) and the primary button as given.
  void Pass(menu_t& menu, int x, int y, bool down) {
    // The pointer is moved before the button changes, and Poll follows both, so a press is seen at
    // the new place.
    platform::win::SetCursorPos(x, y);
    // An event is sent only when the button changes, so passing the same state again means holding
    // it.
    if (down != button_down_) {
      menu2_test::PushButton(SDL_BUTTON_LEFT, down);
      button_down_ = down;
    }
    DIApplication::Poll();
    velkor::inputter::state_t s;
    s.fresh = true;
    // The state only points at the fixture's cursor data, which Poll has just brought up to date.
    s.cursor = &info_.cursor;
    menu.input(s);
  }

  velkor::input_info::input_inf_t info_;
  bool button_down_ = false;
};

TEST_F(ListMenuButtonTest, CloseButtonClickCancelsWithItsPayload) {
  auto menu = Menu(false, 3);
  menu->make_close_button(any::CAny(77));
  ASSERT_TRUE(menu->close_button);
  Prepare(*menu);
  Frame();  // the grid's group becomes the active front group
  // The button's hit rectangle is read after this draw, which is the one that shows the button.
  Frame([&] { menu->draw(widget_test::Context()); });
  ASSERT_NE(menu->close_button->shown_entry, nullptr);
  const float* r = menu->close_button->hit_rect;
  // NaN here means that the button has no place on the screen, and the pointer position worked out
  // below would be useless.
  ASSERT_FALSE(std::isnan(r[0]));
  // The corner of the list area, in the middle of the 16-pixel image.
  EXPECT_FLOAT_EQ((r[0] + r[2]) / 2, menu->grid->GetScrollArea()[2] - 0.5f);
  // Four pixels in from the top left is well inside a button 16 pixels wide, even after the
  // fraction is cut off.
  const int x = static_cast<int>(r[0]) + 4, y = static_cast<int>(r[1]) + 4;
  Pass(*menu, x, y, true);
  EXPECT_EQ(menu->close_button->state, 2);
  Pass(*menu, x, y, false);
  // The click runs the cancel handler with the button's own payload and no item, once, and only at
  // the release.
  EXPECT_EQ(calls, (std::vector<Call>{{false, false, 77}}));
  // Pressed on the button, released elsewhere: nothing.
  Pass(*menu, x, y, true);
  Pass(*menu, x + 40, y + 40, false);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ListMenuButtonTest, HoveredOrPressedButtonHoldsThePressableCursorShape) {
  // Weak pointers let the test see when the menu lets go of a request without keeping it alive
  // itself.
  std::vector<std::weak_ptr<int>> requests;
  velkor::widget::scene_links_t links;
  links.request_cursor = [&](int shape) {
    auto token = std::make_shared<int>(shape);
    requests.push_back(token);
    return token;
  };
  // The links are global and the callback refers to the local list above, so they are reset at the
  // end of the test.
  velkor::widget::set_scene_links(links);
  auto menu = Menu(false, 3);
  menu->make_close_button(any::CAny(77));
  Prepare(*menu);
  Frame();
  const auto draw = [&] { Frame([&] { menu->draw(widget_test::Context()); }); };
  draw();
  const float* r = menu->close_button->hit_rect;
  ASSERT_FALSE(std::isnan(r[0]));
  const int x = static_cast<int>(r[0]) + 4, y = static_cast<int>(r[1]) + 4;
  // Drawing the button without the pointer on it asks for no cursor shape.
  EXPECT_TRUE(requests.empty());
  // The last request counts as held for as long as the menu keeps the token it was given.
  const auto held = [&] { return !requests.empty() && !requests.back().expired(); };

  Pass(*menu, x, y, false);  // hover
  draw();
  // One request is made when the pointer comes onto the button, and it is kept from then on and
  // not repeated in every frame.
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(held());
  EXPECT_EQ(*requests.back().lock(), 2);
  Pass(*menu, x, y, true);  // pressed: the same request stays
  draw();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(held());
  Pass(*menu, x + 40, y + 40, false);  // released away from the button
  draw();
  EXPECT_FALSE(held());

  Pass(*menu, x, y, false);
  draw();
  ASSERT_TRUE(held());
  // Drawing with false gives the shape back at once, though the pointer has not moved and no input
  // pass ran.
  menu->close_button->draw(*menu->grid, false, menu->font_size);  // hidden behind another group
  EXPECT_FALSE(held());
  velkor::widget::set_scene_links({});
}

TEST_F(ListMenuButtonTest, HeldPageButtonFiresAfterTheDelayThenEveryInterval) {
  auto storage = std::make_shared<velkor::widget::menu::repeat_storage_t>();
  velkor::widget::menu::right_traits_t traits(storage);
  // The fixture's input settings: a 0.5 s delay, then every 0.04 s.
  std::vector<std::pair<double, bool>> fired;  // (time, repeating)
  traits.press();
  double t = 0;
  for (int step = 0; step < 40; ++step) {
    // Time moves only by hand, in steps of 0.02, and t follows it so that each firing can be dated
    // exactly.
    source.advance(0.02);
    t += 0.02;
    const auto [fire, repeating] = traits.hold(true);
    if (fire) fired.push_back({t, repeating});
  }
  ASSERT_GE(fired.size(), 3u);
  // At 0.50 the delay has not yet been passed, so the first firing comes one step later.
  EXPECT_NEAR(fired[0].first, 0.52, 1e-9);
  EXPECT_FALSE(fired[0].second);
  EXPECT_TRUE(fired[1].second);
  // The interval of 0.04 falls between steps in the same way: after two steps it is only reached,
  // and the third goes past it.
  EXPECT_NEAR(fired[1].first - fired[0].first, 0.06, 1e-9);  // the first frame past the interval
  EXPECT_FALSE(traits.release(true));  // a long hold does not fire again on release

  traits.press();
  source.advance(0.1);
  // 0.1 is shorter than the delay, so holding has not fired yet and the release does it.
  EXPECT_TRUE(traits.release(true));  // a short click fires once, on release
  traits.press();
  source.advance(0.1);
  // The same short press gives nothing when release gets false.
  EXPECT_FALSE(traits.release(false));
  // An existing storage is handed back as it is, so its holders go on sharing one repeat state. An
  // empty pointer gets a new storage, and the result is never null.
  EXPECT_EQ(velkor::widget::menu::get_repeat_storage(storage), storage);
  EXPECT_NE(velkor::widget::menu::get_repeat_storage({}), nullptr);
}

}  // namespace
