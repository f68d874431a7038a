// The appraisal: everything at a NaN chance, one pick drawn before the hit test otherwise, and
// its hit test on the two hit-roll streams.
#include "battle/logic/belongings/appraise_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/logic/context/rule_streams.h"
#include "tests/battle/logic/belongings_fixture.h"

namespace {

using namespace velkor::battle;
using namespace belongings_test;
using logic::rule_stream_t;
using velkor::data::item_t;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class AppraiseActionTest : public BelongingsTest {
 protected:
  // factors[0] is the chance. NaN chooses the form that identifies the whole bag, and an ordinary
  // number the form with one pick and a hit roll.
  velkor::info::skillinf_t Appraisal(float chance) {
    auto record = rules_test::Effect(0x10800080, 36);
    record.factors[0] = chance;
    return record;
  }
  // Both state bits are compared together, so an entry that carries the two at once, or neither,
  // does not count as identified. Neither is the state of an item known by its kind.
  static bool Identified(std::size_t index) {
    return (BagNow().at(index).flags & (item_t::kIdentified | item_t::kUnidentified)) == item_t::kIdentified;
  }
};

TEST_F(AppraiseActionTest, NanIdentifiesEveryEntryAndAnEmptyBagStillCounts) {
  logic::target_entry_t entry(player_);
  const auto all = Appraisal(kNan);
  auto action = Make<logic::appraise_t>(all, entry);
  auto subject = Hit();
  EXPECT_TRUE(action->apply(subject, entry)) << "an empty bag answers true";
  EXPECT_TRUE(Lines().empty());

  item_t marked = Item(kHerb);
  // A herb is known by default, as entry 0 of the bag shows, so this flag is what gives the
  // appraisal something to do on entry 2.
  marked.flags |= item_t::kUnidentified;
  Bag({Item(kHerb), Item(kScroll), marked, item_t{}, Item(kPotion, 3)});
  auto again = Make<logic::appraise_t>(all, entry);
  EXPECT_TRUE(again->apply(subject, entry));
  EXPECT_FALSE(Identified(0)) << "known from the start: left as it was";
  EXPECT_TRUE(Identified(1));
  EXPECT_TRUE(Identified(2)) << "state 1 wins over the kind's default";
  EXPECT_EQ(BagNow()[3].flags, 0u) << "an empty entry counts but takes no state";
  EXPECT_TRUE(Identified(4));
  // Five entries give four lines: the scroll, the marked herb, the empty entry and the potions.
  // The herb known from the start gets none, which puts the potions last, at index 3.
  ASSERT_EQ(Lines().size(), 4u);
  EXPECT_EQ(Lines()[0].rfind("98 ", 0), 0u);
  EXPECT_NE(Lines()[3].find("x3"), std::string::npos) << "the label carries the stack";
  EXPECT_EQ(touched_.size(), 4u);

  auto missed = Hit();
  // A hit level of 1 is a miss, and then even the NaN form changes nothing and answers false.
  missed.hit_level = 1;
  EXPECT_FALSE(Make<logic::appraise_t>(all, entry)->apply(missed, entry));
}

TEST_F(AppraiseActionTest, WithNothingToIdentifyTheHitTestMissesAndApplyLogs147WithoutDrawing) {
  // Both kinds count as known without a flag, so there is no candidate to pick and neither stream
  // may move.
  Bag({Item(kHerb), Item(kSword)});
  logic::target_entry_t entry(player_);
  const auto sure = Appraisal(0.5f);
  auto action = Make<logic::appraise_t>(sure, entry);
  const std::uint32_t pick = StreamWord(rule_stream_t::appraisal_pick);
  const std::uint32_t roll = StreamWord(rule_stream_t::target_side_0);
  EXPECT_FALSE(action->is_hit(entry));
  auto subject = Hit();
  EXPECT_FALSE(action->apply(subject, entry));
  EXPECT_EQ(Lines(), std::vector<std::string>{"147"});
  EXPECT_EQ(StreamWord(rule_stream_t::appraisal_pick), pick);
  EXPECT_EQ(StreamWord(rule_stream_t::target_side_0), roll);
}

TEST_F(AppraiseActionTest, AMissLogs148AfterThePickWasDrawn) {
  Bag({Item(kScroll), Item(kPotion)});
  logic::target_entry_t entry(player_);
  const auto never = Appraisal(0.0f);
  // Read before the action is made, so a draw shows up whether it happens in the construction or
  // in apply.
  const std::uint32_t pick = StreamWord(rule_stream_t::appraisal_pick);
  auto subject = Hit();
  EXPECT_FALSE(Make<logic::appraise_t>(never, entry)->apply(subject, entry));
  EXPECT_EQ(Lines(), std::vector<std::string>{"148"});
  EXPECT_NE(StreamWord(rule_stream_t::appraisal_pick), pick);
  EXPECT_FALSE(Identified(0));
  EXPECT_FALSE(Identified(1));
}

TEST_F(AppraiseActionTest, ThePickIdentifiesEveryEntryOfItsKind) {
  Bag({Item(kScroll), Item(kHerb), Item(kPotion), Item(kScroll)});
  logic::target_entry_t entry(player_);
  const auto sure = Appraisal(1.0f);
  const std::uint32_t pick = StreamWord(rule_stream_t::appraisal_pick);
  // Draws the number ahead of the action. The limit is 3 because the herb is already known, which
  // leaves entries 0, 2 and 3 as candidates.
  const std::int32_t expected = logic::draw_below(rule_stream_t::appraisal_pick, 3);
  // Puts the stream word back, so the action draws the same number again. Without this the
  // expected pick would belong to an earlier draw.
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::appraisal_pick) =
      pick;
  // Translates the candidate number into a bag index: 0 stays 0, 1 becomes 2 and 2 becomes 3.
  const std::size_t picked = std::vector<std::size_t>{0, 2, 3}[static_cast<std::size_t>(expected)];

