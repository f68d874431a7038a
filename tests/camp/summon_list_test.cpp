// The summon list: one row per companion, enabled by the skill and the companion, yellow while
// the companion is out, and deciding a row uses the skill on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/summon_list.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "tests/camp/camp_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// Opens the summon list over a table of four companions and a fake battle interface, then compares
// each row's race, enabled flag and colour. Deciding a row goes through the list to
// use_skill_level, which the fake records instead of acting. Whether a row is enabled depends on
// the skill record, the interface's answer for the skill and its answer for the companion. The
// companion table is global, so the fixture saves it and puts it back.
constexpr int32_t kCallable = 0x100;
constexpr int32_t kOut = 0x200;
constexpr int32_t kBusy = 0x300;
// Lies between kOut and kBusy, so a row made for it by mistake would appear in the middle of the
// expected rows.
constexpr int32_t kTransient = 0x250;

class SummonIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return true; }
  bool can_use_skill(const velkor::info::skillinf_t*) override { return skill_usable; }
  bool can_call_valet(int32_t race) override { return race != kBusy; }
  bool is_valet_present(int32_t race) override { return race == kOut; }
  // Reports success as scheduled and notes skill id and race, so a test can tell that the right
  // companion was called and how often.
  int32_t use_skill_level(const velkor::info::skillinf_t* skill, int32_t race, frame_t) override {
    calls.push_back({skill->id, race});
    return scheduled;
  }

  bool skill_usable = true;
  std::vector<std::pair<int32_t, int32_t>> calls;
};

struct row_t {
  int32_t race;
  bool enabled;
  uint32_t colour;
  // Lets EXPECT_EQ compare whole vectors of rows.
  bool operator==(const row_t&) const = default;
};

class CampSummonListTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_ = data::valets();
    data::valet_record_t transient;
    // The grows flag is what marks the record that gets no row.
    transient.grows = true;
    // The transient companion sits between the others in race order and never gets a row.
    data::valets_section().modify() = {{kCallable, {}}, {kOut, {}}, {kTransient, transient}, {kBusy, {}}};
    get_bt_text_group(0)[126] = "Lv %d";
    skill_.id = 0x1000002c;
  }
  void TearDown() override {
    // The list and its parent menu are released before the camp process and system they were
    // opened in.
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    reset_bt_text();
    data::valets_section().modify() = saved_;
    CampTest::TearDown();
  }

  // The skill id is passed in each case, while the record may be null; this separates a known id
  // without a record from a usable skill. The list ends up in list_, null if the focused menu is
  // of another kind.
  std::shared_ptr<camp::itemlike_menu_t> Open(const velkor::info::skillinf_t* skill) {
    EXPECT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    camp::system_t* system = camp::running_camp_system();
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system, camp::node_t::path_t{}, 1);
    root_->build();
    velkor::inputter::state_t state;
    state.fresh = true;
    camp::open_item_list(*root_, std::make_unique<camp::summon2_menu_t::plugin_t>(system, skill_.id, skill), state);
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    return list_;
  }
  std::vector<row_t> Rows() {
    std::vector<row_t> rows;
    list_->menu()->for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
      if (const auto* row = camp::boxed<camp::row_payload_t>(payload))
        rows.push_back({static_cast<const camp::summon2_menu_t::data_t&>(*row->first).race, row->second, main.colour});
      return true;
    });
    return rows;
  }
  int32_t DecideFirst() {
    const camp::row_payload_t* first = nullptr;
    list_->menu()->for_each_row([&first](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      first = camp::boxed<camp::row_payload_t>(payload);
      // Returning false stops the walk at the first row with an item payload; rows with another
      // payload are passed over.
      return first == nullptr;
    });
    velkor::inputter::state_t state;
    state.fresh = true;
    fakes_.shell.effects.clear();
    // -99 means that there was no row at all, distinct from the -1 of a refused decision.
    return first != nullptr ? first->first->decide(*list_, nullptr, state, false) : -99;
  }

  std::shared_ptr<SummonIo> io_ = std::make_shared<SummonIo>();
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  velkor::info::skillinf_t skill_{};
  data::valet_table_t saved_;
};

TEST_F(CampSummonListTest, RowsFollowTheSkillAndTheCompanions) {
  // Yellow marks the companion that is out, even in a disabled row; other rows are white when
  // enabled and grey when not. The busy one stays grey with a usable skill, because can_call_valet
  // refuses it.
  struct case_t {
    const char* what;
    bool with_record;
    bool usable;
    std::vector<row_t> rows;
  };
  const std::vector<case_t> cases = {
      {"usable skill", true, true,
       {{kCallable, true, 0xffffffffu}, {kOut, true, 0xffffff00u}, {kBusy, false, 0xff808080u}}},
      {"no skill record: all grey, the companion out still yellow", false, true,
       {{kCallable, false, 0xff808080u}, {kOut, false, 0xffffff00u}, {kBusy, false, 0xff808080u}}},
      {"the skill cannot be used now", true, false,
       {{kCallable, false, 0xff808080u}, {kOut, false, 0xffffff00u}, {kBusy, false, 0xff808080u}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    io_->skill_usable = c.usable;
    ASSERT_NE(Open(c.with_record ? &skill_ : nullptr), nullptr);
    EXPECT_EQ(Rows(), c.rows);
    // The camp is global, so each case closes its own before the next one opens.
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
}

// The first row is kCallable. With a record it is used once and the accepting sound plays; after
// reopening without one the decision returns -1 and buzzes.
TEST_F(CampSummonListTest, DecidingUsesTheSkillOnTheCompanionOrBuzzes) {
  ASSERT_NE(Open(&skill_), nullptr);
  EXPECT_EQ(DecideFirst(), camp::camp_io_t::scheduled);
  EXPECT_EQ(io_->calls, (std::vector<std::pair<int32_t, int32_t>>{{skill_.id, kCallable}}));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  list_.reset();
  root_.reset();
  camp::camp_process().release_body();
  camp::focus_stack.clear();

  ASSERT_NE(Open(nullptr), nullptr);
  EXPECT_EQ(DecideFirst(), -1);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  // The same interface serves both openings, so the single entry is the call from the first half.
  EXPECT_EQ(io_->calls.size(), 1u) << "no record, no use";
}

}  // namespace
