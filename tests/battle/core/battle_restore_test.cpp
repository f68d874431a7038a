// A battle saved inside the game data and restored from it: the same seeds, generator states,
// turn record, floor and objects under new serials; a restored battle saved again writes the
// same tree; units stand only where the floor lets them; a battle without a floor or a player,
// or with more units than cells, is refused whole; damaged battle documents never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "battle/core/battle_state.h"
#include "battle/core/recording_view.h"
#include "battle/unit/player.h"
#include "battle/core/placement/script_placements.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/latest_result.h"
#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/waiting_reset_steps.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/cave_floor.h"
#include "tests/battle/test_unit.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/random/xorshift.h"

namespace {

namespace data = velkor::data;
using velkor::tree_array_writer_t;
using velkor::tree_object_writer_t;
using velkor::battle::kInvalidCoordinate;
using velkor::battle::system_t;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kPlayer = 0x21000001;
constexpr std::int32_t kValet = 0x21000010;
using battle_test::Character;
constexpr std::int32_t kRat = battle_test::kCaveRat;
constexpr std::int32_t kBat = battle_test::kCaveBat;
constexpr std::int32_t kTrap = 0x23000101;
constexpr std::int32_t kFloorKey = battle_test::kCaveFloorKey;

// Kind 3 makes this a floor object. PlayedBattle puts it down through add_lower, so it is found
// among system.lowers and not among the units.
velkor::info::unitinf_t Trap(std::int32_t id) {
  auto record = game_tables::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = 3;
  return record;
}

// Everything a restore must bring back, with serials replaced by their place in serial order.
std::string Describe(system_t& system) {
  // Maps each serial to its position, so serials 40, 57 and 63 become 0, 1 and 2. A restored
  // battle hands out other numbers but must keep their order, which makes the two descriptions
  // comparable as plain text.
  std::map<std::int32_t, std::size_t> order;
  for (const auto& [serial, unit] : system.units) order.emplace(serial, order.size());
  std::ostringstream out;
  out << std::hex;
  for (std::uint32_t word : system.seeds) out << word << ' ';
  out << "\nstates " << system.rng_reloc.state() << ' ' << system.rng_locate.state() << ' ' << system.rng_item.state()
      << ' ' << system.rng_trap.state() << ' ' << system.rng_bomb.state();
  for (const auto& generator : system.rng_acq) out << ' ' << generator.state();
  if (system.enemy_races) out << " races " << system.enemy_races->rng.state() << ' ' << system.enemy_races->hit_rng.state();
  // The seeds and generator states above are printed in hex. The stream keeps its base until it is
  // told otherwise, so the switch to decimal here matters for all that follows.
  out << std::dec << "\nturn " << system.turn.step_count << ' ' << system.turn.turn_count << ' ' << system.turn.first
      << system.turn.stepped << ' ' << system.turn.player_turns << ' ' << system.turn.words[0] << ' '
      << system.turn.words[1] << ' ' << system.turn.turn_base;
  out << "\ngeneral " << system.general.player_cell << ' ' << system.general.win_event_state << ' '
      << system.general.mutant_reserved << ' ' << system.general.zako_reserved << ' ' << system.conditions.general_int
      << ' ' << system.conditions.vision_floor << ' ' << *system.floor_event;
  out << "\nadded";
  for (const auto& entry : system.conditions.added) out << ' ' << entry.condition_id << ':' << entry.flags;
  if (system.conditions.alert) out << " alert " << system.conditions.alert->value << ' ' << system.conditions.alert->level;
  if (system.conditions.loss) out << " loss " << *system.conditions.loss;
  if (system.conditions.dkfh) out << " dkfh " << *system.conditions.dkfh;
  if (system.conditions.stw) out << " stw " << system.conditions.stw->value;
  out << "\nhistory";
  if (system.general.history) {
    // at() throws for a serial that is not among the units, so this function can describe only
    // battles whose history names units that are present.
    for (std::int32_t serial : *system.general.history) out << ' ' << order.at(serial);
  }
  out << "\nlyki";
  for (std::int32_t id : system.lyki) out << ' ' << id;
  if (system.stratum_desc) {
    out << "\nstratum " << system.stratum_desc->type << ' ' << system.stratum_desc->rank << ' '
        << system.stratum_desc->name << ' ' << system.stratum_desc->ver;
  }
  if (system.stratum->structure) {
    out << " floor " << system.stratum->structure->width << 'x' << system.stratum->structure->height;
    std::vector<std::uint8_t> map;
    system.stratum->structure->rogue_map->WriteSnapshot(map);
    std::uint32_t sum = 0;
    // Folds the map snapshot into one number: bytes 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63,
    // so the order counts as well as the values. The unsigned sum wraps on overflow, which is well
    // defined and the same in both descriptions.
    for (std::uint8_t byte : map) sum = sum * 31 + byte;
    out << " map " << sum;
  }
  for (const auto& [serial, unit] : system.units) {
    // The race and type words are printed in hex and the rest in decimal. The two seeds are
    // included so that a unit rebuilt with fresh random values would differ even if its place and
    // level matched.
    out << "\nunit " << order.at(serial) << ' ' << std::hex << unit->base_info->id << std::dec << ' ' << unit->area.x0
        << ',' << unit->area.z0 << ' ' << unit->dir << ' ' << std::hex << unit->type << std::dec << ' '
        << unit->get_level() << ' ' << unit->get_raw_hp() << ' ' << unit->seed0 << ' ' << unit->seed1;
  }
  // Lower objects are described by race and cell only, in the order of the list, so a restore that
  // reorders them changes the text.
  for (const auto& entry : system.lowers.entries) {
    out << "\nlower " << std::hex << entry.object->base_info->id << std::dec << ' ' << entry.cell;
  }
  return out.str();
}

// Writes the battle alone as one packed object. The same bytes can go into restored_battle_bytes,
// which lets a test restore a battle without going through the whole game-data block.
Bytes SaveTree(system_t& system) {
  tree_object_writer_t document;
  EXPECT_TRUE(system.save_data(document));
  return document.finish();
}

class BattleRestoreTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    // The tables have to be written before a battle starts, because the battle looks up its units
    // and floors in them. Every race a test places needs a record here; a test with further races
    // writes btUnit again with these records included.
    WriteLevelTable();
    Write<velkor::info::unitinf_t>("btUnit", {Character(kPlayer, 30.0f), Character(kValet, 20.0f),
                                              Character(kRat, 8.0f), Character(kBat, 6.0f), Trap(kTrap)});
    Write<velkor::info::floorinf_t>("btFloor", battle_test::CaveFloorRecords());
    WriteConfig({{94, 4.0}});
    const std::uint32_t seeds[4] = {0x1234ABCDu, 0x0BADF00Du, 0x00C0FFEEu, 0x5EED5EEDu};
    // Fixed seed words make the generated floor and the placements repeatable. They also let a
    // test compare a battle that was restored without usable seeds with one freshly started.
    battle_test::UseCaveVariables(seeds, kPlayer, {kValet});
  }

  void TearDown() override {
    // The pending bytes are global, so a document left over from one test would otherwise still be
    // waiting in the next.
    data::restored_battle_bytes().clear();
    // The restore makes its battle as the scripts do, which hooks the battle's release into the
    // game-data reset; the other tests here keep their battles across table reloads.
    data::waiting_reset::install_battle_process_release(nullptr);
    BattleSystemTest::TearDown();
  }

  // A floor with the player, a companion, a few units and a trap, and some of every saved state.
  system_t& PlayedBattle() {
    system_t& system = StartBattle();
    EXPECT_TRUE(system.load_stratum(false));
    velkor::battle::set_player_result_t player = system.set_player(kPlayer, velkor::battle::kInvalidPoint, 4, true);
    EXPECT_TRUE(player.ok);
    system.settle_party(player.handle, player.valets);
    // Odd passes place a bat and even ones a rat, three of each. Both coordinates are invalid, so
    // the battle picks the cell from its own generators.
    for (int i = 0; i < 6; ++i) {
      EXPECT_NE(velkor::battle::add_any_unit(i % 2 ? kBat : kRat, kInvalidCoordinate, kInvalidCoordinate, 8, 0, 0), 0);
    }
    // The first unit's cell is borrowed for the trap because it is known to lie on the generated
    // floor, whatever the seeds made of it.
    const auto first = system.units.begin()->second;
    system.add_lower(*velkor::info::find_unitinf(kTrap), {first->area.x0, first->area.z0}, 0, 0);
    // The turn record is filled by position, so the values follow the declared order of its
    // members. They are chosen away from a new battle's values, such as the turn count of 1, so
    // that a member left at its default shows in Describe.
    system.turn = {{7, 8}, 12, 5, 9, 2, false, true};
    system.general.win_event_state = 3;
    system.general.mutant_reserved = 1;
    system.general.zako_reserved = true;
    system.conditions.general_int = 4;
    system.conditions.vision_floor = 2;
    system.conditions.added = {{0x24000001, 0x10}, {0x24000002, 0x20}};
    system.conditions.alert = std::make_unique<velkor::battle::combined_flags_t::state_t>(
        velkor::battle::combined_flags_t::state_t{2, 1.5f, 3});
    system.conditions.loss = std::make_unique<std::int32_t>(6);
    system.conditions.dkfh = std::make_unique<float>(2.5f);
    system.conditions.stw = std::make_unique<velkor::battle::combined_flags_t::stw_t>(
        velkor::battle::combined_flags_t::stw_t{4, {0, 0}});
    // The fourth unit's serial stands before the first's. The history is therefore not in serial
    // order, and a restore that sorted it would be noticed. Both name living units, as Describe
    // requires.
    system.general.history = std::make_unique<std::deque<std::int32_t>>(
        std::deque<std::int32_t>{std::next(system.units.begin(), 3)->first, system.units.begin()->first});
    system.lyki = {11, 12};
    // Moves this generator off its starting state. A restore that only seeded it again would then
    // give a different state from the saved one.
    system.get_race_distributer().hit_rng.next();
    // Three steps on the item generator and on one of the rng_acq generators do the same for them.
    // Stepping only index 1 also shows up a restore that swaps the entries of that array.
    for (int i = 0; i < 3; ++i) {
      system.rng_item.next();
      system.rng_acq[1].next();
    }
    return system;
  }

  // Goes through the complete game-data encoder instead of SaveTree, so the test covers the
  // battle's place inside the block. LoadBlock is its counterpart and leaves the battle pending
  // until restore_pending_battle takes it.
  Bytes SaveBlock() {
    Bytes block;
    EXPECT_TRUE(::EncodeGameDataBlock(block));
    return block;
  }

  // Members that a restore would carry into the game data: the "general" conditions int (script
  // int 25) and a battle result.
  static void WriteRefusableMembers(tree_object_writer_t& root) {
    root.put_string("general");
    {
      auto general = tree_array_writer_t::open_nested(root);
      // Seven zeros fill places 0 to 6, so the 4 lands at place 7, the one the conditions int is
      // read from. The rest of the array may be missing.
      for (int i = 0; i < 7; ++i) general.write_int(0);
      general.write_int(4);
    }
    // The value 6 differs from the -1 that ExpectRefusedWhole sets beforehand, so a result taken
    // over from a refused document is visible.
    data::latest_result_t result;
    result.result = 6;
    result.value = 66;
    const std::vector<std::uint8_t> encoded = velkor::data::latest_result_codec::encode(result);
    root.put_string("result");
    root.put_binary(encoded.data(), encoded.data() + encoded.size());
  }

  // The document's restore answers false with its one log line, makes no battle and leaves the
  // script ints, the game mode and the battle result as a loaded game left them.
  void ExpectRefusedWhole(const Bytes& document, const std::string& line, const char* label) {
    // A copy, because the mode is global state that this check overwrites; it is put back once the
    // comparison is done. The mode set on the next line is only a known starting point for seeing
    // whether the refused restore touched it.
    const velkor::battle::game_mode_state_t saved_mode = velkor::battle::game_mode_state();
    velkor::battle::set_game_mode_state(1, 2, 5, true);
    const velkor::battle::game_mode_state_t mode = velkor::battle::game_mode_state();
    data::latest_result().result = -1;
    // The script ints are copied before the restore. A reference would follow any change and the
    // comparison below could never fail.
    const std::vector<std::int32_t> ints = data::ivalues();
    data::restored_battle_bytes() = document;
    testing::internal::CaptureStderr();
    const bool restored = velkor::battle::restore_pending_battle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(restored) << label;
    EXPECT_EQ(velkor::battle::current_system(), nullptr) << label;
    EXPECT_FALSE(velkor::battle::has_pending_battle()) << label;
    EXPECT_EQ(data::ivalues(), ints) << label;
    EXPECT_EQ(data::latest_result().result, -1) << label;
    const velkor::battle::game_mode_state_t& after = velkor::battle::game_mode_state();
    EXPECT_EQ(std::tie(after.mode, after.maze_rank, after.maze_value, after.floor_flag),
              std::tie(mode.mode, mode.maze_rank, mode.maze_value, mode.floor_flag))
        << label;
    velkor::battle::game_mode_state() = saved_mode;
    // Counts every occurrence of the word, since a document refused at one stage must not go on
    // and be refused again at a later one. The search resumes one character after each hit and
    // stops at npos.
    std::size_t refusals = 0;
    for (std::size_t at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1)) ++refusals;
    EXPECT_EQ(refusals, 1u) << label << "\n" << log;
    EXPECT_NE(log.find("battle\\btSystem(-1): " + line), std::string::npos) << label << "\n" << log;
  }

  void LoadBlock(const Bytes& block) {
    const std::uint8_t* cursor = block.data();
    // A failed ASSERT in a helper leaves only the helper. The calling test carries on, which is
    // why it checks has_pending_battle itself before restoring.
    ASSERT_TRUE(::DecodeGameDataBlock(cursor, block.data() + block.size()));
  }
};

