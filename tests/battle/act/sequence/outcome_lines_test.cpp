/*
 * Feeds fates to write_fate_line and compares the commands it leaves in the view's play log with
 * fixed texts. The fixture fills the shared text groups with short templates and names, and every
 * case goes through Written, which queues the line on new chains, plays it and turns the log into
 * "operation:text" strings. The cases vary the unit's traits, its record, how it went and who
 * acted, since those inputs together decide the template, the colours and whether anything is
 * written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle_records/bt_text.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

constexpr std::int32_t kFoe = 0x21000140;
constexpr std::int32_t kHero = 0x21000101;
constexpr std::int32_t kSpecial = 0x3F3;
constexpr std::uint32_t kNoLineBit = 0x4000;      // byte 0x45 bit 6
constexpr std::uint32_t kDestroyedBit = 0x20000;  // byte 0x46 bit 1
// The value goes through an unsigned literal because 0x80000000 is too large for a signed 32-bit
// integer. The result is the lowest int32.
constexpr std::int32_t kNoLine = static_cast<std::int32_t>(0x80000000u);

class OutcomeLinesTest : public act_test::SuborderChainsTest {
 protected:
  // The entries are assigned after load_bt_text, so these short texts win over anything loaded
  // under the same ids. Group 2 holds the templates, group 1 the names by kind and group 0 the
  // sound name. The groups are reached through a free function and outlive the fixture, which is
  // why TearDown resets them.
  void SetUp() override {
    load_bt_text();
    for (const auto& [id, text] : std::vector<std::pair<std::int32_t, const char*>>{
             {105, "<unit> fell."},
             {106, "<unit> was defeated."},
             {107, "<unit> was beaten."},
             {141, "<unit> was destroyed."},
             {244, "<col><str>[] defeated <unit>."}})
      get_bt_text_group(2)[id] = velkor::make_basic_string(text);
    get_bt_text_group(1)[kFoe] = velkor::make_basic_string("Rat");
    get_bt_text_group(1)[kHero] = velkor::make_basic_string("Hero");
    get_bt_text_group(1)[kSpecial] = velkor::make_basic_string("Rock");
    get_bt_text_group(0)[306] = velkor::make_basic_string("se089");
    action_.user.kind = kHero;
    action_.sequence = 0x0000000500000007ull;
  }
  void TearDown() override { reset_bt_text(); }

  // Builds a fate that does write a line: gone is 1, fate keeps its default and no unit record is
  // set. Tests that expect silence change just one of these.
  act::fate_t Fate(std::int32_t traits, std::int32_t gone_kind) const {
    act::fate_t fate;
    fate.unit = 0x20000009;
    fate.kind = kFoe;
    fate.traits = traits;
    fate.gone = 1;
    fate.gone_kind = gone_kind;
    return fate;
  }
  // The log lines and other commands written behind the anchor.
  std::vector<std::string> Written(const act::fate_t& fate) {
    // Clearing at the start rather than at the end lets a test call this repeatedly and still read
    // the last call's commands from the log.
    view.play_log.clear();
    auto first = std::make_shared<velkor::driver::node_t>();
    auto second = std::make_shared<velkor::driver::node_t>();
    // Both start nodes are unfinished while the line is written, so its commands queue behind
    // them. Finishing the nodes and driving a few frames of zero length then plays the queue.
    act::anchor_pair_t fresh{{&view, view.first_driver().push(first)}, {&view, view.second_driver().push(second)}};
    act::write_fate_line(view, act::cached_wait_time(fresh.second, 2.0), action_, fate);
    first->finish();
    second->finish();
    for (int frame = 0; frame < 4; ++frame) view.second_driver().drive(0.0);
    std::vector<std::string> out;
    for (const played_command_t& command : view.play_log) {
      if (command.operation == "wait_time") continue;
      out.push_back(command.operation + ":" + command.text);
    }
    return out;
  }

  act::action_t action_;
};

TEST_F(OutcomeLinesTest, TheTemplateFollowsTheUnitsSideRecordAndHowItWent) {
  velkor::info::unitinf_t destroyed{};
  destroyed.flags1 = kDestroyedBit;
  struct row_t {
    const char* name;
    std::int32_t traits;
    std::int32_t gone_kind;
    const velkor::info::unitinf_t* info;
    std::int32_t user_traits;
    std::string line;
  };
  // With gone_kind 2 the checks go in order: a HUD unit or companion "fell", then the record bit
  // gives "was destroyed" even though a HUD user acted, and only then is the user credited. Kind 3
  // gives "was defeated", and the other values tried, 1 and -4, give "was beaten". Traits 1 and
  // 0x102 colour a name 80ffff, while 0 and 0x100 give ff8000.
  const std::vector<row_t> rows = {
      {"a HUD unit", 1, 2, nullptr, 0, "[80ffff]Rat[] fell."},
      {"a companion of the other pass", 0x100 | 2, 2, nullptr, 0, "[80ffff]Rat[] fell."},
      {"a destroyed kind", 0, 2, &destroyed, 1, "[ff8000]Rat[] was destroyed."},
      {"credited to a HUD user", 0, 2, nullptr, 1, "[80ffff]Hero[] defeated [ff8000]Rat[]."},
      {"credited to another user", 0, 2, nullptr, 0x100, "[ff8000]Hero[] defeated [ff8000]Rat[]."},
      {"defeated", 0, 3, nullptr, 1, "[ff8000]Rat[] was defeated."},
      {"beaten", 0, 1, nullptr, 1, "[ff8000]Rat[] was beaten."},
      {"beaten, below zero", 0, -4, nullptr, 1, "[ff8000]Rat[] was beaten."},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    act::fate_t fate = Fate(row.traits, row.gone_kind);
    fate.info = row.info;
    action_.user.side_word = row.user_traits;
    EXPECT_EQ(Written(fate), std::vector<std::string>{"log:" + row.line});
  }
  ASSERT_FALSE(view.play_log.empty());
  // The log stores numbers as doubles. The 64-bit key 0x500000007 is far below 2^53, so it
  // survives the conversion exactly.
  EXPECT_EQ(view.play_log.back().numbers, std::vector<double>{double(0x0000000500000007ull)}) << "the action's key";
}

// Each fate starts as one that would credit the user, then gets a single reason for silence: fate
// 3, the lowest int32 in gone, or the record bit.
TEST_F(OutcomeLinesTest, SeizuresUnloggedRemovalsAndQuietKindsWriteNoLine) {
  velkor::info::unitinf_t quiet{};
  quiet.flags1 = kNoLineBit;
  act::fate_t seized = Fate(0, 2);
  seized.fate = 3;
  act::fate_t removed = Fate(0, 2);
  removed.gone = kNoLine;
  act::fate_t hushed = Fate(0, 2);
  hushed.info = &quiet;
  for (const act::fate_t& fate : {seized, removed, hushed}) EXPECT_TRUE(Written(fate).empty());
}

TEST_F(OutcomeLinesTest, TheSpecialKindPlaysItsSoundAndWithASnapshotItsEffect) {
  act::subject_t snapshot;
  snapshot.serial = 0x20000009;
  snapshot.area = {3, 4, 4, 5};
  act::fate_t fate = Fate(0, 3);
  fate.kind = kSpecial;
  EXPECT_EQ(Written(fate), (std::vector<std::string>{"log:[ff8000]Rock[] was defeated.", "play_sound:se089"}));
  fate.snapshot = &snapshot;
  EXPECT_EQ(Written(fate), (std::vector<std::string>{"log:[ff8000]Rock[] was defeated.", "play_sound:se089",
                                                     "play_effect:"}));
  // The effect is placed by the first corner of the snapshot's area: {3, 4, 4, 5} gives 3 and 4.
  EXPECT_EQ(view.play_log.back().numbers, (std::vector<double>{45, 3, 4}));
  fate.fate = 1;
  EXPECT_TRUE(Written(fate).empty()) << "a seizure makes no sound either";
}

}  // namespace
