// The notice and query boxes: their rows, how each way of closing them sounds and answers, the
// Y and N keys, the empty notice and the removal by the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/hud/msgbox_notice.h"
#include "interface/hud/msgbox_query.h"
#include "tests/interface/hud/press_fixture.h"
#include "widget/list_menu.h"

namespace {

using velkor::basic_string_t;
using velkor::Interface::notice_msgbox_t;
using velkor::Interface::query_msgbox_t;
using velkor::widget::menu::menu_t;

// Opens notice and query boxes on a battle core and closes them by calling their menu handlers
// directly, by key presses, by frames or by clearing the core's owner list. The close and answer
// callbacks write into the test's members, and the sounds are recorded by the fixture, so a test
// compares what was told with what was heard. Those records last for the whole test, so a loop
// over cases must reset what it compares. The core owns an open box; a pointer kept by the test
// lets it inspect the box after closing.
class MsgboxTest : public press_test::PressFixture {
 protected:
  std::shared_ptr<notice_msgbox_t> Notice(const char* text, float x_offset = 0.0f) {
    return notice_msgbox_t::create(core_.get(), basic_string_t<char>(text), [this] { ++closed_; }, x_offset);
  }
  std::shared_ptr<query_msgbox_t> Query(bool default_yes = true) {
    // The answers are collected in a list, so a box that answered twice would show two entries.
    return query_msgbox_t::create(core_.get(), basic_string_t<char>("Go?"), basic_string_t<char>("Go on"),
                                  [this](bool yes) { answers_.push_back(yes); }, default_yes);
  }
  // A box removed from the core's list has no owner, even while the test's pointer keeps the
  // object itself alive.
  static bool Open(const velkor::suicider::node_t& box) { return box.owner != nullptr; }
  struct row_t {
    std::string text;
    int flags;
    bool operator==(const row_t&) const = default;
  };
  static std::vector<row_t> Rows(menu_t& menu) {
    std::vector<row_t> rows;
    for (int i = 0; i < menu.item_count(); ++i) {
      const menu_t::Item* item = menu.grid->GetItem({0, i});
      rows.push_back({item->text, item->flags});
    }
    return rows;
  }
  // The menu's handler as the menu calls it in an input pass; false when the pass consumed input.
  static bool Call(const menu_t::RowHandler& handler, const any::CAny* payload) {
    velkor::inputter::state_t state;
    // Input counts as unused until a handler clears this flag, so it must be set before the call
    // for the result to mean anything.
    state.fresh = true;
    handler(state, nullptr, payload, false);
    return state.fresh;
  }

  int closed_ = 0;
  std::vector<bool> answers_;
};

TEST_F(MsgboxTest, ANoticeTextGivesOneRowPerLineWithThePlusLineMarked) {
  const auto box = Notice("first\r\nsecond\n+third");
  ASSERT_TRUE(box->menu);
  // The carriage return is gone, two spaces stand before the text, and the leading plus is
  // replaced by the flag 0x400: 0x1a | 0x400 = 0x41a.
  EXPECT_EQ(Rows(*box->menu), (std::vector<row_t>{{"  first", 0x1a}, {"  second", 0x1a}, {"  third", 0x41a}}));
  EXPECT_EQ(box->menu->pending_cursor, -1) << "the last row";
  EXPECT_EQ(box->menu->grid->decide_without_cell, 1);
  EXPECT_FALSE(box->menu->grid->cursor_appearance);
  EXPECT_EQ(box->menu->font_size, 25);
  EXPECT_EQ(box->menu->line_height_percent, 120);
  EXPECT_EQ(box->menu->icon_sheet_name, "battle\\bt_icons16");
  // The cast picks the priority of the menu's input node. As a signed number 0x80000003 is
  // -2147483645.
  EXPECT_EQ(static_cast<velkor::inputter::node_t&>(*box->menu).priority, static_cast<int>(0x80000003u));
  EXPECT_TRUE(Open(*box)) << "the core holds the box";
}

// A final line feed adds no empty line, but two in a row do. A carriage return is dropped when it
// follows text and precedes a line feed; alone on its line, or at the end of the text without a
// line feed, it stays.
TEST_F(MsgboxTest, NoticeLinesSplitAtLineFeeds) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"one\r\ntwo\r", {"one", "two\r"}},
      {"\r\nx", {"\r", "x"}},
      {"\n", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(velkor::Interface::notice_lines(c.text), c.lines);
  }
}

TEST_F(MsgboxTest, AnXOffsetMovesTheNoticeByFractionsOf640RoundedHalfToEven) {
  const struct {
    float offset;
    float x;
  } cases[] = {{0.0f, 640.0f}, {0.25f, 800.0f}, {-0.5f, 320.0f}, {0.5f / 640.0f, 640.0f}, {1.5f / 640.0f, 642.0f}};
  // x is 640 plus the rounded product of offset and 640. The last two cases are the ties: 0.5 goes
  // to 0 and 1.5 goes to 2, hence 640 and 642.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(Notice("text", c.offset)->menu->position().x, c.x);
  }
}

TEST_F(MsgboxTest, ANoticeClosesOnDecideOrCancelWithItsSoundAndHoldsInputOff) {
  for (const bool decide : {true, false}) {
    SCOPED_TRACE(decide);
    closed_ = 0;
    cues_.clear();
    // The first round leaves the hold-off set, so without this the second round would pass on the
    // old value.
    core_->state->suppress_input = false;
    const auto box = Notice("text");
    // A notice needs no row payload, so null serves for both handlers.
    const bool fresh = Call(decide ? box->menu->on_decide : box->menu->on_cancel, nullptr);
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(Open(*box));
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(cues_, std::vector<std::string>{decide ? "se001" : "se002"});
    EXPECT_TRUE(HeldOff());
  }
}