// The order carries the proof: describe, save, place one more unit, end the battle, load and
// restore. The extra unit comes after the save, so it must be absent from the restored battle, and
// placing it again there must give the same cell and direction.
TEST_F(BattleRestoreTest, ASavedBattleComesBackWithTheSameStateUnderNewSerials) {
  // A standing process clock: the restored NPC generators are not moved on.
  platform::clock::ManualSource clock;
  const platform::clock::ScopedSource scoped(&clock);
  platform::clock::ProcessClock().restart();
  struct restart_t {
    ~restart_t() { platform::clock::ProcessClock().restart(); }
  } restart_after;
  system_t& played = PlayedBattle();
  const std::string before = Describe(played);
  const Bytes block = SaveBlock();
  // A unit without a point placed after the save, to compare with the restored battle.
  const std::int32_t added = velkor::battle::add_any_unit(kRat, kInvalidCoordinate, kInvalidCoordinate, 8, 0, 0);
  ASSERT_NE(added, 0);
  // The place is turned into text while the first battle is still alive, so the later comparison
  // needs nothing from that battle.
  const auto later = played.units.at(added);
  const std::string later_place = std::to_string(later->area.x0) + "," + std::to_string(later->area.z0) + " " +
                                  std::to_string(later->dir);
  // The first battle is gone before the block is loaded, so whatever the second one holds came
  // from the saved bytes.
  EndBattle();

  LoadBlock(block);
  ASSERT_TRUE(velkor::battle::has_pending_battle());
  ASSERT_TRUE(velkor::battle::restore_pending_battle());
  EXPECT_FALSE(velkor::battle::has_pending_battle()) << "the pending battle is taken";
  system_t* restored = velkor::battle::current_system();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(Describe(*restored), before);
  const auto player = restored->get_player();
  ASSERT_TRUE(player);
  EXPECT_EQ(restored->player_cache.lock(), player) << "the saved player is the cached one";
  EXPECT_TRUE(restored->has_companion());
  auto& view = static_cast<velkor::Interface::recording_view_t&>(*restored->view);
  EXPECT_NE(std::find(view.preloaded_races.begin(), view.preloaded_races.end(), kRat), view.preloaded_races.end())
      << "the floor's races are loaded ahead";
  // The camera command is recognised by its four numbers, of which the first and third are
  // compared with the x and z of the player's centre. The flag is gathered over the whole log
  // because other look_at commands may be there too.
  const velkor::battle::world_point_t centre = velkor::battle::rect_center_to_world(player->area);
  bool camera_on_player = false;
  for (const auto& command : view.play_log) {
    camera_on_player |= command.operation == "look_at" && command.numbers.size() == 4 &&
                        command.numbers[0] == centre.x && command.numbers[2] == centre.z;
  }
  EXPECT_TRUE(camera_on_player);

  // Saved before the next unit is placed. Taken afterwards, the tree would hold an extra unit and
  // moved generators, and the comparison with the first description at the end would fail.
  const Bytes again = SaveTree(*restored);
  // The same call as in the first battle. It gives the same place only if the generator states and
  // the occupied cells were both restored, so it tests them by their effect and not just by their
  // printed values.
  const std::int32_t replaced = velkor::battle::add_any_unit(kRat, kInvalidCoordinate, kInvalidCoordinate, 8, 0, 0);
  ASSERT_NE(replaced, 0);
  const auto now = restored->units.at(replaced);
  EXPECT_EQ(std::to_string(now->area.x0) + "," + std::to_string(now->area.z0) + " " + std::to_string(now->dir),
            later_place)
      << "later placements equal those without the restore";

  // Restored once more from its own save, the battle writes the very same tree: the first
  // restore only renumbered the serials.
  data::restored_battle_bytes() = again;
  // The running battle is replaced here without an EndBattle. The pointer and the view reference
  // taken above belong to the old one, so the lines below ask for the current battle again.
  ASSERT_TRUE(velkor::battle::restore_pending_battle());
  // Compares bytes, serials included. It therefore also requires that the second restore numbers
  // its units just as the first did, which the comparison of descriptions cannot show.
  EXPECT_EQ(SaveTree(*velkor::battle::current_system()), again);
  EXPECT_EQ(Describe(*velkor::battle::current_system()), before);
}

