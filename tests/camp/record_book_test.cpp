// The record book: which races and record numbers become rows, in which order and colour, the
// number columns and placeholder, the list width, and the command list's sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/camp_facility.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/record_book_rows.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/record_menu.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/party/imported_valets.h"
#include "data/party/valet_records.h"
#include "tests/camp/camp_fixture.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;
using camp::record_menu_t;
using camp_test::CampTest;

// Builds record lists from hand-made game data and compares each row's kind, subject, colour and
// column text with an expected table. The fixture empties the global valet and record tables and
// puts them back afterwards, so a test adds just the companions, stored records and names it
// needs. Rows copies a plugin's rows into plain row_t values that can be compared and printed. The
// menu fixture further down starts a whole camp and follows decisions from the command menu to the
// record menu to a list, finding each new menu at the back of camp::focus_stack.
constexpr uint32_t kGrey = 0xff808080u;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kYellow = 0xffffff00u;
// Numbers of another kind stay out of the race list. The book still shows those of 0x10001 as grey
// rows, but not those of 0x10004.
constexpr uint32_t kThisGame = 0x10020;
// 13 + 4 + 7 = 24 characters, the width of three number columns of eight.
const std::string kPlaceholder = std::string(13, ' ') + "none" + std::string(7, ' ');

struct row_t {
  // Says how to read subject: a record number when set, a race when clear.
  bool inactive;
  int32_t subject;
  uint32_t colour;
  std::string values;
  bool operator==(const row_t&) const = default;
};

std::ostream& operator<<(std::ostream& out, const row_t& row) {
  return out << (row.inactive ? "number " : "race ") << row.subject << " colour " << std::hex << row.colour
             << std::dec << " [" << row.values << "]";
}

std::string Columns(int level, int youriki, int youkon) {
  return std::string(camp::record_value_columns({level, youriki, youkon}).c_str());
}

class CampRecordBookTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_valets_ = data::valets();
    saved_records_ = data::record_table();
    data::valets_section().modify().clear();
    data::record_table().clear();
    // The word inside kPlaceholder; the expected rows depend on this text.
    get_bt_text_group(0)[187] = "none";
  }
  void TearDown() override {
    // The camp ends before the texts and tables it may read are changed back.
    Close();
    reset_bt_text();
    data::valets_section().modify() = saved_valets_;
    data::record_table() = saved_records_;
    CampTest::TearDown();
  }
  void Close() {
    camp::camp_process().release_body();
    // Cleared by hand so that the next test cannot find a menu of this one at the back of the
    // stack.
    camp::focus_stack.clear();
    camp::current_system.reset();
  }

  // Indexing creates the entry when the race has none, which is enough to make it a companion.
  static void AddCompanion(int32_t race) { data::valets_section().modify()[race].unit_id = race; }
  static void Name(int32_t group, int32_t id, const std::string& name, const std::string& sort_key) {
    get_bt_text_group(group)[id] = name.c_str();
    // The third string is the sort key, kept apart from the shown name so that a test can order
    // rows against their names.
    get_bt_text_arrays(group)[id] = {name.c_str(), name.c_str(), sort_key.c_str()};
  }

  std::vector<row_t> Rows(camp::record_list_kind kind) {
    // The rows need no running camp, so the system is null here.
    const record_menu_t::plugin_t plugin(nullptr, kind, numbers_);
    std::vector<row_t> rows;
    for (const auto& row : plugin.rows())
      rows.push_back({row->inactive(), row->subject(), row->text_colour(true), row->count_text().c_str()});
    return rows;
  }

  std::vector<info::racenoinf_t> numbers_;
  data::valet_table_t saved_valets_;
  data::record_table_t saved_records_;
};

TEST_F(CampRecordBookTest, TheRaceListFollowsRaceOrderAndMarksCompanionsWhite) {
  // The sort keys would put race 5 before race 3, so the expected 3, 5, 7 proves that the race
  // list ignores them. Race 4 drops out because its number is of another kind.
  numbers_ = {{kThisGame, 3, 30}, {0x10001, 4, 40}, {kThisGame, 5, 50}, {kThisGame, 7, 70}};
  Name(1, 3, "Zed", "z");
  Name(1, 5, "Abe", "a");
  AddCompanion(5);
  AddCompanion(9);  // no number of this game: not in the race list

  EXPECT_EQ(Rows(camp::record_list_kind::races),
            (std::vector<row_t>{{false, 3, kGrey, kPlaceholder},
                                {false, 5, kWhite, Columns(1, 0, 0)},
                                {false, 7, kGrey, kPlaceholder}}));
}