TEST_F(MsgboxTest, AnEmptyNoticeClosesSilentlyAtTheNextFrameAndTellsOnce) {
  // A weak pointer leaves the core as the one owner, so expiry proves that the core let the box
  // go.
  std::weak_ptr<notice_msgbox_t> weak = Notice("");
  EXPECT_FALSE(weak.expired()) << "the core holds it until it closes";
  EXPECT_FALSE(weak.lock()->menu);
  EXPECT_EQ(closed_, 0);
  Frame();
  // The second frame would catch a box that reported its closing again.
  Frame();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(closed_, 1);
  EXPECT_TRUE(cues_.empty());
}

TEST_F(MsgboxTest, ClearingTheCoreClosesBoxesWithoutSoundOrCallbacks) {
  Notice("text");
  Notice("");
  Query();
  // The returned pointers were dropped, so clearing the list destroys the boxes without going
  // through their decide or cancel handlers.
  core_->owned->clear();
  EXPECT_EQ(closed_, 0);
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(cues_.empty());
}

TEST_F(MsgboxTest, AQueryHasTheQuestionAYesRowAndANoRow) {
  const auto box = Query(false);
  EXPECT_EQ(box->menu->grid->lines[0].header.text, "  Go?  ");
  // The row flags 0x1a with 0x10000 added for the header.
  EXPECT_EQ(box->menu->grid->lines[0].header.flags, 0x1001a);
  EXPECT_EQ(box->menu->grid->lines[0].header.colour, 0xff00ffffu);
  ASSERT_EQ(box->menu->item_count(), 2);
  EXPECT_EQ(box->menu->grid->GetItem({0, 0})->text, "  Go on");
  EXPECT_EQ(box->menu->pending_cursor, 1) << "the no row";
  EXPECT_EQ(Query(true)->menu->pending_cursor, 0) << "the yes row";
}

TEST_F(MsgboxTest, TheYesRowAnswersTrueAndEverythingElseFalse) {
  const struct {
    const char* name;
    bool decide;
    int row;  // -1: no row
    bool answer;
    const char* cue;
  } cases[] = {
      {"decide on yes", true, 0, true, "se001"},
      {"decide on no", true, 1, false, "se002"},
      {"decide without a row", true, -1, false, "se002"},
      {"cancel on yes", false, 0, false, "se002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    cues_.clear();
    const auto box = Query();
    // The answer comes from the payload handed over, not from the cursor: the box opens on the yes
    // row, yet deciding without a payload still answers false.
    const any::CAny* payload = c.row >= 0 ? box->menu->row_payload(c.row) : nullptr;
    EXPECT_FALSE(Call(c.decide ? box->menu->on_decide : box->menu->on_cancel, payload));
    EXPECT_FALSE(Open(*box));
    EXPECT_EQ(answers_, std::vector<bool>{c.answer});
    EXPECT_EQ(cues_, std::vector<std::string>{c.cue});
    EXPECT_TRUE(HeldOff());
  }
}

TEST_F(MsgboxTest, AnUnsignedNonZeroPayloadCountsAsYes) {
  const auto box = Query();
  // The handler accepts a number of another type than the rows may carry and tests it against
  // zero, so 7 is as good as 1.
  const any::CAny payload(static_cast<std::uint64_t>(7));
  Call(box->menu->on_decide, &payload);
  EXPECT_EQ(answers_, std::vector<bool>{true});
}

TEST_F(MsgboxTest, YAndNQueueADecideOnTheYesRowOrACancelOnlyWhileTheBoxIsActive) {
  const struct {
    const char* name;
    // With both keys down Y wins, and a single input is queued rather than two.
    std::vector<std::uint32_t> keys;
    bool active;
    std::vector<menu_t::injected_t> queued;
  } cases[] = {
      {"Y", {0x59}, true, {{menu2::INPUT_DECIDE, 0, 0}}},
      {"N", {0x4E}, true, {{menu2::INPUT_CANCEL, 0, menu_t::kNoCursor}}},
      {"Y and N", {0x59, 0x4E}, true, {{menu2::INPUT_DECIDE, 0, 0}}},
      {"inactive", {0x59}, false, {}},
      {"another key", {0x41}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor starts on the no row, so the queued cursor 0 must come from the Y key and not
    // from where the box stood.
    const auto box = Query(false);
    box->menu->grid->active = c.active ? 1 : 0;
    for (std::uint32_t key : c.keys) Key(key, true);
    DIApplication::Poll();
    // The messages must be polled before the grid looks at the keys. No input pass runs here, so
    // the queued input is still there to be read.
    box->menu->grid->Advance(1.0 / 60.0);
    ASSERT_EQ(box->menu->injected.size(), c.queued.size());
    for (size_t i = 0; i < c.queued.size(); ++i) {
      EXPECT_EQ(box->menu->injected[i].id, c.queued[i].id);
      EXPECT_EQ(box->menu->injected[i].cursor, c.queued[i].cursor);
    }
    if (!c.queued.empty()) { EXPECT_FALSE(velkor::inputter::key_pushed(c.keys[0])) << "the press is taken"; }
    // Releasing the keys and polling again makes the next case's press a new one.
    for (std::uint32_t key : c.keys) Key(key, false);
    DIApplication::Poll();
    // Removes this case's box from the core before the next one opens.
    core_->owned->clear();
  }
}

}  // namespace