// The state is checked through the commands the restored battle sends to its recording view: each
// effect has to be shown once, with the saved numbers, and at once instead of as a newly begun
// event.
TEST_F(BattleRestoreTest, HugsTheTimeStopTheLossAndTheDarknessComeBackOnScreen) {
  system_t& played = PlayedBattle();
  // The third and fourth units in serial order are taken, leaving the first two alone. The
  // references are good only until EndBattle below.
  auto& holder = *std::next(played.units.begin(), 2)->second;
  auto& partner = *std::next(played.units.begin(), 3)->second;
  velkor::battle::unit::begin_hug(holder, partner);
  const Bytes saved = SaveTree(played);
  EndBattle();

  // As the scripts restore it, the player's floor start is shown, with the saved loss and
  // darkness.
  data::restored_battle_bytes() = saved;
  ASSERT_TRUE(velkor::battle::restore_pending_battle());
  system_t& system = *velkor::battle::current_system();
  const auto& view = static_cast<velkor::Interface::recording_view_t&>(*system.view);
  // The old serials mean nothing in the restored battle, so the holder is found by its hug. The
  // partner's new serial is then read from that hug and compared with the one sent to the view.
  const auto hugging = std::find_if(system.units.begin(), system.units.end(),
                                    [](const auto& entry) { return entry.second->hug != nullptr; });
  ASSERT_NE(hugging, system.units.end());
  const std::int32_t new_partner = hugging->second->hug->partner_serial;
  std::vector<std::string> operations;
  for (const auto& command : view.play_log) {
    operations.push_back(command.queue + ' ' + command.operation);
    if (command.operation == "begin_hug") {
      EXPECT_EQ(command.serial, hugging->first);
      EXPECT_EQ(command.numbers, (std::vector<double>{static_cast<double>(new_partner), 1.0}))
          << "bound at once";
    }
    if (command.operation == "control_music") {
      EXPECT_EQ(command.numbers, std::vector<double>{0.0});
    }
    if (command.operation == "show_loss") {
      EXPECT_EQ(command.numbers, (std::vector<double>{0.0, 1.0}));
    }
    // 2.5 is the darkness that PlayedBattle set, so the number has travelled through the save.
    if (command.operation == "show_dark") {
      EXPECT_EQ(command.numbers, (std::vector<double>{2.5, 1.0}));
    }
  }
  // Each entry is the queue's name and the operation, so an effect sent through the other queue
  // does not count. Exactly one is required: none means a lost effect, two a repeated one.
  for (const char* expected :
       {"A begin_hug", "A the_world", "B control_music", "A show_loss", "A show_dark"}) {
    EXPECT_EQ(std::count(operations.begin(), operations.end(), expected), 1) << expected;
  }
  // Units and lower objects each need one actor; the total is taken from the restored lists, so it
  // stays right if PlayedBattle places a different number.
  EXPECT_EQ(static_cast<std::size_t>(std::count(operations.begin(), operations.end(), "after add_actor")),
            system.units.size() + system.lowers.entries.size())
      << "every restored object's actor";
  ASSERT_TRUE(system.conditions.stw);
  EXPECT_TRUE(system.conditions.stw->held) << "the battle holds the time stop";
  // The view holds the time stop weakly, so locking it yields the object only while the battle
  // owns it. Comparing the two pointers shows that they mean the same time stop.
  EXPECT_EQ(system.conditions.stw->held, view.time_stop.lock());
  EXPECT_FALSE(system.refresh_player_pending);
  EndBattle();

  // A battle whose floor start is shown already shows neither again.
  system_t& shown = StartBattle(true);
  // The tree is parsed by hand and given to restore_data, because restore_pending_battle would
  // make its own battle and this one has to be started with the flag set.
  const std::uint8_t* position = saved.data();
  const packed_node_t root = packed_node_t::read(position, saved.data() + saved.size(), false);
  ASSERT_TRUE(shown.restore_data(root));
  for (const auto& command : static_cast<velkor::Interface::recording_view_t&>(*shown.view).play_log) {
    EXPECT_NE(command.operation, "show_loss");
    EXPECT_NE(command.operation, "show_dark");
  }
}

