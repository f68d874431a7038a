/*
 * Checks how the widget container orders its widgets and what follows from that order: focus,
 * activity, the draw sequence and the dropping of a pending balloon. A widget joins the singleton
 * container when it is constructed, so the order of construction sets up each test's starting
 * list. Group calls then reorder it, and a shared log records the callbacks and draws in the order
 * they happen. The container outlives each test, so its serials carry over from one to the next.
 */
#include <gtest/gtest.h>

#include "tests/menu2/widgets_fixture.h"

namespace menu2_test {
namespace {

using menu2::CWidgets;

// Lists the entries from front to back by serial, so two snapshots are equal only if nothing
// moved.
std::vector<std::string> Order() {
  std::vector<std::string> names;
  for (const auto& e : CWidgets::GetInstance().entries) names.push_back(std::to_string(e.first->serial));
  return names;
}

TEST_F(WidgetsTest, LaterWidgetsJoinTheFrontGroupAndAreListedFirst) {
  std::vector<std::string> log;
  auto a = std::make_shared<RecordingWidget>(&log, "a");
  const uint32_t first_group = a->group;
  auto b = std::make_shared<RecordingWidget>(&log, "b");
  EXPECT_EQ(b->group, first_group);
  // The three queries differ in reach: IsFront holds for the head of the list, IsGroupFront for
  // the first widget of its group, and IsActive for a widget in the front group, whatever its
  // place there.
  EXPECT_TRUE(b->IsFront());
  EXPECT_FALSE(a->IsFront());
  EXPECT_TRUE(b->IsGroupFront());
  EXPECT_FALSE(a->IsGroupFront());
  EXPECT_TRUE(a->IsActive());
  EXPECT_TRUE(b->IsActive());

  log.clear();
  Widgets().NewGroup(a.get());
  EXPECT_TRUE(a->IsFront());  // the higher group sorts first
  EXPECT_TRUE(a->IsGroupFront());
  EXPECT_TRUE(b->IsGroupFront());
  // a was already active in the shared group, so it gains only the focus, while b loses both.
  EXPECT_EQ(log, (std::vector<std::string>{"b:inactive", "b:blur", "a:focus"}));
  EXPECT_FALSE(b->IsActive());

  // A widget made now joins a's group and goes before it.
  auto c = std::make_shared<RecordingWidget>(&log, "c");
  EXPECT_EQ(c->group, a->group);
  EXPECT_TRUE(c->IsFront());
}

TEST_F(WidgetsTest, BringToFrontAndRaiseGroup) {
  std::vector<std::string> log;
  auto a = std::make_shared<RecordingWidget>(&log, "a");
  auto b = std::make_shared<RecordingWidget>(&log, "b");
  // Writes the field directly, which skips the promotion that SetEnabled performs. A disabled
  // widget is refused by BringToFront and keeps its place.
  a->enabled = 0;
  EXPECT_FALSE(Widgets().BringToFront(a.get()));
  EXPECT_TRUE(b->IsFront());
  EXPECT_FALSE(a->BringToFront());
  a->SetEnabled(true);  // promotes the first enabled entry, which is already b
  EXPECT_TRUE(b->IsFront());
  EXPECT_TRUE(a->BringToFront());
  EXPECT_TRUE(a->IsFront());

  RecordingWidget unlisted_probe(&log, "x");
  // Construction listed the probe, so it is taken out before the snapshot. BringToFront then
  // reports success for an unlisted widget without touching the order.
  Widgets().Erase(&unlisted_probe);
  const auto before = Order();
  EXPECT_TRUE(Widgets().BringToFront(&unlisted_probe));
  EXPECT_EQ(Order(), before);

  auto c = std::make_shared<RecordingWidget>(&log, "c");
  Widgets().NewGroup(c.get());
  ASSERT_TRUE(c->IsFront());
  // b's whole group moves above c's, with b at its head.
  Widgets().RaiseGroup(b.get());
  // a was not named in the call but moves with b, so the list becomes b, a, c and only c loses its
  // activity.
  EXPECT_EQ(a->group, b->group);
  EXPECT_GT(b->group, c->group);
  EXPECT_TRUE(b->IsFront());
  EXPECT_TRUE(a->IsActive());
  EXPECT_FALSE(c->IsActive());
}

// A grid menu for focus moves: widgets that can own the pointer shape.
class GridLike : public RecordingWidget, public menu2::CHasChangeMouseCursor {
 public:
  using RecordingWidget::RecordingWidget;
};

// Focus moves go by serial and not by list position, because each move brings its target to the
// front of the group and so reorders the list. The cycle here stays a, b, d however often it is
// stepped.
TEST_F(WidgetsTest, FocusNextAndPrevCycleBySerialWithinTheGroup) {
  std::vector<std::string> log;
  std::vector<std::shared_ptr<GridLike>> menus;
  for (int i = 0; i < 4; ++i) menus.push_back(std::make_shared<GridLike>(&log, "m"));
  auto plain = std::make_shared<RecordingWidget>(&log, "plain");  // not a grid menu: skipped
  auto other = std::make_shared<GridLike>(&log, "other");
  // Moves this widget to a group of its own, so it must not turn up in the cycle of the others
  // although its serial is the largest.
  Widgets().NewGroup(other.get());
  menus[2]->enabled = 0;  // skipped

  // Serials a < b < (disabled) < d.
  GridLike* a = menus[0].get();
  GridLike* b = menus[1].get();
  GridLike* d = menus[3].get();
  EXPECT_EQ(Widgets().FocusNext(a), b);
  EXPECT_TRUE(b->IsGroupFront());
  EXPECT_EQ(Widgets().FocusNext(b), d);
  EXPECT_EQ(Widgets().FocusNext(d), a);  // wraps to the smallest
  EXPECT_EQ(Widgets().FocusPrev(a), d);  // wraps to the largest
  EXPECT_EQ(Widgets().FocusPrev(d), b);
  EXPECT_EQ(Widgets().FocusNext(other.get()), other.get());  // alone in its group
}

TEST_F(WidgetsTest, PlainDrawGoesBackToFrontAndSkipsWhatIsNotDrawable) {
  std::vector<std::string> log;
  auto a = std::make_shared<RecordingWidget>(&log, "a");
  auto b = std::make_shared<RecordingWidget>(&log, "b");
  auto hidden = std::make_shared<RecordingWidget>(&log, "hidden");
  hidden->visible = 0;
  auto front = std::make_shared<RecordingWidget>(&log, "front");
  Widgets().NewGroup(front.get());
  auto owned = std::make_shared<RecordingWidget>(&log, "owned");
  // A widget stamped with the current serial counts as drawn, so Draw passes over it.
  owned->drawn_serial = Widgets().draw_serial;  // its owner drew it this frame
  Widgets().GetFront();
  // Cleared after the setup calls, so the log holds only what Draw adds.
  log.clear();
  Widgets().Draw();
  // Within a group the older widget is listed later and so drawn earlier: a before b, then the
  // front group on top.
  EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "b:draw", "front:draw"}));
  EXPECT_EQ(a->drawn_serial, Widgets().draw_serial);

  Widgets().AdvanceDrawSerial();
  Widgets().min_draw_group = front->group;
  log.clear();
  Widgets().Draw();
  // The new serial makes the stamp on owned out of date, so it is drawn again, after the older
  // front. The minimum group leaves out a and b.
  EXPECT_EQ(log, (std::vector<std::string>{"front:draw", "owned:draw"}));
}

