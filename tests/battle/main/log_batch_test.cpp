// The battle-log lines of floor objects: which message a record's type chooses, the variants
// that fill to nothing, playing once, the pause after played lines and the lines as orders.
#include "battle/main/log_batch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::log_batch_t;

constexpr std::int32_t kPit = 0x01000005;
constexpr std::int32_t kStone = 0x01000006;

class LogBatchTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    // Message 0x6E has three variants, and the middle one fills to nothing. It is there to show
    // that such a variant yields no line at all, where the other two yield one each.
    WriteTexts({
        {1, {{kPit, {"Pit"}}, {kStone, {"Stone"}}}},
        {2, {{0x6E, {"<trap> is here.", "<d>", "You step on <trap>."}}, {0x6F, {"A <trap> clicks."}}}},
    });
  }
  // The type goes into the record's kind while the object is an ltrap_t every time, so any
  // difference in the lines comes from the record alone. The fixture owns the records because the
  // objects refer to them, and serials run 101, 102 and on.
  std::shared_ptr<unit::lower_t> Object(std::int32_t id, std::int32_t type) {
    records_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(id)));
    records_.back()->kind = type;
    unit::trap_args_t args;
    args.serial = 100 + static_cast<std::int32_t>(records_.size());
    args.info = records_.back().get();
    return std::make_shared<unit::ltrap_t>(args);
  }

  std::vector<std::unique_ptr<velkor::info::unitinf_t>> records_;
};

TEST_F(LogBatchTest, TheTypeChoosesTheMessageAndEmptyVariantsAreLeftOut) {
  struct Case {
    std::int32_t type;
    std::vector<std::string> lines;
  };
  // Types 3 and 12 take message 0x6E, type 4 takes 0x6F, and types 2 and 13 have none.
  const std::vector<Case> cases = {
      {3, {"[40ff40]Pit[] is here.", "You step on [40ff40]Pit[]."}},
      {12, {"[40ff40]Pit[] is here.", "You step on [40ff40]Pit[]."}},
      {4, {"A [40ff40]Pit[] clicks."}},
      {2, {}},
      {13, {}},
  };
  for (const Case& c : cases) {
    log_batch_t batch(*system_);
    batch.add_lower_lines(*Object(kPit, c.type));
    std::vector<std::string> texts;
    for (const auto& line : batch.lines) texts.emplace_back(line.text.c_str());
    EXPECT_EQ(texts, c.lines) << "type " << c.type;
    // Only the first line of a call is marked as first, even where an earlier variant could have
    // been left out.
    for (std::size_t i = 0; i < batch.lines.size(); ++i) EXPECT_EQ(batch.lines[i].first, i == 0);
    // The lines were gathered but not played, so the pause has nothing to follow and is not added.
    batch.append_pause(nullptr);
    EXPECT_FALSE(batch.added) << "nothing was played";
  }
  Drain();
  EXPECT_TRUE(View().play_log.empty());
}

TEST_F(LogBatchTest, LinesPlayOnceWithOnePauseAfterThem) {
  log_batch_t batch(*system_);
  batch.add_lower_lines(*Object(kPit, 3));
  batch.add_lower_lines(*Object(kStone, 4));
  // The pit gives two lines, its empty variant being left out, and the stone gives one.
  ASSERT_EQ(batch.lines.size(), 3u);
  EXPECT_TRUE(batch.lines[2].first) << "the second call's first line";

  // A wait on the second queue gives the lines something to follow, and shows up as the
  // "wait_time:0.0" entry at the head of the log.
  const auto start = View().wait_time(system_->view->second_driver(), 0.0);
  const auto last = batch.play(start, {});
  EXPECT_NE(last, start);
  // Playing empties the batch, so a second play has nothing to add and returns the very command it
  // was given.
  EXPECT_EQ(batch.play(last, {}), last) << "the lines went with the first play";
  // Counted before the pauses are asked for, so that two requests can be seen to register one
  // token.
  const std::size_t tokens = system_->life->tokens.size();
  batch.append_pause(last);
  batch.append_pause(last);
  EXPECT_EQ(system_->life->tokens.size(), tokens + 1) << "one pause, registered among the live items";
  Drain();
  EXPECT_EQ(Played(), (std::vector<std::string>{"wait_time:0.0", "log:[40ff40]Pit[] is here.",
                                                 "log:You step on [40ff40]Pit[].", "log:A [40ff40]Stone[] clicks.",
                                                 "wait_time:0.5"}));
}

TEST_F(LogBatchTest, PlayAfterStartsOnTheSecondQueueAndTheLinesCarryTheSerial) {
  // The serial moves from 41 to 42 between building the batch and filling it, so the logged number
  // tells which moment counts: the batch keeps the one from its construction.
  velkor::battle::act::event_serial() = 41;
  log_batch_t batch(*system_);
  velkor::battle::act::event_serial() = 42;
  batch.add_lower_lines(*Object(kStone, 4));
  batch.append_pause(batch.play_after(nullptr, {}));
  Drain();
  ASSERT_EQ(View().play_log.size(), 2u);
  EXPECT_EQ(View().play_log[0].queue, "B");
  EXPECT_EQ(View().play_log[0].numbers, std::vector<double>{41.0}) << "the serial at construction";
  EXPECT_EQ(View().play_log[1].operation, "wait_time");
}

TEST_F(LogBatchTest, MovedLinesGoInFrontOfTheOrdersAndArmThePause) {
  velkor::battle::act::event_serial() = 7;
  log_batch_t batch(*system_);
  batch.add_lower_lines(*Object(kPit, 3));
  // An order already in the list shows where the lines go: the result is the two pit lines in
  // their own order, then this one.
  velkor::battle::act::orders_t orders{std::make_shared<velkor::battle::act::log_t>(1, "already")};
  auto owner = std::make_shared<int>(0);
  batch.move_into_orders(orders, owner);
  ASSERT_EQ(orders.size(), 3u);
  const auto* first = dynamic_cast<velkor::battle::act::log_t*>(orders[0].get());
  const auto* second = dynamic_cast<velkor::battle::act::log_t*>(orders[1].get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->lines, std::vector<std::string>{"[40ff40]Pit[] is here."});
  EXPECT_EQ(second->lines, std::vector<std::string>{"You step on [40ff40]Pit[]."});
  EXPECT_EQ(first->log_key, 7u);
  EXPECT_EQ(first->pin.lock(), owner);
  EXPECT_TRUE(batch.lines.empty());
  EXPECT_TRUE(batch.added);
  // The first move emptied the batch, so moving again leaves the three orders as they are.
  batch.move_into_orders(orders, owner);
  EXPECT_EQ(orders.size(), 3u);
}

}  // namespace
