// Which line announces a use, in rule order, and the notes the use adds for its targets.
#include "battle/logic/execution/use_announcement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/tree/packed_writer.h"

namespace use_announcement_test {

using namespace velkor::battle;
using logic::announcement_request_t;
using velkor::info::skillinf_t;

constexpr std::int32_t kSkill = 0x10000501;
// Has no entry among the names SetUp writes, so a rule that needs the skill's name finds no text
// for it.
constexpr std::int32_t kNameless = 0x10000502;
constexpr std::int32_t kMonsterSkill = 0x14000010;
constexpr std::int32_t kRace = 0x21000130;

// Gives the rules a text table in which each message starts with its own number, such as "m120 ",
// so a test can tell from a finished line which message was chosen. The world holds one user, to
// which the tests add targets.
class UseAnnouncementTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The tree has two sections: "2" holds the messages and "1" the names, both keyed by the
    // decimal id. The inner blocks end each nested writer before the outer one writes its next
    // key.
    velkor::tree_object_writer_t texts;
    texts.put_string("2");
    {
      auto messages = velkor::tree_object_writer_t::open_nested(texts);
      for (int id : {116, 117, 118, 119, 120, 156, 175, 176, 204, 205, 260, 300}) {
        messages.put_string(std::to_string(id).c_str());
        messages.put_string(("m" + std::to_string(id) + " <unit> <skill> <str>").c_str());
      }
      // Kept apart from the loop because this message takes an item and not a skill.
      messages.put_string("186");
      messages.put_string("m186 <unit> <item>");
    }
    texts.put_string("1");
    {
      auto names = velkor::tree_object_writer_t::open_nested(texts);
      for (const auto& [id, name] :
           {std::pair{kSkill, "Fire"}, std::pair{kMonsterSkill, "Bite"}, std::pair{kRace, "Wolf"}}) {
        names.put_string(std::to_string(id).c_str());
        names.put_string(name);
      }
    }
    WriteFile("data/btText.dat", texts.finish());
    // The text file has just been written, so the tables are read again before the world starts.
    Reload();
    Start();
    user_ = Place({0, 0}, 0x0001);
  }
  static skillinf_t Skill(std::int32_t id, std::uint8_t flags_84 = 0, std::uint8_t flags_85 = 0) {
    return rules_test::Effect(id, 2, 0, flags_84, flags_85);
  }
  // Passes one record in both record roles, so the rules never see two that disagree.
  logic::announcement_t Choose(const skillinf_t& record, announcement_request_t request = {}) {
    return logic::choose_announcement(*user_, record, record, request);
  }

  std::shared_ptr<battle_test::TestUnit> user_;
};