TEST_F(WidgetsTest, DrawSerialSkipsZero) {
  CWidgets& w = Widgets();
  const uint32_t saved = w.draw_serial;
  w.draw_serial = 0xFFFFFFFFu;
  w.AdvanceDrawSerial();
  EXPECT_EQ(w.previous_draw_serial, 0xFFFFFFFFu);
  EXPECT_EQ(w.draw_serial, 1u);
  // The serials belong to the singleton, so they are put back for the tests that follow.
  w.draw_serial = saved;
  w.previous_draw_serial = saved - 1;
}

TEST_F(WidgetsTest, AnyListChangeDropsAPendingBalloon) {
  std::vector<std::string> log;
  auto a = std::make_shared<RecordingWidget>(&log, "a");
  const float anchor[2] = {10, 10};
  const int options[3] = {0, 0, 0};
  // 0 means that no balloon was made, which is the answer for null and for empty text alike.
  EXPECT_EQ(Widgets().ShowBalloon(nullptr, anchor, options), 0u);
  EXPECT_EQ(Widgets().ShowBalloon("", anchor, options), 0u);
  EXPECT_NE(Widgets().ShowBalloon("tip", anchor, options), 0u);
  ASSERT_TRUE(Widgets().pending_balloon);
  // Constructing b is the list change. The frame after it must drop the balloon rather than show
  // it, so both the pending and the shown one are checked.
  auto b = std::make_shared<RecordingWidget>(&log, "b");
  Frame(0.01);
  EXPECT_FALSE(Widgets().pending_balloon);
  EXPECT_FALSE(Widgets().shown_balloon);
}

}  // namespace
}  // namespace menu2_test