  auto subject = Hit();
  EXPECT_TRUE(Make<logic::appraise_t>(sure, entry)->apply(subject, entry));
  // A pick of 0 or 3 identifies both scrolls and leaves the potion, and a pick of 2 does the
  // reverse. Either way one line is logged, even for two scrolls.
  const bool scroll = BagNow()[picked].id == kScroll;
  EXPECT_TRUE(Identified(picked));
  EXPECT_EQ(Identified(0), scroll);
  EXPECT_EQ(Identified(3), scroll);
  EXPECT_EQ(Identified(2), !scroll);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(AppraiseActionTest, TheHitRollDrawsFromTheStreamOfTheTargetsClassOnce) {
  // One unknown item is needed, since with nothing to identify the hit test would miss without
  // drawing.
  Bag({Item(kScroll)});
  const auto half = Appraisal(0.5f);
  struct case_t {
    std::int32_t special;
    rule_stream_t drawn;
    rule_stream_t kept;
  };
  // A special value of 0 draws from side 0 and a value of 2 from side 1, and the other stream must
  // stay still.
  for (const case_t& c : {case_t{0, rule_stream_t::target_side_0, rule_stream_t::target_side_1},
                          case_t{2, rule_stream_t::target_side_1, rule_stream_t::target_side_0}}) {
    logic::target_entry_t entry(player_);
    entry.special = c.special;
    auto action = Make<logic::appraise_t>(half, entry);
    const std::uint32_t drawn = StreamWord(c.drawn);
    const std::uint32_t kept = StreamWord(c.kept);
    const bool first = action->is_hit(entry);
    const std::uint32_t after = StreamWord(c.drawn);
    EXPECT_NE(after, drawn) << c.special;
    EXPECT_EQ(StreamWord(c.kept), kept) << c.special;
    EXPECT_EQ(action->is_hit(entry), first) << "kept for the unit";
    EXPECT_EQ(StreamWord(c.drawn), after) << "no second draw";
  }

  auto fallen = Place({3, 3}, 0x0001);
  fallen->raw_hp = 0.5;
  logic::target_entry_t down(fallen);
  // With a NaN chance this would otherwise be the form that needs no roll, so the refusal comes
  // from the 0.5 HP. The temporary record lives until the end of the full expression, which is
  // long enough for the call.
  EXPECT_FALSE(Make<logic::appraise_t>(Appraisal(kNan), down)->is_hit(down)) << "below 1 HP";
}

}  // namespace