TEST_F(CampRecordBookTest, TheBookListsEachNumberOnceInSortKeyOrder) {
  struct case_t {
    const char* what;
    std::vector<info::racenoinf_t> numbers;
    std::vector<int32_t> companions;
    std::vector<int32_t> stored;
    std::vector<row_t> rows;
  };
  // The third column is the sum of the three youkon values stored below: 3 + 4 + 5 = 12.
  const std::string stored_values = Columns(1, 7, 12);
  const std::string companion_values = Columns(1, 0, 0);  // a fresh companion stands at level 1
  // In the first case record number 0 gives no row. In the second, races 3 and 5 share number 30
  // and only race 3 stays, while race 9 is listed without a number. In the third, stored number 30
  // already belongs to companion 3 and stored 0 is dropped, which leaves 50. In the last, 20
  // stands before 10 because stored records precede numbers never reached when keys are equal; 90
  // comes last by its key.
  const std::vector<case_t> cases = {
      {"nothing met: every listed number grey",
       {{kThisGame, 3, 30}, {0x10001, 4, 40}, {0x10004, 6, 60}, {kThisGame, 8, 0}},
       {},
       {},
       {{true, 30, kGrey, kPlaceholder}, {true, 40, kGrey, kPlaceholder}}},
      {"a companion without a number is yellow; two sharing a number give the lower race",
       {{kThisGame, 3, 30}, {kThisGame, 5, 30}},
       {3, 5, 9},
       {},
       {{false, 3, kYellow, companion_values},
        {false, 9, kYellow, companion_values}}},
      {"a stored record of a companion's number and one under 0 are not listed",
       {{kThisGame, 3, 30}},
       {3},
       {30, 0, 50},
       {{false, 3, kYellow, companion_values}, {true, 50, kWhite, stored_values}}},
      {"equal keys keep companions, stored records, numbers never reached",
       {{kThisGame, 1, 90}, {0x10001, 2, 10}, {kThisGame, 3, 30}},
       {3},
       {20},
       {{false, 3, kYellow, companion_values},
        {true, 20, kWhite, stored_values},
        {true, 10, kGrey, kPlaceholder},
        {true, 90, kGrey, kPlaceholder}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so each starts from empty tables.
    data::valets_section().modify().clear();
    data::record_table().clear();
    for (const int32_t race : c.companions) AddCompanion(race);
    for (const int32_t number : c.stored) {
      data::imported_valet_t& entry = data::record_table()[number];
      entry.youriki = 7;
      entry.youkon[0] = 3, entry.youkon[1] = 4, entry.youkon[2] = 5;
    }
    // Every name sorts under the same key but number 90's, which sorts last.
    for (const int32_t race : {1, 3, 5, 9}) Name(1, race, "race", "k");
    for (const int32_t number : {10, 20, 30, 40, 50}) Name(9, number, "record", "k");
    Name(9, 90, "record", "\x82\xa0");  // a kana sorts after the Latin letters
    numbers_ = c.numbers;
    EXPECT_EQ(Rows(camp::record_list_kind::book), c.rows);
  }
}

TEST_F(CampRecordBookTest, ThePlaceholderCentresTextThreeRightInTheNumberColumns) {
  struct case_t {
    std::string text;
    std::string expected;
  };
  // The expected padding on the left is half the space left in 24 characters, plus three. "none"
  // gives 20 / 2 + 3 = 13, with 7 spaces filling up the right. 19 characters give 2 + 3 = 5 and
  // end exactly at 24. 24 characters still move three to the right and overrun to 27, and 30 get
  // no padding and are not cut.
  const std::vector<case_t> cases = {
      {"none", std::string(13, ' ') + "none" + std::string(7, ' ')},
      {"", std::string(24, ' ')},
      {std::string(19, 'x'), std::string(5, ' ') + std::string(19, 'x')},
      {std::string(24, 'x'), std::string(3, ' ') + std::string(24, 'x')},
      {std::string(30, 'x'), std::string(30, 'x')},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.text.size());
    get_bt_text_group(0)[187] = c.text.c_str();
    EXPECT_EQ(std::string(camp::record_placeholder().c_str()), c.expected);
  }
  EXPECT_EQ(Columns(12, -3, 140), "      12      -3     140");
}

TEST_F(CampRecordBookTest, TheWidestLabelSetsTheWidthFromSixteenBytesUp) {
  numbers_ = {{kThisGame, 3, 30}, {kThisGame, 5, 50}};
  struct case_t {
    size_t longest;
    int width;
  };
  // Up to sixteen bytes the width stays at 400; the four bytes beyond that add 40, ten each.
  for (const case_t c : {case_t{4, 400}, case_t{16, 400}, case_t{20, 440}}) {
    SCOPED_TRACE(c.longest);
    get_bt_text_group(1)[3] = "abc";
    get_bt_text_group(1)[5] = std::string(c.longest, 'w').c_str();
    record_menu_t::plugin_t plugin(nullptr, camp::record_list_kind::races, numbers_);
    EXPECT_EQ(plugin.width(), c.width);
  }
}

TEST_F(CampRecordBookTest, TheColumnHeadsAreRightAlignedInEightCharacters) {
  // The level head is the fourth string of this entry, "Lv", and not the first. "Youkon-long" has
  // eleven characters and runs past its eight uncut.
  get_bt_text_arrays(0)[194] = {"Peak", "", "", "Lv"};
  get_bt_text_group(0)[158] = "Yr";
  get_bt_text_group(0)[144] = "Youkon-long";
  record_menu_t::plugin_t plugin(nullptr, camp::record_list_kind::book, numbers_);
  EXPECT_EQ(std::string(plugin.title_right().c_str()), "      Lv      YrYoukon-long");
}

class CampRecordMenuTest : public CampRecordBookTest {
 protected:
  std::shared_ptr<record_menu_t> OpenFromCommands() {
    EXPECT_EQ(camp::start_camp_process(std::make_shared<camp::camp_t>(1), std::make_shared<camp::camp_io_t>()), 1);
    commands_ = camp::make_command_menu(*camp::running_camp_system());
    // A function that returns a value cannot use ASSERT, so failure comes back as null and the
    // caller asserts on it.
    if (commands_ == nullptr) return nullptr;
    commands_->decide(nullptr, any::CAny(int64_t{camp::command_menu_t::kRecords}), Fresh(), false);
    return std::dynamic_pointer_cast<record_menu_t>(camp::focus_stack.back().lock());
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }
  void TearDown() override {
    // The command menu was made from the running system, so it is let go before the base class
    // closes the camp.
    commands_.reset();
    CampRecordBookTest::TearDown();
  }

  std::shared_ptr<camp::command_menu_t> commands_;
};

TEST_F(CampRecordMenuTest, CommandsOpenTheListsAndAnyRowClosesItsList) {
  AddCompanion(3);
  data::record_table()[50].youriki = 2;
  // Cleared before the menus open, so the sound of opening the record menu counts in the first
  // check.
  fakes_.shell.effects.clear();
  std::shared_ptr<record_menu_t> menu = OpenFromCommands();
  ASSERT_NE(menu, nullptr);
  std::vector<int64_t> codes;
  menu->menu()->for_each_row([&codes](const any::CAny& payload, auto&, auto*) {
    // A payload that is no integer is noted as 0, so an unexpected row shows up in the comparison
    // instead of being passed over.
    codes.push_back(payload.type() == any::CAny::int_type ? payload.int_value() : 0);
    return true;
  });
  EXPECT_EQ(codes, (std::vector<int64_t>{74, 75, 41}));

  menu->decide(nullptr, any::CAny(int64_t{record_menu_t::kRecordBook}), Fresh(), false);
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(list, nullptr);
  const camp::row_payload_t* last = nullptr;
  int rows = 0;
  list->menu()->for_each_row([&](const any::CAny& payload, auto&, auto*) {
    // Rows with another kind of payload are skipped. The pointer kept is into the list's menu, so
    // it holds only while the list lives.
    if (const auto* row = camp::boxed<camp::row_payload_t>(payload)) last = row, ++rows;
    return true;
  });
  ASSERT_EQ(rows, 2);  // the companion and the stored record
  EXPECT_EQ(last->first->decide(*list, nullptr, Fresh(), false), camp::result_close);
  // One sound each for opening the record menu, opening the book and deciding the row.
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se001", "se001"}));

  fakes_.shell.effects.clear();
  // 12 is no row of this menu, and 74.0 equals a row's code but is not an integer: both are
  // refused with se003. Closing plays se002 and leaves no menu behind.
  menu->decide(nullptr, any::CAny(int64_t{12}), Fresh(), false);
  menu->decide(nullptr, any::CAny(74.0), Fresh(), false);
  menu->decide(nullptr, any::CAny(int64_t{record_menu_t::kClose}), Fresh(), false);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se003", "se002"}));
  EXPECT_EQ(menu->menu(), nullptr);
}

}  // namespace
