// The menu node base: menu results over a menu tree, cursor memory across a rebuild, the focus
// stack, cancel and the input hold after the last node.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "camp/menu/command_menu.h"
#include "camp/weak_list.h"
#include "tests/camp/camp_fixture.h"

namespace {

using camp_test::CampTest;
using camp_test::TestMenu;
using velkor::camp::menu_node_t;
using velkor::camp::node_t;
using velkor::camp::system_t;

// Runs menu results, focus, cancel and child opening on a chain of four nodes: a command menu and
// three test menus. build_tree passes each node its parent's path, and that is how a result
// applied at the deepest level can close the levels above it. Building a menu is what keeps its
// node alive once the local pointer is gone, so the tests hold weak pointers and read closing as
// expiry. The focus stack and the live node count are global, so a camp has to be released before
// its nodes are counted as gone.
class CampMenuTest : public CampTest {
 protected:
  // The command menu and three levels below it, each opened with its parent's path.
  struct tree_t {
    // Weak on purpose: a shared pointer here would keep closed nodes alive and every expiry check
    // would fail.
    std::weak_ptr<node_t> root;
    std::array<std::weak_ptr<TestMenu>, 3> levels;
  };

  // The facility opens no node of its own, so the focus stack and the live count hold just what
  // the test builds.
  system_t* camp() { return start(facility(true, false, false)); }

  tree_t build_tree(system_t* system) {
    tree_t tree;
    auto root = velkor::pre_shared::make<velkor::camp::command_menu_t>(system, node_t::path_t{});
    root->build();
    tree.root = root;
    // The path is taken from the node just built and handed to the next one, so each level knows
    // the whole line of nodes above it.
    node_t::path_t path = root->path;
    for (auto& level : tree.levels) {
      auto menu = velkor::pre_shared::make<TestMenu>(system, path, 3);
      menu->build();
      path = menu->path;
      // The shared pointer ends with this loop pass; from then on the node lives only because its
      // menu was built.
      level = menu;
    }
    return tree;
  }

  static velkor::inputter::state_t fresh_state() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }
};

TEST_F(CampMenuTest, ResultsCloseTheirLevelsOfTheTree) {
  struct row_t {
    int32_t result;
    bool handled;
    std::array<bool, 4> alive;  // command menu, then levels 1 to 3
  };
  // Results 0 and 1 close nothing, 2 and 3 close the node that applies them, 4 closes its parent
  // too, 5 leaves only the command menu and 6 closes all four. Values outside 0 to 6 are not
  // handled and close nothing.
  const row_t rows[] = {
      {0, true, {true, true, true, true}},   {1, true, {true, true, true, true}},
      {2, true, {true, true, true, false}},  {3, true, {true, true, true, false}},
      {4, true, {true, true, false, false}}, {5, true, {true, false, false, false}},
      {6, true, {false, false, false, false}}, {7, false, {true, true, true, true}},
      {-1, false, {true, true, true, true}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.result);
    tree_t tree = build_tree(camp());
    velkor::inputter::state_t state = fresh_state();
    // The temporary from lock() keeps the node alive while it closes itself and is gone at the end
    // of the statement, so the expiry checks below see the true state.
    EXPECT_EQ(tree.levels[2].lock()->apply_result(row.result, state), row.handled);
    // Any handled result uses up the input, even 0, which closes nothing.
    EXPECT_EQ(state.fresh, !row.handled);
    const std::array<bool, 4> alive{!tree.root.expired(), !tree.levels[0].expired(), !tree.levels[1].expired(),
                                    !tree.levels[2].expired()};
    EXPECT_EQ(alive, row.alive);
    // Rows that close little leave nodes open; releasing the camp ends them before the next row
    // builds its own tree.
    velkor::camp::camp_process().release_body();
  }
}