TEST_F(BattleRestoreTest, TheFloorsDescriptionIsSavedOnlyOnceAFloorIsBuilt) {
  system_t& system = StartBattle();
  const auto stratum_of = [](const Bytes& saved) {
    const std::uint8_t* position = saved.data();
    const packed_node_t root = packed_node_t::read(position, saved.data() + saved.size(), false);
    const packed_node_t* stratum = root.find("stratum");
    // The answer -1 stands for a missing member or for a type that is not an int. A stratum that
    // has no type at all would be a null dereference, so the helper is for trees written by
    // save_data.
    return stratum != nullptr ? stratum->find("type")->as_int_or(-1) : -1;
  };
  EXPECT_EQ(stratum_of(SaveTree(system)), -1) << "a battle saved before its floor has no \"stratum\"";
  // Nothing but this call lies between the two saves, so the floor type 1 in the second tree comes
  // from loading the floor.
  ASSERT_TRUE(system.load_stratum(false));
  EXPECT_EQ(stratum_of(SaveTree(system)), 1);
}

// A node's kinds: i signed, u unsigned, b boolean, r real, s string, x binary, arrays in [],
// objects as {key:kinds ...}.
std::string Kinds(const packed_node_t& node) {
  // Arrays and objects are handled before the switch and recurse into their members, which leaves
  // only single values below. An array of two arrays becomes for example [[ii][uu]].
  if (const auto* array = node.array()) {
    std::string text = "[";
    for (const packed_node_t& element : *array) text += Kinds(element);
    return text + "]";
  }
  if (const auto* object = node.object()) {
    std::string text = "{";
    // A space follows every member, the last one too. That is why the expected text for the
    // stratum ends in a space before its brace.
    for (const auto& [key, member] : *object) text += std::string(key.c_str()) + ":" + Kinds(member) + " ";
    return text + "}";
  }
  switch (node.type()) {
    case ::packed_int: return "i";
    case ::packed_uint: return "u";
    // The packed format has separate types for false and true. They share one letter so that the
    // expected text depends on the kind and not on the value.
    case ::packed_false:
    case ::packed_true: return "b";
    case ::packed_real: return "r";
    case ::packed_string:
    case ::packed_string_ref: return "s";
    case ::packed_binary: return "x";
    default: return "?";
  }
}

