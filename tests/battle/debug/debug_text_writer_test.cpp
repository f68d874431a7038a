// The state dump's text writer, the dump's orders of units and floor objects, and the walk over
// the companions on the floor.
#include "battle/debug/debug_text_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/debug/companion_walk.h"
#include "battle/debug/unit_ordering.h"
#include "battle/unit/valet.h"
#include "tests/battle/main/main_fixture.h"
#include "vlib/log.h"

namespace battle_debug_writer_test {

namespace unit = velkor::battle::unit;
using velkor::battle::debug_text_writer_t;

// Checks the pieces the state dump is built from: a writer that gathers text and hands it to a
// sink, the sort orders of units and floor items, and a walk over companions that may be gone. The
// writer tests collect what is handed over in a Sink, which must outlive its writer because the
// callback keeps a pointer to it. The later tests build real units and items in a battle system
// and compare them directly.
struct Sink {
  std::vector<std::string> written;
  debug_text_writer_t::sink_t get() {
    return [this](const std::string& text) { written.push_back(text); };
  }
};

TEST(DebugTextWriter, AWordPastTheWidthStaysOnItsLineAndTheBreakFollows) {
  Sink sink;
  debug_text_writer_t writer(sink.get());
  // An empty word and a null one add nothing, not even the space that goes before each written
  // word.
  writer.write_word("");
  writer.write_word(nullptr);
  const std::string long_word(160, 'a');
  writer.write_word("x");
  writer.write_word(long_word);
  writer.write_word("y");
  // The 160 letters are not split or moved to a new line; the break comes after them, so y starts
  // the next line.
  EXPECT_EQ(writer.stream().str(), " x " + long_word + "\r\n y");
  writer.flush();
  EXPECT_EQ(sink.written, (std::vector<std::string>{" x " + long_word + "\r\n y"}));
  writer.flush();
  EXPECT_EQ(sink.written.size(), 1u) << "an empty buffer hands nothing over";
}

TEST(DebugTextWriter, ALongLineIsHandedOverOnlyAtItsLineBreak) {
  Sink sink;
  debug_text_writer_t writer(sink.get());
  // Text put straight into the stream is not broken at the width. The 200 pieces of 100 letters
  // stay in one line, and the break brings the 20000 characters to 20002.
  for (int i = 0; i < 200; ++i) writer.stream() << std::string(100, 'b');
  EXPECT_TRUE(sink.written.empty());
  writer.new_line();
  ASSERT_EQ(sink.written.size(), 1u);
  EXPECT_EQ(sink.written[0].size(), 20002u);
  EXPECT_TRUE(writer.stream().str().empty());
}

// Text written before logging went off is dropped at the flush, so it cannot turn up later when
// logging is on again.
TEST(DebugTextWriter, WithLoggingOffAFlushOnlyEmptiesTheBuffer) {
  Sink sink;
  debug_text_writer_t writer(sink.get());
  writer.write_word("lost");
  const int saved = loggingEnabled;
  loggingEnabled = 0;
  writer.flush();
  loggingEnabled = saved;
  EXPECT_TRUE(sink.written.empty());
  EXPECT_TRUE(writer.stream().str().empty());
}

TEST(DebugTextWriter, NumbersUseTheClassicConventions) {
  debug_text_writer_t writer([](const std::string&) {});
  // Six significant digits turn 1234567.5 into 1.23457e+06, with a point for the decimals and no
  // grouping.
  writer.stream() << 1234567.5 << ' ' << 0.25;
  EXPECT_EQ(writer.stream().str(), "1.23457e+06 0.25");
}

class DumpOrderTest : public battle_test::MainNodeTest {
 protected:
  std::shared_ptr<unit::valet_unit_t> Valet(std::int32_t id, std::uint32_t order, bool devil) {
    // The unit gets a raw pointer to its record, so the fixture has to own it. Each record is
    // allocated on its own and keeps its address while the vector grows.
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(id)));
    unit::valet_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(*system_->next_serial);
    args.info = infos_.back().get();
    args.cell = {1, 1};
    args.type = 2;
    args.order = order;
    args.late = devil;
    return std::make_shared<unit::valet_unit_t>(args);
  }
  std::shared_ptr<battle_test::TestUnit> Other(std::int32_t id) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(id)));
    return battle_test::MakeUnit(system_, *infos_.back(), {2, 2}, *system_->next_serial);
  }
};