TEST_F(CampMenuTest, RefreshRebuildsTheMenuOnTheSameRow) {
  tree_t tree = build_tree(camp());
  std::shared_ptr<TestMenu> menu = tree.levels[0].lock();
  // Holding the old menu also stops its address from being reused, so the later comparison cannot
  // mistake a new menu for it.
  const std::shared_ptr<velkor::widget::menu::menu_t> before = menu->menu();
  // Row 2 is the last of three, a position that a rebuilt menu would not have by default.
  before->grid->SetCursor(0, 2, false);
  velkor::inputter::state_t state = fresh_state();
  menu->apply_result(velkor::camp::result_refresh, state);
  EXPECT_EQ(menu->builds, 2);
  ASSERT_NE(menu->menu(), before);
  // The remembered row reaches the new menu as a pending cursor, not yet as the grid's own.
  EXPECT_EQ(menu->menu()->pending_cursor, 2);
  EXPECT_EQ(menu->menu()->pending_scroll, 0.0f);
}

TEST_F(CampMenuTest, FocusStackKeepsEachNodeOnceWithTheLastFocusedAtTheEnd) {
  tree_t tree = build_tree(camp());
  ASSERT_EQ(velkor::camp::focus_stack.size(), 4u);
  EXPECT_EQ(velkor::camp::focus_stack.back().lock(), tree.levels[2].lock());
  // Focusing a node that is already listed moves it: command, 1, 2, 3 becomes command, 2, 3, 1,
  // still four entries.
  tree.levels[0].lock()->bring_to_focus();
  EXPECT_EQ(velkor::camp::focus_stack.size(), 4u);
  EXPECT_EQ(velkor::camp::focus_stack.back().lock(), tree.levels[0].lock());
}

TEST_F(CampMenuTest, CancelPlaysTheCloseSoundConsumesTheInputAndCloses) {
  tree_t tree = build_tree(camp());
  velkor::inputter::state_t state = fresh_state();
  tree.levels[2].lock()->cancel(state, false);
  EXPECT_TRUE(tree.levels[2].expired());
  EXPECT_FALSE(tree.levels[1].expired());
  EXPECT_FALSE(state.fresh);
  // The whole list is compared, so building the tree must not have played any sound.
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
}

TEST_F(CampMenuTest, CommandMenuOpensItemListsRefusesOtherCommandsAndClosesOnBack) {
  system_t* system = camp();
  auto root = velkor::pre_shared::make<velkor::camp::command_menu_t>(system, node_t::path_t{});
  root->build();
  velkor::inputter::state_t state = fresh_state();
  // A refused command leaves the input fresh, which is why the same state can serve the next
  // decide.
  root->decide(nullptr, any::CAny(int32_t{35}), state, false);
  EXPECT_TRUE(state.fresh) << "command 35 has no list";
  root->decide(nullptr, any::CAny(int32_t{33}), state, false);
  EXPECT_FALSE(state.fresh) << "belongings opened its list";
  EXPECT_NE(velkor::camp::focus_stack.back().lock(), root);
  // Opening the list used up the input, so closing needs a fresh one.
  state = fresh_state();
  root->decide(nullptr, any::CAny(int32_t{velkor::camp::command_menu_t::kBack}), state, false);
  // In order: the refusal of 35, the opening for 33 and the close.
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se001", "se002"}));
  // The local pointer still holds the node, so closing shows as a missing menu here and not as
  // expiry.
  EXPECT_EQ(root->menu(), nullptr);
}

TEST_F(CampMenuTest, LastNodeClosedHoldsInputForAQuarterSecond) {
  system_t* system = camp();
  tree_t tree = build_tree(system);
  // Puts the camp in the middle of a frame. The frame's own input is separate from the state
  // passed to apply_result, so the test can tell which of them the closing of the last node uses
  // up.
  system->state->foreground = true;
  velkor::inputter::state_t frame_state = fresh_state();
  system->state->current_state = &frame_state;
  velkor::inputter::state_t state = fresh_state();
  // Closes only the second level. The third outlives its parent and can still close the remaining
  // nodes, and while any node lives the frame's input and the settle time stay untouched.
  tree.levels[1].lock()->apply_result(velkor::camp::result_close, state);
  EXPECT_TRUE(frame_state.fresh);
  EXPECT_EQ(system->state->settle, 0.0);
  tree.levels[2].lock()->apply_result(velkor::camp::result_close_all, state);
  EXPECT_EQ(velkor::camp::detail::node_t::live_count, 0);
  EXPECT_FALSE(frame_state.fresh);
  EXPECT_TRUE(system->state->suppress_input);
  EXPECT_EQ(system->state->settle, 0.25);
  // frame_state is a local, so the camp must not keep its address past the end of the test.
  system->state->current_state = nullptr;
  system->state->suppress_input = false;
  system->state->settle = 0.0;
}