TEST_F(BattleRestoreTest, TheBattleIsWrittenInTheDocumentsKeyOrderAndKinds) {
  const Bytes saved = SaveTree(PlayedBattle());
  const std::uint8_t* position = saved.data();
  const packed_node_t root = packed_node_t::read(position, saved.data() + saved.size(), false);
  ASSERT_TRUE(root.is_object());
  // The keys are collected as the tree stores them, so the comparison fails on a changed order as
  // well as on a missing or additional key.
  std::vector<std::string> keys;
  for (const auto& [key, member] : *root.object()) keys.push_back(key.c_str());
  // Without an anacoustic state or youriki kills, their keys are left out.
  EXPECT_EQ(keys, (std::vector<std::string>{"turn", "general", "gacnd", "alert", "loss", "hi", "radar",
                                            "result", "lyki", "dkfh", "stw", "seeds", "reloc", "rlocate",
                                            "ritem", "rtrap", "rbomb", "renemy", "racqs", "stratum", "marker",
                                            "units", "lowers"}));
  // The array lengths follow from PlayedBattle: two history entries, two lyki ids, and two added
  // conditions written as one array of ids and one of flags. Adding to that set-up changes these
  // texts. stw has a single int, so the held time stop itself is not part of the save.
  const std::pair<const char*, const char*> kinds[] = {
      {"turn", "[uubbuuuu]"},  {"general", "[uiiiubbibuiu]"}, {"gacnd", "[[ii][uu]]"}, {"alert", "[iri]"},
      {"loss", "[i]"},         {"hi", "[ii]"},                {"lyki", "[ii]"},        {"dkfh", "r"},
      {"stw", "[i]"},          {"seeds", "x"},                {"reloc", "u"},          {"renemy", "[uu]"},
      {"racqs", "[uuuu]"},     {"stratum", "{type:i ver:i name:s rank:i }"},          {"marker", "x"},
  };
  for (const auto& [key, expected] : kinds) {
    const packed_node_t* member = root.find(key);
    ASSERT_NE(member, nullptr) << key;
    EXPECT_EQ(Kinds(*member), expected) << key;
  }
  // Four seed words of 32 bits make 16 bytes. Shorter data is not taken as seeds, as
  // SavedEntriesFallBackOrPairUpAsDocumented shows with 15.
  EXPECT_EQ(root.find_binary_member("seeds").second - root.find_binary_member("seeds").first, 16);
}

// The generated floor a test document stands on: 9 x 7 cells of room floor from (2, 2) to
// (10, 8), walls around them.
void PlainFloor(tree_object_writer_t& root, const char* name = "floor") {
  // The key has to be written before its nested object is opened. The nested writer ends with this
  // function, so the caller can go on with the next key of the root.
  root.put_string("stratum");
  auto desc = tree_object_writer_t::open_nested(root);
  desc.put_string("type");
  // Type 2 takes its size from x and z. No version or rank is written, so documents built on this
  // floor also show that those two may be absent.
  desc.write_int(2);
  desc.put_string("name");
  desc.put_string(name);
  desc.put_string("x");
  desc.write_int(9);
  desc.put_string("z");
  desc.write_int(7);
}

// A saved unit: its serial, race, type bits and cell; a holder names the unit it holds.
struct SavedUnit {
  std::int32_t serial;
  std::int32_t race;
  std::uint32_t type;
  std::int32_t x;
  std::int32_t z;
  std::int32_t holds = 0;
};
constexpr std::int32_t kSavedPlayer = 100;
// The type's bit 0 goes with the player's race here. The cell (2, 4) lies on the left edge of the
// room floor, clear of the rats that Document places in row 2.
const SavedUnit kPlayerAt2x4{kSavedPlayer, kPlayer, 1, 2, 4};

void WriteUnits(tree_object_writer_t& root, const std::vector<SavedUnit>& units) {
  root.put_string("units");
  auto list = tree_array_writer_t::open_nested(root);
  for (const SavedUnit& saved : units) {
    auto unit = tree_object_writer_t::open_nested(list);
    unit.put_string("unit");
    unit.write_int(saved.serial);
    unit.put_string("race");
    unit.write_int(saved.race);
    unit.put_string("x");
    unit.write_int(saved.x);
    unit.put_string("z");
    unit.write_int(saved.z);
    unit.put_string("type");
    unit.write_uint(saved.type);
    // Zero means that nothing is held, so 0 cannot be used as the serial of a held unit.
    if (saved.holds != 0) {
      unit.put_string("hug2");
      auto hug = tree_array_writer_t::open_nested(unit);
      // Nine ints: the held unit, the holder, the number 2, and the holder's cell three times.
      // Unit 5 at (6, 6) holding unit 6 writes 6, 5, 2, 6, 6, 6, 6, 6, 6.
      for (std::int32_t value : {saved.holds, saved.serial, 2, saved.x, saved.z, saved.x, saved.z, saved.x, saved.z})
        hug.write_int(value);
    }
  }
}

// A battle that can run: the given members, the plain floor, one rat per saved serial at
// (1 + serial, 2) and then the player.
Bytes Document(const std::function<void(tree_object_writer_t&)>& members, const std::vector<std::int32_t>& rats = {}) {
  tree_object_writer_t root;
  members(root);
  PlainFloor(root);
  std::vector<SavedUnit> units;
  // Serial 5 stands at (6, 2) and serial 7 at (8, 2). Only serials from 1 to 9 fall on the room
  // floor, whose columns run from 2 to 10; others would be left out by the restore.
  for (std::int32_t serial : rats) units.push_back({serial, kRat, 0, 1 + serial, 2});
  // The player comes last, so the rats are restored first and receive the lower serials.
  // SavedEntriesFallBackOrPairUpAsDocumented relies on this when it takes the first two units as
  // rats.
  units.push_back(kPlayerAt2x4);
  WriteUnits(root, units);
  return root.finish();
}

