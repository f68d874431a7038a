// The balloon: the newest live sheet shows two frames after it became the newest, the opacity
// follows the newest open handle and the balloon shows only while a show handle lives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/panel/balloon_viewer.h"
#include "tests/camp/camp_panels_fixture.h"
#include "widget/balloon_box.h"
#include "widget/font_text.h"
#include "widget/line_segment.h"

namespace {

namespace camp = velkor::camp;
using camp::balloon_viewer_t;

// Checks the balloon through its three kinds of handles: sheets that hold the texts, open handles
// that set the target opacity, and the show handle that makes the whole balloon visible. Each
// takes effect for as long as it is held, so the tests assign an empty value, reset a pointer or
// leave a scope to release one. Changes of sheet and the fade of the box need frames to run,
// whereas adding or removing the box and hiding the balloon happen at once.
class CampBalloonTest : public camp_panels::CampPanelsTest {
 protected:
  balloon_viewer_t& Balloon() { return *system_->balloon_viewer(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& widget : Balloon().widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get())) texts.push_back(text->text().c_str());
    return texts;
  }
  bool BoxShown() {
    bool shown = false;
    // The walk goes over all children and has no early exit, so a match is kept in shown. The box
    // is recognised by its address as a node.
    Balloon().root().children.call_each([&](velkor::draw::node_t& node) {
      shown = shown || &node == static_cast<const velkor::draw::node_t*>(&Balloon().box());
    });
    return shown;
  }
};

TEST_F(CampBalloonTest, NewestSheetShowsAfterTwoFrames) {
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  balloon_viewer_t::balloon_sheet_t first = balloon.begin_sheet();
  // The result is the row after the text: one line from row 1 with an advance of 4 gives 5.
  EXPECT_EQ(balloon.add_left_text(first, 1, "first", false, false, 0.0), 5);
  Frames(1);
  EXPECT_TRUE(Texts().empty());
  Frames(1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"first"});

  {
    // The inner scope ends this sheet's life before the frames below, while the first sheet is
    // still held.
    balloon_viewer_t::balloon_sheet_t second = balloon.begin_sheet();
    // From row 0 the three lines advance by 4, 1 and 4, which gives 9.
    EXPECT_EQ(balloon.add_right_text(second, 0, "a/b\nc", true, 40.0), 9);
    Frames(2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
  }
  Frames(1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"})) << "the old sheet stays for a frame";
  Frames(1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"first"}) << "the previous live sheet is back";
  first = {};
  Frames(2);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(CampBalloonTest, PartsAtTheirRowsAndColumns) {
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  balloon_viewer_t::balloon_sheet_t sheet = balloon.begin_sheet();
  balloon.add_left_text(sheet, 17, "low", false, true, 0.0);
  balloon.add_right_text(sheet, 1, "right", false, 89.0);
  balloon.add_under_line(sheet, 4, 1.0, 30.0, 2.0f);
  Frames(2);
  // An assert, since the lines below index the widgets; they stand in the order in which they were
  // added. The reference casts throw when a widget has another type, which fails the test as well.
  ASSERT_EQ(balloon.widgets().size(), 3u);
  const auto& low = dynamic_cast<const velkor::widget::font_text_t&>(*balloon.widgets()[0]);
  // Row 17 lies at 16 + 7 * 17 = 135.
  EXPECT_EQ(low.position(), D3DXVECTOR2(0.0f, 135.0f));
  EXPECT_EQ(low.align().horizontal, -1);
  EXPECT_EQ(low.flags & 0x800u, 0u) << "inline icons keep their colours";
  EXPECT_NE(low.flags & 0x2000000u, 0u) << "ruby tags read";
  EXPECT_EQ(low.outline, 0) << "no battle outline in the camp";
  EXPECT_EQ(low.icons, balloon.default_style());
  const auto& right = dynamic_cast<const velkor::widget::font_text_t&>(*balloon.widgets()[1]);
  EXPECT_EQ(right.position(), D3DXVECTOR2(890.0f, 23.0f));
  EXPECT_EQ(right.align().horizontal, 1);
  EXPECT_EQ(right.flags & 0x2000000u, 0u);
  const auto& line = dynamic_cast<const velkor::widget::line_segment_t&>(*balloon.widgets()[2]);
  // Columns 1 and 30 become 10 and 300. The line lies 4 below the position a text in row 4 would
  // have, 44 + 4 = 48.
  EXPECT_EQ(line.a(), D3DXVECTOR2(10.0f, 48.0f));
  EXPECT_EQ(line.b(), D3DXVECTOR2(300.0f, 48.0f));
  EXPECT_EQ(line.color(), 0xff4937ecu);
}

class InBattleIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return true; }
};