TEST_F(CampMenuTest, PlacementWithoutAMenuLeavesBothCoordinatesUnset) {
  system_t* system = camp();
  // Constructed but not built, so there is no menu to place a child beside until build() below.
  auto menu = velkor::pre_shared::make<TestMenu>(system, node_t::path_t{}, 3);
  const velkor::camp::menu_point_t child = menu->child_position();
  EXPECT_EQ(child.x, velkor::camp::menu_point_t::kUnset);
  EXPECT_EQ(child.y, velkor::camp::menu_point_t::kUnset);
  menu->build();
  EXPECT_EQ(menu->child_position().y, 133);
}

}  // namespace

namespace {

class ChildOpeningTest : public CampMenuTest {};

TEST_F(ChildOpeningTest, ChildWithItsMenuRemembersTheCursorAndConsumesTheInput) {
  system_t* system = camp();
  tree_t tree = build_tree(system);
  std::shared_ptr<TestMenu> parent = tree.levels[2].lock();
  parent->menu()->grid->SetCursor(0, 1, false);
  velkor::inputter::state_t state = fresh_state();
  std::weak_ptr<TestMenu> child;
  // The maker runs inside open_child, which then looks at whether the returned node has a menu.
  // Only then does it save the parent's cursor, here row 1, and use up the input.
  EXPECT_TRUE(parent->open_child(state, [&] {
    auto made = velkor::pre_shared::make<TestMenu>(system, parent->path, 2);
    made->build();
    child = made;
    return made;
  }));
  EXPECT_FALSE(child.expired());
  EXPECT_FALSE(state.fresh);
  EXPECT_EQ(parent->cursor.row, 1);
}

TEST_F(ChildOpeningTest, ChildWithoutAMenuLeavesTheInputAndIsReleased) {
  system_t* system = camp();
  tree_t tree = build_tree(system);
  std::shared_ptr<TestMenu> parent = tree.levels[2].lock();
  velkor::inputter::state_t state = fresh_state();
  std::weak_ptr<TestMenu> child;
  EXPECT_FALSE(parent->open_child(state, [&] {
    // Never built, so the returned pointer is the node's last owner and the node goes when
    // open_child drops it.
    auto made = velkor::pre_shared::make<TestMenu>(system, parent->path, 2);
    child = made;
    return made;
  }));
  EXPECT_TRUE(child.expired());
  EXPECT_TRUE(state.fresh);
  EXPECT_EQ(parent->cursor.row, velkor::camp::cursor_memory_t::kNoRow);
}

TEST(CampWeakListTest, RegisteringDropsTheExpiredEntriesAtTheFront) {
  std::list<std::weak_ptr<int>> list;
  auto kept = std::make_shared<int>(2);
  {
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(1);
    velkor::camp::register_weak(list, first);
    velkor::camp::register_weak(list, second);
    velkor::camp::register_weak(list, kept);
  }
  // This call drops the two dead entries, leaving kept and middle_gone. After the reset, the next
  // call stops at the live front entry, so the list becomes kept, a dead entry and last.
  auto middle_gone = std::make_shared<int>(3);
  velkor::camp::register_weak(list, middle_gone);
  middle_gone.reset();
  auto last = std::make_shared<int>(4);
  velkor::camp::register_weak(list, last);
  // The two dead front entries went; the dead one behind a live entry stays until it is in front.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.front().lock(), kept);
  EXPECT_EQ(list.back().lock(), last);
}

}  // namespace