TEST_F(BattleRestoreTest, SavedEntriesFallBackOrPairUpAsDocumented) {
  data::set_ivalue(6, 0x20000000);  // the floor's races are known: no race pool is made
  StartBattle();
  // Copies what a battle started from the same variables has before any restore. A saved seed
  // block or generator state that cannot be used must leave exactly these values.
  const velkor::battle::seed_block_t fresh_seeds = velkor::battle::current_system()->seeds;
  const std::uint64_t fresh_reloc = velkor::battle::current_system()->rng_reloc.state();
  EndBattle();
  data::restored_battle_bytes() = Document(
      [](tree_object_writer_t& root) {
        root.put_string("hi");
        {
          auto list = tree_array_writer_t::open_nested(root);
          // The 0 is skipped, 5 and 7 become the rats' new serials, and 9, which no unit carries,
          // is kept as 0. The history therefore ends as five, seven, 0 and not as five, 0, seven,
          // 0.
          for (std::int32_t serial : {5, 0, 7, 9}) list.write_int(serial);
        }
        root.put_string("gacnd");
        {
          auto both = tree_array_writer_t::open_nested(root);
          {
            auto ids = tree_array_writer_t::open_nested(both);
            // Three ids against two flags: id 3 has no partner and is dropped, while 1 and 2 are
            // paired with 0x10 and 0x20.
            for (std::int32_t id : {1, 2, 3}) ids.write_int(id);
          }
          auto flags = tree_array_writer_t::open_nested(both);
          for (std::uint32_t flag : {0x10u, 0x20u}) flags.write_uint(flag);
        }
        const std::uint8_t short_seeds[15] = {1};
        root.put_string("seeds");
        root.put_binary(short_seeds, short_seeds + 15);
        root.put_string("reloc");
        root.put_string("not a state");
        // The marks are a packed array of their own, stored in the root as one binary value. Of 7
        // and 9 only 7 belongs to a restored unit, so only its new serial may appear.
        tree_array_writer_t marks;
        marks.write_int(7);
        marks.write_int(9);
        const Bytes marked = marks.finish();
        root.put_string("marker");
        root.put_binary(marked.data(), marked.data() + marked.size());
      },
      {5, 7});

  ASSERT_TRUE(velkor::battle::restore_pending_battle());
  system_t& system = *velkor::battle::current_system();
  ASSERT_EQ(system.units.size(), 3u) << "the two rats and the player";
  // The units are kept in serial order and the rats were written before the player, so the first
  // entry is the saved 5 and the second the saved 7.
  const std::int32_t five = system.units.begin()->first;
  const std::int32_t seven = std::next(system.units.begin())->first;
  ASSERT_TRUE(system.general.history);
  EXPECT_EQ(*system.general.history, (std::deque<std::int32_t>{five, seven, 0})) << "9 names no restored unit";
  EXPECT_EQ(*system.restored_serials, (std::set<std::int32_t>{seven})) << "marks follow the serial map";
  ASSERT_EQ(system.conditions.added.size(), 2u) << "ids and flags pair up to the shorter array";
  EXPECT_EQ(system.conditions.added[1].condition_id, 2);
  EXPECT_EQ(system.conditions.added[1].flags, 0x20u);
  EXPECT_EQ(system.seeds, fresh_seeds) << "15 bytes are no seed block";
  EXPECT_EQ(system.rng_reloc.state(), fresh_reloc);
  EXPECT_FALSE(system.enemy_races) << "no \"renemy\" and no pending races: no race pool";
  // The document has no turn, general or controller member, so the remaining checks are on the
  // starting values: turn count 1, a fresh controller and a player cell outside the grid.
  EXPECT_EQ(system.turn.turn_count, 1u);
  EXPECT_TRUE(system.controller_state.fresh);
  EXPECT_EQ(system.general.player_cell, velkor::stratum::outside_grid);
}

TEST_F(BattleRestoreTest, ABattleWithoutAFloorIsRefusedWhole) {
  struct Case {
    const char* label;
    std::int32_t type;
    const char* name;
    std::int32_t x;
    std::int32_t z;
  };
  // Each row breaks one thing about the floor: a name that could lead out of a folder, an unknown
  // type, or a size. 40000 is too much for one side, while 3000 by 3000 has sides that are smaller
  // but makes 9,000,000 tiles.
  const Case cases[] = {
      {"parent step", 2, "..", 9, 9},          {"slash", 2, "a/b", 9, 9},
      {"backslash", 1, "a\\b", 9, 9},          {"no such type", 3, "floor", 9, 9},
      {"too wide", 2, "floor", 40000, 9},      {"too many tiles", 2, "floor", 3000, 3000},
      {"no size", 2, "floor", 0, 9},           {"negative", 2, "floor", -5, 9},
      {"saved before its floor", 0, "", 0, 0}, {"type -1", -1, "floor", 9, 9},
  };
  for (const Case& c : cases) {
    tree_object_writer_t root;
    root.put_string("stratum");
    {
      auto desc = tree_object_writer_t::open_nested(root);
      desc.put_string("type");
      desc.write_int(c.type);
      desc.put_string("ver");
      desc.write_int(2);
      desc.put_string("name");
      desc.put_string(c.name);
      desc.put_string("rank");
      desc.write_int(1000);
      desc.put_string("x");
      desc.write_int(c.x);
      desc.put_string("z");
      desc.write_int(c.z);
    }
    // The members that could leak into the game data are present and the player is valid. The
    // floor is thus the only reason to refuse, and a restore that applied members before checking
    // the floor would be caught.
    WriteRefusableMembers(root);
    WriteUnits(root, {kPlayerAt2x4});
    ExpectRefusedWhole(root.finish(), "saved floor refused (type " + std::to_string(c.type) + ")", c.label);
  }
  {
    tree_object_writer_t root;
    WriteRefusableMembers(root);
    WriteUnits(root, {kPlayerAt2x4});
    // Without a stratum member the log names type 0, the same as for a battle saved before its
    // floor was built.
    ExpectRefusedWhole(root.finish(), "saved floor refused (type 0)", "no floor member");
  }
  // A plain generated floor and a double-byte name whose trail byte is 0x5C do build.
  for (const char* name : {"floor", "\x95\x5C"}) {
    tree_object_writer_t root;
    PlainFloor(root, name);
    WriteUnits(root, {kPlayerAt2x4});
    data::restored_battle_bytes() = root.finish();
    ASSERT_TRUE(velkor::battle::restore_pending_battle());
    ASSERT_TRUE(velkor::battle::current_system()->stratum->structure) << name;
    EXPECT_EQ(velkor::battle::current_system()->stratum_desc->x, 9);
  }
}