TEST_F(CampBalloonTest, TextsInBattleAreOutlined) {
  // The io object has to be passed when the system is made, as the balloon learns from it that a
  // battle is on.
  MakeSystem(nullptr, std::make_shared<InBattleIo>());
  balloon_viewer_t& balloon = Balloon();
  balloon_viewer_t::balloon_sheet_t sheet = balloon.begin_sheet();
  balloon.add_left_text(sheet, 0, "in battle", false, false, 0.0);
  Frames(2);
  ASSERT_EQ(balloon.widgets().size(), 1u);
  const auto& text = dynamic_cast<const velkor::widget::font_text_t&>(*balloon.widgets()[0]);
  EXPECT_EQ(text.outline, 3);
  EXPECT_EQ(text.outline_color, 0xfff0f1dau);
}

TEST_F(CampBalloonTest, OpenHandlesShareCloseOpacities) {
  // open(0) takes its opacity from entry 223 and open(1) from entry 224. The two values are 0.005
  // apart, close enough to share one handle.
  WriteConfig({{223, 0.5}, {224, 0.505}});
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  EXPECT_EQ(balloon.target_opacity(), 1.0);
  EXPECT_FALSE(BoxShown());
  balloon_viewer_t::handle_t first = balloon.open(0);
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(balloon.target_opacity(), 0.5);
  balloon_viewer_t::handle_t close = balloon.open(1);
  EXPECT_EQ(close.first, first.first) << "0.505 is within 0.01 of 0.5";
  EXPECT_EQ(close.second, first.second);
  // Only this copy goes; the shared entry lives on through first.
  close = {};

  // An opacity is read when a handle is opened, so the new 0.9 counts for the next open and leaves
  // first at 0.5.
  WriteConfig({{223, 0.5}, {224, 0.9}});
  balloon_viewer_t::handle_t clear = balloon.open(1);
  EXPECT_NE(clear.first, first.first);
  EXPECT_EQ(balloon.target_opacity(), 0.9);
  clear = {};
  EXPECT_EQ(balloon.target_opacity(), 0.5) << "releasing the newer handle restores the first opacity";
  first = {};
  EXPECT_EQ(balloon.target_opacity(), 1.0);
  EXPECT_FALSE(BoxShown()) << "the last handle hides the box";
}

TEST_F(CampBalloonTest, ShowHandleFadesTheBoxToTheTarget) {
  WriteConfig({{223, 0.5}});
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  EXPECT_EQ(balloon.root().bone.alpha, 0.0) << "hidden until shown";
  balloon_viewer_t::handle_t open = balloon.open(0);
  // Showing only asks for visibility: the root stays at alpha 0 until a frame has run. The root's
  // alpha switches between 0 and 1, and the fade itself is in the alpha of the box.
  std::shared_ptr<void> shown = balloon.show();
  EXPECT_EQ(balloon.show(), shown) << "one live show handle";
  EXPECT_EQ(balloon.root().bone.alpha, 0.0);
  Frames(1, 0.1);
  EXPECT_EQ(balloon.root().bone.alpha, 1.0);
  EXPECT_EQ(balloon.box().alpha(), 0.5) << "the first frame jumps to the target";
  // Without an open handle the target goes back to 1.0, so the box has somewhere to fade to.
  open = {};
  Frames(1, 0.1);
  // One frame of 0.1 adds 2 x 0.1 to 0.5.
  EXPECT_DOUBLE_EQ(balloon.box().alpha(), 0.7) << "then it moves by 2 x dt";
  // Two of these frames give 0.9 and 1.1, so the clamp is reached and the value is exactly 1.0.
  Frames(3, 0.1);
  EXPECT_EQ(balloon.box().alpha(), 1.0) << "clamped at the target";
  // Releasing the show handle hides the balloon at once, with no frame in between.
  shown.reset();
  EXPECT_EQ(balloon.root().bone.alpha, 0.0);
}

}  // namespace
