/*
 * Stages moves, flings and item pop-ups on chains of a recording view and checks the commands they
 * leave. A staging call only queues work, so nothing reaches the log until the start nodes are
 * finished and the second driver runs. A fling also draws from one global generator while it is
 * being staged, so its tests set that generator first, repeat the draws by hand and restore it
 * afterwards. The pop-up tests drive real time instead, because there the start times themselves
 * are what counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/stagings/stagings.h"
#include "battle/act/stagings/stagings_random.h"
#include "tests/battle/act/play_fixture.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

constexpr std::int32_t kUnit = 0x20000005;
constexpr std::int32_t kOther = 0x20000006;

// A command as "operation" or "operation:numbers" for the ones whose numbers matter here.
std::string Describe(const played_command_t& command) {
  std::string out = command.operation;
  // Different sounds and log lines share one operation name, so their text is needed to tell them
  // apart.
  if (command.operation == "play_sound" || command.operation == "log") out += ":" + command.text;
  return out;
}

class StagingsTest : public act_test::SuborderChainsTest {
 protected:
  // The commands of one unit (or of no unit: sounds, logs, releases) after the waits.
  std::vector<std::string> Operations() const {
    std::vector<std::string> out;
    for (const played_command_t& command : view.play_log)
      if (command.operation != "wait_time") out.push_back(Describe(command));
    return out;
  }
  // Returns the first match, or null when there is none. The pointer leads into the log and must
  // not be used after the log grows or is cleared.
  const played_command_t* Find(const std::string& operation, std::int32_t unit) const {
    for (const played_command_t& command : view.play_log)
      if (command.operation == operation && command.serial == unit) return &command;
    return nullptr;
  }
  std::vector<std::string> OperationsOf(std::int32_t unit) const {
    std::vector<std::string> out;
    for (const played_command_t& command : view.play_log)
      if (command.serial == unit) out.push_back(command.operation);
    return out;
  }
};

// Only the direction counts, not the length or the sign. A diagonal lies halfway between the two
// ends: (1.125 + 1.5) / 2 = 1.3125.
TEST(AirborneScale, GoesFromOneAndAnEighthAlongXToOneAndAHalfAlongZ) {
  struct row_t {
    double dx, dz;
    float scale;
  };
  for (const row_t& row : {row_t{3, 0, 1.125f}, row_t{-3, 0, 1.125f}, row_t{0, 2, 1.5f}, row_t{0, -1, 1.5f},
                           row_t{1, 1, 1.3125f}, row_t{-2, 2, 1.3125f}}) {
    EXPECT_FLOAT_EQ(act::airborne_scale(row.dx, row.dz), row.scale) << row.dx << "," << row.dz;
  }
}

struct move_case_t {
  const char* name;
  float arc;
  velkor::battle::grid_point_t to;
  std::int32_t outcome;
  std::uint8_t thrown;
  double bounce;
  const char* text;
  std::vector<std::string> operations;
};

TEST_F(StagingsTest, AMoveLiftsFliesThenLandsCrashesOrVanishesByItsOutcome) {
  // Outcome 0 puts the unit down, 3 erases it with a crash sound and 1 erases it without one.
  // Being thrown adds the blur, a bounce below 1 adds the sinking, and a text adds the log line at
  // the end. Without an arc there is no toss or scaling, yet the unit still sinks although its
  // bounce is 1.
  const std::vector<move_case_t> cases = {
      {"no arc: lifted, carried, sunk and put down",
       0.0f, {5, 2}, 0, 0, 1.0, "",
       {"set_height", "take_along", "release", "fly", "subside", "locate", "release"}},
      {"thrown crash",
       2.0f, {5, 2}, 3, 1, 1.0, "crashed",
       {"set_height", "take_along", "release", "blur", "hiscale", "toss", "fly", "play_sound:ef093", "erase_actor",
        "release", "log:crashed"}},
      {"removed silently",
       2.0f, {5, 2}, 1, 0, 1.0, "",
       {"set_height", "take_along", "release", "hiscale", "toss", "fly", "erase_actor", "release"}},
      {"a low bounce sinks before landing",
       2.0f, {5, 2}, 0, 0, 0.5, "",
       {"set_height", "take_along", "release", "hiscale", "toss", "fly", "subside", "locate", "release"}},
      {"a full bounce lands without sinking",
       2.0f, {5, 2}, 0, 0, 1.0, "",
       {"set_height", "take_along", "release", "hiscale", "toss", "fly", "locate", "release"}},
      {"an arc in place is tossed but not scaled",
       2.0f, {2, 2}, 3, 0, 0.25, "",
       {"set_height", "take_along", "release", "toss", "fly", "subside", "play_sound:ef093", "erase_actor",
        "release"}},
  };
  for (const move_case_t& row : cases) {
    SCOPED_TRACE(row.name);
    view.play_log.clear();
    // Each row gets its own chains, because the start nodes of the previous row are already
    // finished.
    act::anchor_pair_t chains{{&view, view.first_driver().push(std::make_shared<velkor::driver::node_t>())},
                              {&view, view.second_driver().push(std::make_shared<velkor::driver::node_t>())}};
    act::move_record_t move;
    move.unit = kUnit;
    move.from_cell = {2, 2};
    move.to_cell = row.to;
    // No row flies to this cell, so the locate numbers prove that the unit is put down at the
    // landing cell and not at the flight's target.
    move.landing_cell = {6, 3};
    move.arc = row.arc;
    move.outcome = row.outcome;
    move.thrown = row.thrown;
    move.bounce = row.bounce;
    move.text = row.text;
    act::stage_move(move, view, chains, timing, 7, 9);
    chains.first.start->finish();
    chains.second.start->finish();
    // Later steps are released by the end of earlier ones, so several frames are driven. Their
    // length is 0 because the test checks order, not time.
    for (int frame = 0; frame < 4; ++frame) view.second_driver().drive(0.0);
    ASSERT_FALSE(view.play_log.empty());
    EXPECT_EQ(view.play_log.front().operation, "wait_time");
    // The lift begins at moment 5, and this wait comes before all other commands.
    EXPECT_EQ(view.play_log.front().numbers, std::vector<double>{timing.moments[5]});
    EXPECT_EQ(Operations(), row.operations);
    const played_command_t* fly = Find("fly", kUnit);
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->numbers, (std::vector<double>{double(row.to.x), double(row.to.z), timing.moments[10]}));
    // Whether a toss, scaling or landing happens is already settled by the operations list. The
    // numbers are compared only in the rows that have them.
    if (const played_command_t* toss = Find("toss", kUnit)) {
      EXPECT_EQ(toss->numbers, (std::vector<double>{row.arc, row.bounce, timing.moments[10]}));
    }
    if (const played_command_t* scale = Find("hiscale", kUnit)) {
      // The rows that scale fly from (2, 2) to (5, 2), purely along x, so the scale is 1.125.
      EXPECT_EQ(scale->numbers, (std::vector<double>{1.0, row.arc, 1.125}));
    }
    if (const played_command_t* put = Find("locate", kUnit)) {
      EXPECT_EQ(put->numbers, (std::vector<double>{6, 3}));
    }
    EXPECT_EQ(Find("set_height", kUnit)->numbers, std::vector<double>{3.0});
  }
}

TEST_F(StagingsTest, AMoveReleasesItsHandleWhenItStartsAndKeepsTheUnitsTokenUntilItEnds) {
  auto handle = std::make_shared<int>(0);
  std::weak_ptr<int> watched = handle;
  act::move_record_t move;
  move.unit = kUnit;
  move.to_cell = {1, 0};
  move.arc = 1.0f;
  move.handle = std::move(handle);
  act::stage_move(move, view, chains, timing, 0, 0);
  // The pointer was moved into the record, so the record holds the test's last reference. Dropping
  // it leaves the staging as the only possible owner, which makes the two expiry checks
  // meaningful.
  move.handle.reset();
  EXPECT_FALSE(watched.expired()) << "the staging holds the handle until the flight starts";
  Start();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(Find("hiscale", kUnit)->numbers.front(), 1.0) << "the flight's token lives while it scales";
}

class FlingTest : public StagingsTest {
 protected:
  // The generator is global, so the state copied into saved_ when the fixture was built is put
  // back. Otherwise the seed of one test would reach the next.
  void TearDown() override { velkor::fling_generator() = saved_; }

  act::fling_entry_t Entry(std::int32_t unit, velkor::battle::grid_point_t target, std::int32_t outcome = 0) {
    act::fling_entry_t entry;
    entry.unit = unit;
    entry.target_cell = target;
    entry.outcome = outcome;
    return entry;
  }

  velkor::fling_generator_t saved_ = velkor::fling_generator();
};

// The generator's steps written out: x ^= x << 13, x ^= x >> 17, x ^= x << 5.
struct raw_xorshift_t {
  std::uint32_t x;
  std::uint32_t next31() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Dropping the lowest bit leaves a 31-bit value, while x keeps the full state for the next
    // step.
    return x >> 1;
  }
  // Joins two draws into one 62-bit number, low half first, divides by 2^62 and scales it to the
  // range from lo to hi. The two draws are separate statements because their order changes the
  // result.
  double real(double lo, double hi) {
    const double low = next31();
    const double high = next31();
    return (low + high * 2147483648.0) / 4611686018427387904.0 * (hi - lo) + lo;
  }
};

// A flying entry takes five steps of the generator: two for the spread, two for the extra duration
// and one for the height. The second entry therefore matches only if the first used exactly five.
TEST_F(FlingTest, EachFlyingEntryDrawsItsDurationThenItsHeightInEntryOrderFromTheSeed) {
  velkor::fling_generator() = {xorshift32_t(0x2545F491u), true};
  act::fling_t fling;
  fling.centre = {2.0f, 2.0f};
  fling.entries = {Entry(kUnit, {5, 6}), Entry(kOther, {2, 0})};
  act::stage_fling(fling, view, chains, timing, 0, 0);
  Start();

  raw_xorshift_t raw{0x2545F491u};
  struct expected_t {
    std::int32_t unit;
    double distance;
    float scale;
  };
  // From the centre (2, 2), the target (5, 6) is 3 and 4 cells away, a distance of 5. The target
  // (2, 0) is 2 cells away along z, hence the scale of 1.5.
  for (const expected_t& entry : {expected_t{kUnit, 5.0, act::airborne_scale(3, 4)}, expected_t{kOther, 2.0, 1.5f}}) {
    SCOPED_TRACE(entry.unit);
    // Drawn in its own statement so that it surely comes before the draw in the next line; within
    // one expression the order would be open. For distance 5, the power is about 3.62 and the
    // duration lies between about 0.36 and 1.29 seconds.
    const double spread = raw.real(0.1, 0.3);
    const double duration = spread * std::pow(entry.distance, 0.8) + raw.real(0.0, 0.2);
    // Computed in float because the results are compared exactly, and double arithmetic would
    // differ in the last digits. For distance 5 the rise is about 7.25, and the draw adds between
    // 1 and 5.
    const float rise = 2.0f * std::pow(static_cast<float>(entry.distance), 0.8f);
    const float height = rise + (1.0f + 4.0f * static_cast<float>(raw.next31()) / 2147483648.0f);
    EXPECT_EQ(Find("place_at", entry.unit)->numbers, (std::vector<double>{2.0, 2.0, 5.0}));
    EXPECT_EQ(Find("hiscale", entry.unit)->numbers, (std::vector<double>{1.0, height, entry.scale}));
    EXPECT_EQ(Find("toss", entry.unit)->numbers, (std::vector<double>{height, 1.0, duration}));
    const played_command_t* fly = Find("fly", entry.unit);
    EXPECT_EQ(fly->numbers[2], duration);
  }
  EXPECT_EQ(velkor::fling_generator().state.state(), raw.x) << "five steps per flying entry";
}

// Neither entry has a direction to fly in: one target equals the centre, the other is unset. They
// skip the flight commands, and the generator must stay unseeded.
TEST_F(FlingTest, AnEntryAtTheCentreOrWithoutTargetRisesAndSinksWithoutSeedingOrDrawing) {
  velkor::fling_generator() = {};
  act::fling_t fling;
  fling.centre = {3.0f, 4.0f};
  constexpr std::int32_t kUnset = velkor::battle::kInvalidCoordinate;
  fling.entries = {Entry(kUnit, {3, 4}), Entry(kOther, {kUnset, kUnset})};
  act::stage_fling(fling, view, chains, timing, 0, 0);
  Start();
  for (const std::int32_t unit : {kUnit, kOther}) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(OperationsOf(unit), (std::vector<std::string>{"take_along", "set_height", "subside"}));
  }
  EXPECT_FALSE(velkor::fling_generator().seeded);
}

TEST_F(FlingTest, TheFirstFlightSeedsTheGeneratorOnce) {
  velkor::fling_generator() = {};
  act::fling_t fling;
  fling.entries = {Entry(kUnit, {4, 0})};
  act::stage_fling(fling, view, chains, timing, 0, 0);
  // Checked before any chain has started, which shows that seeding happens during staging.
  ASSERT_TRUE(velkor::fling_generator().seeded);
  const std::uint32_t after_first = velkor::fling_generator().state.state();
  // Continues by hand from the state after the first fling. Five steps must lead to the state
  // after the second one; a new seed would break the sequence.
  raw_xorshift_t raw{after_first};
  for (int draw = 0; draw < 5; ++draw) raw.next31();
  act::stage_fling(fling, view, chains, timing, 0, 0);
  EXPECT_EQ(velkor::fling_generator().state.state(), raw.x) << "no second seed";
}

TEST_F(FlingTest, TheOutcomeChoosesTheSoundAndWhetherTheUnitStays) {
  struct row_t {
    std::int32_t outcome;
    const char* sound;
    double volume;
    bool erased;
  };
  velkor::fling_generator() = {xorshift32_t(7u), true};
  // Outcomes 1 and 2 use the loud crash sound, and 0 and 2 keep the unit. Values outside 0 to 2,
  // here 3 and -1, play the quiet sound and erase the unit.
  const std::vector<row_t> rows = {{0, "sc033", 0.75, false}, {1, "ef093", 1.0, true}, {2, "ef093", 1.0, false},
                                   {3, "sc033", 0.75, true}, {-1, "sc033", 0.75, true}};
  act::fling_t fling;
  // The row index is added to the unit number, so each row's erase command can be found by its
  // unit.
  for (std::size_t i = 0; i < rows.size(); ++i)
    fling.entries.push_back(Entry(kUnit + static_cast<std::int32_t>(i), {int(i), 3}, rows[i].outcome));
  fling.entries[1].text = velkor::basic_string_t<char>("blown away");
  act::stage_fling(fling, view, chains, timing, 0, 0);
  Start();
  std::vector<std::string> sounds;
  for (const played_command_t& command : view.play_log)
    if (command.operation == "play_sound") sounds.push_back(command.text + "/" + std::to_string(command.numbers[0]));
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].outcome);
    expected.push_back(std::string(rows[i].sound) + "/" + std::to_string(rows[i].volume));
    EXPECT_EQ(Find("erase_actor", kUnit + static_cast<std::int32_t>(i)) != nullptr, rows[i].erased);
  }
  // Flight times are drawn at random, so the landing sounds may come in any order.
  std::sort(sounds.begin(), sounds.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sounds, expected);
  std::size_t logs = 0;
  for (const played_command_t& command : view.play_log) logs += command.operation == "log" ? 1 : 0;
  EXPECT_EQ(logs, 1u) << "only the entry with a text writes a line";
}

// The entry only watches the busy token. fling is still alive when the test drops its own
// reference, yet the unit starts, which it could not do if the entry kept the token alive.
TEST_F(FlingTest, EntriesStartTogetherAndEachWaitsOnlyForItsOwnUnitsWork) {
  velkor::fling_generator() = {xorshift32_t(11u), true};
  auto busy = std::make_shared<int>(0);
  act::fling_t fling;
  fling.entries = {Entry(kUnit, {4, 0}), Entry(kOther, {0, 4})};
  fling.entries[0].busy = busy;
  act::stage_fling(fling, view, chains, timing, 0, 0);
  Start();
  EXPECT_TRUE(OperationsOf(kUnit).empty()) << "the busy unit waits";
  // These are take_along, place_at, hiscale, toss and fly, the same five the busy unit plays once
  // it is free.
  EXPECT_EQ(OperationsOf(kOther).size(), 5u) << "the other flies at once";
  busy.reset();
  for (int frame = 0; frame < 4; ++frame) view.second_driver().drive(0.0);
  EXPECT_EQ(OperationsOf(kUnit), (std::vector<std::string>{"take_along", "place_at", "hiscale", "toss", "fly"}));
}

// Waits end on the first frame at or past their time: the times hold to two frames.
class PopUpTest : public act_test::PlayFixture {
 protected:
  std::vector<double> PopTimes(bool late, std::vector<std::int32_t> items) {
    auto first = std::make_shared<velkor::driver::node_t>();
    auto second = std::make_shared<velkor::driver::node_t>();
    act::anchor_pair_t chains{{&view, view.first_driver().push(first)}, {&view, view.second_driver().push(second)}};
    first->finish();
    second->finish();
    // The view's clock keeps running from one call to the next, so times are measured from here.
    // Driving 4 seconds leaves ample room for three icons, the last of which is due at 1.35 at the
    // latest.
    const double begin = view.now;
    act::stage_pop_ups(items, view, chains, {4, 7, 5, 8}, late);
    Drive(begin + 4.0);
    std::vector<double> times;
    for (const act_test::played_t& played : Only("pop_item")) times.push_back(played.start - begin);
    return times;
  }
};

// A late start puts the icons at 0.35, 0.85 and 1.35 seconds, otherwise at 0.2, 0.7 and 1.2.
TEST_F(PopUpTest, IconsComeHalfASecondApartFromTheirAnchor) {
  struct row_t {
    bool late;
    double first;
  };
  for (const row_t row : {row_t{true, 0.35}, row_t{false, 0.2}}) {
    SCOPED_TRACE(row.late);
    // Both records are emptied, since PopTimes reads every pop_item in played and the check at the
    // end reads play_log, which then holds the second row alone.
    view.played.clear();
    view.play_log.clear();
    const std::vector<double> times = PopTimes(row.late, {0x06000001, 0x06000007, 0x06000011});
    ASSERT_EQ(times.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(times[i], row.first + 0.5 * double(i), 2 * act_test::kFrame);
  }
  std::vector<std::vector<double>> pops;
  for (const played_command_t& command : view.play_log)
    if (command.operation == "pop_item") pops.push_back(command.numbers);
  // Each command carries the item and the first corner of the area {4, 7, 5, 8}, so all icons rise
  // from the same place.
  EXPECT_EQ(pops, (std::vector<std::vector<double>>{
                      {0x06000001, 4, 7, 1}, {0x06000007, 4, 7, 1}, {0x06000011, 4, 7, 1}}));
}

}  // namespace