// The companion with order 1 comes before the one with order 3 although its id is higher, and the
// devil comes last in spite of its order 0. The other units share the rank 0x7FFFFFFF, so their
// ids decide: 0x21000080 before 0x21000090.
TEST_F(DumpOrderTest, ThePlayerLeadsDevilsTrailAndOthersFollowCompanionsByInfoId) {
  auto player = AddPlayer();
  auto devil = Valet(0x21000050, 0, true);
  auto second = Valet(0x21000040, 3, false);
  auto first = Valet(0x21000041, 1, false);
  auto enemy_b = Other(0x21000090);
  auto enemy_a = Other(0x21000080);
  std::vector<unit::unit_t*> units{devil.get(),  enemy_b.get(), second.get(),
                                   player.get(), enemy_a.get(), first.get()};
  std::stable_sort(units.begin(), units.end(), [](const unit::unit_t* a, const unit::unit_t* b) {
    return velkor::battle::party_order_less(*a, *b);
  });
  const std::vector<unit::unit_t*> expected{player.get(),  first.get(),   second.get(),
                                            enemy_a.get(), enemy_b.get(), devil.get()};
  EXPECT_EQ(units, expected);
  EXPECT_EQ(velkor::battle::party_order_key(*player).rank, -1);
  EXPECT_EQ(velkor::battle::party_order_key(*enemy_a).rank, 0x7FFFFFFF);
}

// Each check leaves one key to decide. The herb wins by its lower id despite a stack of 3 against
// 1, and two equal herbs fall back on the order in which they were added.
TEST_F(DumpOrderTest, FloorItemsOrderByRecordThenItemThenSerial) {
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(game_tables::Item(0x23000001, 6)));
  const auto* herb = infos_.back().get();
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(game_tables::Item(0x23000002, 6)));
  const auto* stone = infos_.back().get();
  const auto make = [&](const velkor::info::unitinf_t* info, std::int32_t count) {
    velkor::data::item_t item;
    item.id = info->id;
    item.info = info;
    item.flags = velkor::data::item_t::kIdentified;
    item.stack_count = count;
    return system_->add_item(*info, {1, 1}, 1, item).item;
  };
  const auto stone_one = make(stone, 1);
  const auto herb_three = make(herb, 3);
  const auto herb_one = make(herb, 1);
  const auto herb_one_again = make(herb, 1);
  using velkor::battle::floor_object_less;
  EXPECT_TRUE(floor_object_less(*herb_three, *stone_one)) << "record id first";
  EXPECT_TRUE(floor_object_less(*herb_one, *herb_three)) << "then the stack count";
  EXPECT_TRUE(floor_object_less(*herb_one, *herb_one_again)) << "equal items by serial";
  EXPECT_FALSE(floor_object_less(*herb_one_again, *herb_one));
}

TEST_F(DumpOrderTest, OnlyTheOutermostWalkErasesAGoneCompanion) {
  auto kept = Valet(0x21000040, 1, false);
  auto gone = Valet(0x21000041, 2, false);
  system_->valet_order[{1, false}] = kept;
  system_->valet_order[{2, false}] = gone;
  // The map does not keep its companions alive, so this leaves a dead entry under {2, false}.
  gone.reset();
  std::vector<std::size_t> inner_sizes;
  int visits = 0;
  velkor::battle::for_each_companion(*system_, [&](unit::valet_unit_t&) {
    ++visits;
    // The nested walk runs while the outer one is still going through the map, so it must leave
    // the dead entry in place: the size is still 2 here and falls to 1 once the outer walk is
    // done.
    velkor::battle::for_each_companion(*system_, [](unit::valet_unit_t&) {});
    inner_sizes.push_back(system_->valet_order.size());
  });
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(inner_sizes, (std::vector<std::size_t>{2})) << "the nested walk skips without erasing";
  EXPECT_EQ(system_->valet_order.size(), 1u);
  // The depth has to return to 0, since it tells an outermost walk from a nested one.
  EXPECT_EQ(system_->walk_depth, 0);
  system_->valet_order.clear();
}

}  // namespace battle_debug_writer_test