TEST_F(UseAnnouncementTest, TheFirstMatchingRuleChoosesTheMessage) {
  // Byte 84 bit 0 alone would give message 120. Setting it on the throw, and on the deferred
  // record below, shows that those two rules are asked earlier.
  skillinf_t thrown = Skill(kSkill, 0x01);
  thrown.effect_kind = 1;
  skillinf_t with_81 = Skill(kSkill);
  with_81.flags_81 = 0x10;
  skillinf_t deferred = Skill(kSkill, 0x01);
  deferred.flags_87 = 0x80;
  struct Case {
    const char* name;
    skillinf_t record;
    announcement_request_t request;
    std::int32_t message;
  };
  // Several rows set more than one trigger, and the result shows which rule comes first. The -1
  // request beats a name byte that would give 116. Byte 84 as 0x81 gives 117 and not 120, even
  // without a name. Byte 85 as 0x05 gives 118 and not 119, and 120 wins over both when byte 84 bit
  // 0 is set as well.
  const std::vector<Case> cases{
      {"no announcement asked", Skill(kSkill, 0x01), {-1, 1, 0}, 0},
      {"the context's message", Skill(kSkill), {300, 0, 0}, 300},
      {"a throw waits", thrown, {}, 0},
      {"the name byte", Skill(kSkill, 0x01), {0, 1, 0}, 116},
      {"byte 84 bit 7", Skill(kNameless, 0x81), {}, 117},
      {"no name text", Skill(kNameless, 0x01, 0x05), {}, 0},
      {"a monster skill named by its race", Skill(kMonsterSkill, 0x01), {0, 0, kRace}, 260},
      {"byte 84 bit 0", Skill(kSkill, 0x01, 0x05), {}, 120},
      {"byte 81 bit 4", with_81, {}, 175},
      {"byte 85 bit 0", Skill(kSkill, 0, 0x05), {}, 118},
      {"byte 85 bit 2", Skill(kSkill, 0, 0x04), {}, 119},
      {"nothing asks", Skill(kSkill), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const logic::announcement_t chosen = Choose(c.record, c.request);
    EXPECT_EQ(chosen.message, c.message);
    EXPECT_FALSE(chosen.deferred);
    EXPECT_EQ(chosen.text.empty(), c.message == 0);
  }
  const logic::announcement_t later = Choose(deferred);
  EXPECT_TRUE(later.deferred);
  EXPECT_EQ(later.message, 156);
  // An enemy user takes the other message of rule 8.
  user_->type = 0x0100;
  // Done last, since the changed type stays on the shared user.
  EXPECT_EQ(Choose(with_81).message, 176);
}

TEST_F(UseAnnouncementTest, SkillsAreNamedInTheSkillColour) {
  const logic::announcement_t chosen = Choose(Skill(kSkill, 0x01));
  EXPECT_NE(chosen.text.find("[ff80ff]Fire[]"), std::string::npos) << chosen.text;
  // Message 260 carries two names, the race for the unit and the skill in its colour. The race
  // comes from the request, not from the user.
  const logic::announcement_t raced = Choose(Skill(kMonsterSkill, 0x01), {0, 0, kRace});
  EXPECT_NE(raced.text.find("Wolf"), std::string::npos) << raced.text;
  EXPECT_NE(raced.text.find("[ff80ff]Bite[]"), std::string::npos) << raced.text;
}

TEST_F(UseAnnouncementTest, AnnouncingWritesOneLineAndTheDeferredNoteOnceForOrdinaryTargets) {
  act::action_t act;
  // False means the line was written at once. True, as for the deferred record below, means that
  // no line was written and the caller still owes the targets a note through announce_deferred.
  EXPECT_FALSE(logic::announce_use(act, *user_, Skill(kSkill, 0x01), Skill(kSkill, 0x01), {}));
  EXPECT_EQ(act.log_suborders.size(), 1u);
  skillinf_t deferred = Skill(kSkill);
  deferred.flags_87 = 0x80;
  EXPECT_TRUE(logic::announce_use(act, *user_, deferred, deferred, {}));
  EXPECT_EQ(act.log_suborders.size(), 1u);

  auto special = Place({2, 0}, 0x0100);
  // Byte 70 bit 1 of the info record makes a unit special. back() is this unit's record only until
  // the next Place, so the bit has to be set right here.
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = 0x02;
  std::vector<std::shared_ptr<unit::unit_t>> targets{special};
  logic::announce_deferred(act, *user_, targets);
  EXPECT_TRUE(act.attached_orders.empty()) << "special units only: no note";
  targets.push_back(Place({3, 0}, 0x0100));
  targets.push_back(Place({4, 0}, 0x0100));
  // Two ordinary targets and one special one give a single note, so it is added once for the use
  // and not once for each target.
  logic::announce_deferred(act, *user_, targets);
  ASSERT_EQ(act.attached_orders.size(), 1u);
  EXPECT_EQ(act.attached_orders[0]->kind(), "log");
}

TEST_F(UseAnnouncementTest, AWarmAnnouncementAsksTheHeapForNothing) {
  const skillinf_t named = Skill(kSkill, 0x01);
  const skillinf_t raced = Skill(kMonsterSkill, 0x01);
  act::action_t act;
  struct Case {
    const skillinf_t* record;
    announcement_request_t request;
    const char* message;
  };
  // The first line again after the other: nothing of the other's is left in it.
  for (const Case& c : {Case{&named, {}, "m120 "}, Case{&raced, {0, 0, kRace}, "m260 "},
                        Case{&named, {}, "m120 "}}) {
    act.log_suborders.clear();
    // The warm-up: whatever the first call with this record has to allocate is taken here, and
    // clearing the list afterwards gives the line back for the counted call.
    ASSERT_FALSE(logic::announce_use(act, *user_, *c.record, *c.record, c.request));
    act.log_suborders.clear();
    // Counts from its construction, so it stands directly before the measured call and is read
    // directly after it.
    const test_support::AllocationCount count;
    logic::announce_use(act, *user_, *c.record, *c.record, c.request);
    EXPECT_EQ(count.count(), 0) << "the line's characters take the room the last line let go";
    ASSERT_EQ(act.log_suborders.size(), 1u);
    const auto* line = dynamic_cast<const act::show_log_t<4>*>(act.log_suborders[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text->rfind(c.message, 0), 0u) << *line->text;
    // Comparing the whole text, not just its start, shows that a reused line keeps no tail of the
    // longer or shorter one before it.
    EXPECT_EQ(*line->text, Choose(*c.record, c.request).text);
  }
}

TEST_F(UseAnnouncementTest, PerTargetNotesAndTheThrowMiss) {
  act::action_t act;
  auto target = Place({2, 0}, 0x0100);
  logic::append_target_lines(act, *target, false, false);
  EXPECT_TRUE(act.log_suborders.empty());
  // With both flags set only message 204 is added. The first flag wins, and the second gives 205
  // only when it stands alone.
  logic::append_target_lines(act, *target, true, true);
  logic::append_target_lines(act, *target, false, true);
  ASSERT_EQ(act.log_suborders.size(), 2u);
  const auto line = [&act](std::size_t at) {
    // The cast to a reference throws if the entry is not a log line, so a wrong kind of entry
    // fails the test at once.
    return *dynamic_cast<const act::show_log_t<4>&>(*act.log_suborders[at]).text;
  };
  EXPECT_EQ(line(0).rfind("m204", 0), 0u);
  EXPECT_EQ(line(1).rfind("m205", 0), 0u);

  skillinf_t thrown = Skill(kSkill);
  thrown.effect_kind = 1;
  skillinf_t missing = Skill(kSkill);
  missing.flags_82 = 0x02;
  // The miss line needs a throw, byte 82 bit 1 in the second record and an outcome that is not a
  // hit. Here the outcome 2 is the hit, and the next call has all but the throw.
  logic::append_throw_miss(act, *target, thrown, missing, 2);
  logic::append_throw_miss(act, *target, Skill(kSkill), missing, 1);
  EXPECT_EQ(act.log_suborders.size(), 2u) << "a hit or no throw: no miss line";
  logic::append_throw_miss(act, *target, thrown, missing, 1);
  ASSERT_EQ(act.log_suborders.size(), 3u);
  EXPECT_EQ(line(2).rfind("m186", 0), 0u);
}

TEST_F(UseAnnouncementTest, ThePendingPieceGoesToTheFirstUseThatCarriesIt) {
  struct Piece : act::suborder_t {
    std::string kind() const override { return "piece"; }
    std::vector<std::int32_t> serials() const override { return {}; }
  };
  system_t& world = *current_system();
  act::action_t act;
  // With nothing pending the call must leave the action alone.
  logic::carry_pending_piece(world, act, Skill(kSkill));
  EXPECT_TRUE(act.extra_suborders.empty());
  world.pending_piece = std::make_shared<Piece>();
  logic::carry_pending_piece(world, act, Skill(kSkill));
  ASSERT_EQ(act.extra_suborders.size(), 1u);
  EXPECT_EQ(act.extra_suborders[0]->kind(), "piece");
  // The world gives the piece up when it is carried, so a later use cannot carry it a second time.
  EXPECT_EQ(world.pending_piece, nullptr);
}

}  // namespace use_announcement_test