TEST_F(BattleRestoreTest, ABattleWithoutAPlayerOrWithMoreUnitsThanCellsIsRefusedWhole) {
  // The floor is valid in each of these documents, so the refusal can come only from what the
  // units callback writes.
  const auto refused = [this](const std::function<void(tree_object_writer_t&)>& units, const std::string& line,
                              const char* label) {
    tree_object_writer_t root;
    PlainFloor(root);
    WriteRefusableMembers(root);
    units(root);
    ExpectRefusedWhole(root.finish(), line, label);
  };
  refused([](tree_object_writer_t& root) {
    root.put_string("units");
    root.put_string("text");
  }, "saved battle refused (no player)", "units as a text");
  refused([](tree_object_writer_t& root) { WriteUnits(root, {{5, kRat, 0, 4, 4}}); }, "saved battle refused (no player)",
          "no unit of the player's type");
  // The room floor begins at (2, 2), so (0, 0) is wall. A player that cannot stand where it was
  // saved counts as no player, and the battle is refused instead of moving him.
  refused([](tree_object_writer_t& root) { WriteUnits(root, {{kSavedPlayer, kPlayer, 1, 0, 0}}); },
          "saved battle refused (no player)", "the player in the wall");
  // The floor's 13 x 12 cells hold 156 units at most, however small their objects; the count
  // is refused before a unit is made.
  refused([](tree_object_writer_t& root) {
    root.put_string("units");
    auto list = tree_array_writer_t::open_nested(root);
    // None of these units is a player either, yet the expected line gives the count. The number is
    // therefore checked before the units are looked at one by one.
    for (int i = 0; i < 270000; ++i) {
      auto unit = tree_object_writer_t::open_nested(list);
      unit.put_string("race");
      unit.write_int(kRat);
    }
  }, "saved units refused (270000 units, the floor holds 156)", "270,000 units");
}

TEST_F(BattleRestoreTest, RestoredUnitsStandOnlyWhereTheFloorLetsThem) {
  constexpr std::int32_t kBig = 0x21000200;
  constexpr std::int32_t kFixture = 0x21000201;
  constexpr std::int32_t kGhost = 0x21000202;
  // Writes the table again with the usual races and three more: one of size 2, one with flag 0x02
  // and one with 0x80 in the last argument. The earlier records are repeated because the player
  // and the rats are still looked up here.
  Write<velkor::info::unitinf_t>(
      "btUnit", {Character(kPlayer, 30.0f), Character(kValet, 20.0f), Character(kRat, 8.0f), Character(kBat, 6.0f),
                 Trap(kTrap), battle_test::UnitInfo(kBig, 2), battle_test::UnitInfo(kFixture, 1, 50.0f, 0x02),
                 battle_test::UnitInfo(kGhost, 1, 50.0f, 0, 0x80)});
  struct Case {
    const char* label;
    std::vector<SavedUnit> units;
    // The saved serials restored, in order.
    std::vector<std::int32_t> kept;
  };
  // An earlier entry keeps its cell and the later one is left out. In the large-unit row, size 2
  // at (10, 5) would cover column 11, which is wall; (1, 4) starts in the wall; (2, 3) would cover
  // the player's (2, 4); only (5, 5) fits. Sharing a cell is allowed between a holder and the unit
  // it names, and for the 0x80 unit over the 0x02 one; a plain third unit is refused in both rows.
  const Case cases[] = {
      {"a second player", {kPlayerAt2x4, {101, kPlayer, 1, 6, 6}}, {kSavedPlayer}},
      {"two on one cell", {kPlayerAt2x4, {5, kRat, 0, 6, 6}, {6, kBat, 0, 6, 6}}, {kSavedPlayer, 5}},
      {"on the player's cell", {kPlayerAt2x4, {5, kRat, 0, 2, 4}}, {kSavedPlayer}},
      {"outside the grid",
       {kPlayerAt2x4, {5, kRat, 0, -1, 4}, {6, kRat, 0, 13, 4}, {7, kRat, 0, 4, 99}, {8, kRat, 0, 16777216, 4}},
       {kSavedPlayer}},
      {"on a wall", {kPlayerAt2x4, {5, kRat, 0, 1, 4}, {6, kRat, 0, 11, 8}, {7, kRat, 0, 4, 10}}, {kSavedPlayer}},
      {"a large unit reaching into the wall or onto another",
       {kPlayerAt2x4, {5, kBig, 0, 10, 5}, {6, kBig, 0, 1, 4}, {7, kBig, 0, 2, 3}, {8, kBig, 0, 5, 5}},
       {kSavedPlayer, 8}},
      {"a holder and the unit it holds", {kPlayerAt2x4, {5, kRat, 0, 6, 6, 6}, {6, kBat, 0, 6, 6}, {7, kBat, 0, 6, 6}},
       {kSavedPlayer, 5, 6}},
      {"over a fixed object", {kPlayerAt2x4, {5, kFixture, 0, 6, 6}, {6, kGhost, 0, 6, 6}, {7, kRat, 0, 6, 6}},
       {kSavedPlayer, 5, 6}},
      {"the units array twice", {kPlayerAt2x4, {5, kRat, 0, 6, 6}, kPlayerAt2x4, {5, kRat, 0, 6, 6}},
       {kSavedPlayer, 5}},
  };
  for (const Case& c : cases) {
    tree_object_writer_t root;
    PlainFloor(root);
    WriteUnits(root, c.units);
    data::restored_battle_bytes() = root.finish();
    testing::internal::CaptureStderr();
    const bool restored = velkor::battle::restore_pending_battle();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(restored) << c.label << log;
    system_t& system = *velkor::battle::current_system();
    std::vector<std::int32_t> kept;
    // Turns restored units back into their saved serials by race and cell. A serial already in the
    // list is passed over, so an entry saved twice, like rat 5 in the last row, is counted once.
    // Two different serials with the same race and cell could not be told apart, so new rows
    // should avoid restoring such a pair.
    for (const auto& [serial, unit] : system.units) {
      for (const SavedUnit& saved : c.units) {
        if (saved.race == unit->base_info->id && saved.x == unit->area.x0 && saved.z == unit->area.z0 &&
            std::find(kept.begin(), kept.end(), saved.serial) == kept.end()) {
          kept.push_back(saved.serial);
          break;
        }
      }
    }
    EXPECT_EQ(kept, c.kept) << c.label;
    EXPECT_EQ(system.units.size(), c.kept.size()) << c.label;
    ASSERT_TRUE(system.get_player()) << c.label;
    // The number is the difference of the two lists: the row outside the grid saves five and keeps
    // one, so the line says 4. Each row leaves out at least one unit; a row that kept them all
    // would need another expectation.
    const std::string line =
        "battle\\btSystem(-1): " + std::to_string(c.units.size() - c.kept.size()) + " saved units left out";
    EXPECT_NE(log.find(line), std::string::npos) << c.label << "\n" << log;
  }
}

TEST_F(BattleRestoreTest, NothingPendingOrNoObjectRestoresNothing) {
  system_t& running = StartBattle();
  EXPECT_FALSE(velkor::battle::restore_pending_battle());
  EXPECT_EQ(velkor::battle::current_system(), &running) << "an empty pending battle leaves the battle alone";

  // An array is a well-formed document but not an object. Unlike the empty case above, this gets
  // as far as replacing the running battle, so the reference to that one must not be used from
  // here on.
  tree_array_writer_t array;
  array.write_int(1);
  data::restored_battle_bytes() = array.finish();
  EXPECT_FALSE(velkor::battle::restore_pending_battle());
  EXPECT_EQ(velkor::battle::current_system(), nullptr) << "the half-made battle is released";
  EXPECT_FALSE(velkor::battle::has_pending_battle());
}

TEST_F(BattleRestoreTest, DamagedBattleDocumentsNeverCrashTheRestore) {
  PlayedBattle();
  const Bytes saved = SaveTree(*velkor::battle::current_system());
  EndBattle();

  // Cut short anywhere: nothing is restored and no battle is left.
  for (std::size_t length = 0; length < saved.size(); length += 1 + length / 16) {
    data::restored_battle_bytes().assign(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(velkor::battle::restore_pending_battle()) << length;
    EXPECT_EQ(velkor::battle::current_system(), nullptr) << length;
    EXPECT_FALSE(velkor::battle::has_pending_battle());
  }
  // Bytes overwritten by a fixed generator.
  velkor::Xorshift::xorshift_t<64> noise(0x5EEDu);
  for (int round = 0; round < 60; ++round) {
    Bytes damaged = saved;
    // Four bytes are overwritten per round, and fewer when an index repeats. The value is drawn
    // before the index, since the right side of an assignment is evaluated first, and the fixed
    // seed makes a failing round repeatable.
    for (int i = 0; i < 4; ++i) damaged[noise.next() % damaged.size()] = static_cast<std::uint8_t>(noise.next());
    data::restored_battle_bytes() = damaged;
    // The answer is not checked, because the damage may hit a byte that matters or one that does
    // not. A battle that does come back is replaced by the next round's restore.
    velkor::battle::restore_pending_battle();
  }
  // Every member of the wrong kind: restored with its default; without its floor or its units
  // the battle cannot run and is refused.
  for (const char* key : {"turn", "general", "gacnd", "alert", "anacoustic", "loss", "hi", "radar", "result", "lyki",
                          "lyriki", "dkfh", "stw", "seeds", "reloc", "renemy", "racqs", "stratum", "marker", "units",
                          "lowers"}) {
    const std::string member = key;
    // The four kinds are a text, the int -1, an object holding a null, and an array holding a text
    // and a nested array. For a member that really is an array, the last one tests elements of the
    // wrong kind instead.
    for (int kind = 0; kind < 4; ++kind) {
      tree_object_writer_t root;
      // The valid floor or units are left out when that member is the one under test, so that its
      // key stands in the document once and only with the wrong kind.
      if (member != "stratum") PlainFloor(root);
      if (member != "units") WriteUnits(root, {kPlayerAt2x4});
      root.put_string(key);
      if (kind == 0) root.put_string("text");
      if (kind == 1) root.write_int(-1);
      if (kind == 2) {
        auto object = tree_object_writer_t::open_nested(root);
        object.put_string("k");
        object.write_null();
      }
      if (kind == 3) {
        auto list = tree_array_writer_t::open_nested(root);
        list.put_string("x");
        tree_array_writer_t::open_nested(list).write_bool(true);
      }
      data::restored_battle_bytes() = root.finish();
      const bool runs = member != "stratum" && member != "units";
      EXPECT_EQ(velkor::battle::restore_pending_battle(), runs) << key << ' ' << kind;
      if (runs) {
        // The turn count 1 is the starting value. It must hold for a damaged turn member as well,
        // and damage to any other member must not reach it.
        EXPECT_EQ(velkor::battle::current_system()->turn.turn_count, 1u) << key << ' ' << kind;
      }
    }
  }
}

}  // namespace
