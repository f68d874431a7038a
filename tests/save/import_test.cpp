// The import of earlier titles' saves: the titles it knows, the folders it finds, the queue of
// requests, what a request collects from an earlier save, what reaches this game, and probing
// slots without touching the running game.
#include "save/import_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/storage_settings.h"
#include "data/party/valet_records.h"
#include "data/sections/game_data_block.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "save/format/save_body.h"
#include "save/import_source.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/info_lookups.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace save = velkor::save;
namespace data = velkor::data;
namespace info = velkor::info;
using game_tables::Item;
using game_tables::Race;

constexpr int32_t kSpecialBlade = 500;   // kind 7 of the special category, for race 10
constexpr int32_t kForeignBlade = 501;   // the same category for a race this game lacks
constexpr int32_t kPlainBlade = 502;     // kind 7 of another category
constexpr int32_t kPotion = 600;
constexpr int32_t kRelic = 601;          // marked as not importable
constexpr int32_t kArmour = 700;
constexpr int32_t kQuestThing = 800;     // not an item kind
constexpr int32_t kOldFox = 1001;        // a companion of the earlier title
constexpr int32_t kOldCrow = 1002;       // one without a race number here
constexpr int32_t kFox = 2001;           // the same race in this game
// Both rows of "btRaceNo" lead to this number. It is also the key under which the fox's values lie
// in the import buffer between the two games.
constexpr int32_t kFoxNumber = 7;

// The family_id is replaced after Item() has filled the record, so this blade and kPlainBlade
// share kind 7 and differ in the family. That difference is what lets a request with flag 1 take
// one and leave the other.
info::unitinf_t Special(int32_t id, int32_t race_mask) {
  info::unitinf_t record = Item(id, 7, 0x01, race_mask);
  record.family_id = 0x21000020;
  return record;
}

// The earlier game and the running game are both built in the same global sections, so a test
// writes the earlier one to a file, resets, and only then sets up the running one. Data tables and
// saves live under a temporary home, which is set up anew for each test.
class ImportTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
    // The last argument of the blades is a race mask. The races here have 0x02 and 0x04, so
    // kSpecialBlade (0x02) has a wearer in this game and kForeignBlade (0x40) has none. The order
    // of the rows matters too, as the list of refused items is checked against it.
    Write<info::unitinf_t>("btUnit", {Race(10, 0x02), Race(20, 0x04), Special(kSpecialBlade, 0x02),
                                      Special(kForeignBlade, 0x40), Item(kPlainBlade, 7, 0x01, 0x02),
                                      // In the file, and so in their records' order: armour, relic, potion.
                                      Item(kArmour, 8, 0x01), Item(kRelic, 6, 0x03, 1), Item(kPotion, 6, 0x01, 5),
                                      Item(kQuestThing, 12, 0x01)});
    // The old fox and this game's fox meet through the shared number 7. kOldCrow has no row, so
    // there is no key to store its values under and they never reach the buffer.
    Write<info::racenoinf_t>("btRaceNo", {{0x10001, kOldFox, kFoxNumber}, {0x10020, kFox, kFoxNumber}});
    velkor::fld_table<info::racenoinf_t>().unload();  // the reset keeps this table
    Reset();
  }
  void TearDown() override {
    Reset();
    SetUserSubfolder2(L"");
    ForgetRootFolders();
    GameTablesTest::TearDown();
  }
  // Besides the game data this clears the queue, the current source, the buffer and the remembered
  // folders. WriteEarlierGame calls it as well, so a source or buffer set before that call is
  // lost; tests write their saves first and queue requests afterwards.
  static void Reset() {
    save::ForgetFoundSaveFolders();
    save::ResetImportQueue();
    save::CurrentImportSource() = {};
    save::ImportBuffer() = {};
    ClearScriptVars();
    data::forget_storage_settings();
    ResetGameData();
  }

  std::filesystem::path TitleFolder(const std::string& title) const {
    return home_.path() / "data" / "Ostrelan" / title;
  }
  // The count is used for stackable items only. For equipment such as kArmour it is ignored, and
  // the item keeps what init gave it.
  static data::item_t Make(int32_t id, int32_t count = 1) {
    data::item_t item;
    item.init(info::find_unitinf(id), 2);
    if (!item.is_equipment()) item.stack_count = count;
    return item;
  }
  // Writes the running game data, with no script variables, as the title's slot.
  void WriteSlot(const std::string& title, int slot, const std::vector<uint8_t>& game_data) {
    save::SaveBody body;
    body.header.filled = 1;
    save::CopyTextField(body.header.caption, 64, "earlier");
    // The body starts with the script variable chunk and the game data follows directly. Even with
    // no variables the chunk has to be written, since it precedes the tree in the body.
    AppendScriptVarChunk({}, body.data);
    body.data.insert(body.data.end(), game_data.begin(), game_data.end());
    const std::filesystem::path folder = TitleFolder(title) / "save";
    std::filesystem::create_directories(folder);
    char name[32];
    // Slots count from 0 and file names from 1: slot 0 becomes save001.dat and slot 4 becomes
    // save005.dat.
    std::snprintf(name, sizeof name, "save%03d.dat", slot + 1);
    ASSERT_TRUE(save::WriteSaveBody((folder / name).wstring().c_str(), body, true));
  }
  static std::vector<uint8_t> EncodedGameData() {
    std::vector<uint8_t> bytes;
    EncodeGameDataBlock(bytes);
    return bytes;
  }
  static std::vector<uint8_t> EncodedVariables(const ScriptVarTable& table) {
    std::vector<uint8_t> bytes;
    AppendScriptVarChunk(table, bytes);
    return bytes;
  }
  // Goes through count() rather than stack_count, so that equipment and stacks can be compared in
  // one list.
  static std::vector<std::pair<int32_t, int32_t>> IdsAndCounts(const std::vector<data::item_t>& items) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const data::item_t& item : items) pairs.emplace_back(item.id, item.count());
    return pairs;
  }
  // The earlier game: special, plain and refused items in all three lists, a companion with its
  // youkon and power values, a waiting entry and the two integers.
  void WriteEarlierGame(const std::string& title, int slot) {
    // Starting from a clean state keeps anything a test did before out of the saved file.
    Reset();
    // The wearer, the curse and the decay set on these items are marks that must be gone after
    // delivery. They are set here so that the test of the move can see them being cleared.
    data::item_t worn = Make(kSpecialBlade);
    worn.wearer = 10;
    worn.flags |= data::item_t::kCursed;
    data::item_t potion = Make(kPotion, 3);
    potion.decay = 0.5f;
    data::bag_section().modify() = {worn, Make(kForeignBlade), Make(kPlainBlade), potion, Make(kRelic)};
    data::item_t armour = Make(kArmour);
    armour.wearer = 20;
    // Sets the cursed and unidentified bits and clears the identified one in a single step, so the
    // move has to change all three: two to off and one to on.
    armour.flags = (armour.flags | data::item_t::kCursed | data::item_t::kUnidentified) & ~data::item_t::kIdentified;
    data::storage_section().modify() = {armour};
    data::delivery_section().modify() = {Make(kQuestThing)};
    data::valet_record_t fox;
    fox.unit_id = kOldFox;
    // The companion's youkon 1 to 3 become entries 0 to 2 of the buffer's row. The 9 is a marker:
    // if index 0 were copied by mistake, it would show up in place of the 1.
    fox.youkon[0] = 9;  // youkon 0 is not carried over
    fox.youkon[1] = 1;
    fox.youkon[2] = 2;
    fox.youkon[3] = 3;
    data::valet_record_t crow;
    crow.unit_id = kOldCrow;
    crow.youkon[1] = 5;
    data::valets_section().modify() = {{kOldFox, fox}, {kOldCrow, crow}};
    data::valet_youriki_section().modify() = {{kOldFox, 40}, {kOldCrow, 8}};
    data::youriki_ranks_section().modify() = {{kOldFox, 2}};
    data::best_experience_section().modify() = {{kOldFox, 500}};
    // Row 3 holds a value and must survive the import. Row 4 is left at its defaults, which counts
    // as empty, and is dropped.
    data::imported_valet_t waiting;
    waiting.youriki = 5;
    data::record_table_section().modify() = {{3, waiting}, {4, data::imported_valet_t{}}};
    // The two variables hold different values so that a test can tell which was read: 0x3000 comes
    // from 16, 99 from 17.
    data::set_ivalue(16, 0x3000);
    data::set_ivalue(17, 99);
    WriteSlot(title, slot, EncodedGameData());
    // From here on only the file knows the earlier game, so whatever a test finds later must have
    // come through the import. Forgetting the remembered folders also makes a newly written title
    // visible to the next search.
    Reset();
  }
  static std::vector<int32_t> Ids(const std::vector<data::item_t>& items) {
    std::vector<int32_t> ids;
    for (const data::item_t& item : items) ids.push_back(item.id);
    return ids;
  }

  // Members are destroyed in reverse order, so the temporary folder goes before the saved
  // environment does.
  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
};

// Leading white space and one underscore are skipped, a second underscore is not. Letter case
// counts, at least one digit is needed, and whatever follows the digits is ignored, so "_12x"
// gives 12. The number is cut to 16 bits: 70000 becomes 4464. A code of 0 means unknown, which
// keeps "rindavel_0" with code 8 apart from a title that was not recognised.
TEST(ImportTitles, KnownTitlesGiveTheirCodeAndNumber) {
  struct Case {
    const char* title;
    int code;
    int number;
  } cases[] = {{"pellarin_1", 1, 1},    {"pellarin_2", 1, 2},      {" _marrowen_3", 32, 3},
               {"\tquostin_12x", 2, 12}, {"rindavel_0", 8, 0},      {"sothmira_70000", 16, 70000 & 0xFFFF},
               {"xyz", 0, 0},           {"Pellarin_1", 0, 0},      {"pellarin_", 0, 0},
               {"__pellarin_1", 0, 0},  {"pellarin1", 0, 0},       {"", 0, 0}};
  for (const Case& c : cases) {
    const save::title_id_t id = save::ParseTitleId(c.title);
    EXPECT_EQ(id.code, c.code) << c.title;
    EXPECT_EQ(id.number, c.number) << c.title;
  }
}

TEST_F(ImportTest, AFolderCountsOnlyWhenItsSaveFolderHoldsASaveFile) {
  WriteEarlierGame("pellarin_1", 0);
  // This creates a directory with the name of a save file, which must not count as a save.
  std::filesystem::create_directories(TitleFolder("quostin_1") / "save" / "save001.dat");
  std::filesystem::create_directories(TitleFolder("rindavel_1") / "save");
  std::filesystem::create_directories(TitleFolder("sothmira_1") / "SAVE");
  // Folder and file names match regardless of letter case. The content is a single "x", so the
  // search goes by the name and does not ask for a readable save.
  std::ofstream(TitleFolder("sothmira_1") / "SAVE" / "Save002.DAT") << "x";
  EXPECT_EQ(save::FindLatestSave("pellarin_1"), L"Ostrelan\\pellarin_1");
  EXPECT_EQ(save::FindLatestSave("sothmira_1"), L"Ostrelan\\sothmira_1");
  EXPECT_EQ(save::FindLatestSave("quostin_1"), L"");
  EXPECT_EQ(save::FindLatestSave("rindavel_1"), L"");
  EXPECT_EQ(save::FindLatestSave(""), L"");
  // Answers are kept for the run, empty ones too.
  WriteSlot("rindavel_1", 0, EncodedGameData());
  EXPECT_EQ(save::FindLatestSave("rindavel_1"), L"");
  save::ForgetFoundSaveFolders();
  EXPECT_EQ(save::FindLatestSave("rindavel_1"), L"Ostrelan\\rindavel_1");
}

TEST_F(ImportTest, TitlesThatAreNoPlainFolderNameReachNoPath) {
  WriteEarlierGame("pellarin_1", 0);
  // This is where "../x" would lead from the folder of the titles, and it holds a file named like
  // a save. An empty answer therefore means that the name was refused, not that nothing was there.
  std::filesystem::create_directories(home_.path() / "data" / "x" / "save");
  std::ofstream(home_.path() / "data" / "x" / "save" / "save001.dat") << "x";
  for (const std::string& title :
       std::vector<std::string>{"../x", "pellarin_1/../../x", "/etc", "pellarin 1", std::string(65, 'a')}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(save::FindLatestSave(title), L"") << title;
    // The log tells a refused name from a title that was merely not found, since both give an
    // empty path.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("is not the name of a title's folder"), std::string::npos) << title << log;
  }
  save::SetImportSource("../x", "x", -1, 1);
  EXPECT_FALSE(save::IsAvailableImport());
}

TEST_F(ImportTest, RequestsAreKeyedByTheirFlags) {
  // Slot -1 sets the current source without queueing anything. The menu and the slot probe use it
  // in this way.
  save::SetImportSource("pellarin_1", "Pellarin", -1, 1);
  EXPECT_TRUE(save::ImportQueue().empty());
  EXPECT_EQ(save::CurrentImportSource().name, "Pellarin");
  save::SetImportSource("pellarin_1", "Pellarin", 3, 1);
  save::SetImportSource("pellarin_2", "Second", 5, 1);
  // The request for slot 5 has the same flags as the one for slot 3 and takes its place. This one
  // has other flags and is added, so the queue ends as pellarin_2 with flags 1, then pellarin_1
  // with flags 4.
  save::SetImportSource("pellarin_1", "Pellarin", 4, 4);
  ASSERT_EQ(save::ImportQueue().size(), 2u);
  EXPECT_EQ(save::ImportQueue()[0].source.title, "pellarin_2");
  EXPECT_EQ(save::ImportQueue()[0].slot, 5);
  EXPECT_EQ(save::ImportQueue()[1].flags, 4);
  // A null title withdraws the request queued under these flags and clears the current source. The
  // request with flags 4 stays.
  save::SetImportSource(nullptr, nullptr, -1, 1);
  ASSERT_EQ(save::ImportQueue().size(), 1u);
  EXPECT_EQ(save::ImportQueue()[0].flags, 4);
  EXPECT_FALSE(save::CurrentImportSource().title.has_value());
  save::SetImportSource(nullptr, nullptr, -1, 2);  // nothing of these flags: nothing queued
  EXPECT_EQ(save::ImportQueue().size(), 1u);
  save::ResetImportQueue();
  EXPECT_FALSE(save::ApplyImportData());
}

TEST_F(ImportTest, TheNotFoundMessageNamesTheSource) {
  WriteEarlierGame("pellarin_1", 0);
  // The old text shows that success empties the message instead of leaving it alone. On failure
  // the message carries the display name, not the title, and a missing name leaves the brackets
  // empty. The caller may also pass null when it wants only the answer.
  std::string message = "old";
  save::SetImportSource("pellarin_1", "ペラリン", -1, 0);
  EXPECT_TRUE(save::CheckImportSource(&message));
  EXPECT_EQ(message, "");
  save::SetImportSource("pellarin_9", "ペラリン", -1, 0);
  EXPECT_FALSE(save::CheckImportSource(&message));
  EXPECT_EQ(message, "『ペラリン』のセーブデータが見つかりません。");
  save::SetImportSource("pellarin_9", nullptr, -1, 0);
  EXPECT_FALSE(save::CheckImportSource(nullptr));
  EXPECT_FALSE(save::CheckImportSource(&message));
  EXPECT_EQ(message, "『』のセーブデータが見つかりません。");
}

TEST_F(ImportTest, ARequestCollectsItemsCompanionValuesAndTheIntegerOfItsTitle) {
  WriteEarlierGame("pellarin_1", 0);
  // The flags combine three parts: 0x40000000 empties the buffer first, 1 takes the special
  // blades, and 4 takes the other items, the companions' values and the integer.
  save::SetImportSource("pellarin_1", "Pellarin", 0, 0x40000005);
  ASSERT_TRUE(save::ApplyImportData());
  EXPECT_TRUE(save::ImportQueue().empty());
  const save::import_buffer_t& buffer = save::ImportBuffer();
  // Blades come first, then the rest in the order bag, storage, delivery box. kPlainBlade is taken
  // by neither flag. The foreign blade, the relic and the quest thing are still here because
  // collecting does not judge what this game accepts; that happens when the buffer is moved.
  EXPECT_EQ(Ids(buffer.items),
            (std::vector<int32_t>{kSpecialBlade, kForeignBlade, kPotion, kRelic, kArmour, kQuestThing}));
  ASSERT_EQ(buffer.records.size(), 2u);  // the empty waiting entry is dropped
  EXPECT_EQ(buffer.records.at(3).youriki, 5);
  const data::imported_valet_t& fox = buffer.records.at(kFoxNumber);
  EXPECT_EQ((std::vector<int32_t>{fox.youkon[0], fox.youkon[1], fox.youkon[2]}), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(fox.youriki, 40);
  EXPECT_EQ(fox.youriki_rank, 2);
  EXPECT_EQ(fox.best_experience, 500);
  EXPECT_EQ(buffer.integer, 0x3000);  // variable 16 for the first title's first game
}

TEST_F(ImportTest, WhatATitleGivesDependsOnItsNumber) {
  struct Case {
    const char* title;
    int32_t integer;
    // pellarin_2 reads its integer from variable 17 and gives one row where pellarin_1 gives two.
    // An unknown title such as "xyz" still gives its items, but neither rows nor an integer.
    size_t records;
  } cases[] = {{"pellarin_2", 99, 1}, {"xyz", 0, 0}};
  for (const Case& c : cases) {
    WriteEarlierGame(c.title, 4);
    save::SetImportSource(c.title, "t", 4, 0x4);
    ASSERT_TRUE(save::ApplyImportData()) << c.title;
    EXPECT_EQ(save::ImportBuffer().integer, c.integer) << c.title;
    EXPECT_EQ(save::ImportBuffer().records.size(), c.records) << c.title;
    EXPECT_EQ(Ids(save::ImportBuffer().items), (std::vector<int32_t>{kPotion, kRelic, kArmour, kQuestThing}))
        << c.title;
    save::ImportBuffer() = {};
  }
}

TEST_F(ImportTest, EmptyingFirstDropsWhatTheBufferHeldBeforeTheRequestButNotTheInteger) {
  WriteEarlierGame("pellarin_1", 0);
  data::imported_valet_t held_row;
  held_row.youriki = 9;
  struct Case {
    std::vector<int32_t> requests;  // flags, queued in this order
    std::vector<int32_t> items;
    std::vector<int32_t> record_keys;
    int32_t integer;
  } cases[] = {
      {{0x40000000}, {}, {}, 7},
      {{0x40000001}, {kSpecialBlade, kForeignBlade}, {}, 7},
      {{0x1}, {kPlainBlade, kSpecialBlade, kForeignBlade}, {5}, 7},
      {{0x40000004}, {kPotion, kRelic, kArmour, kQuestThing}, {3, kFoxNumber}, 0x3000},
      // A later request empties what an earlier one of the same run collected.
      {{0x4, 0x40000001}, {kSpecialBlade, kForeignBlade}, {}, 0x3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first flags " << std::hex << c.requests.front());
    save::ImportBuffer() = {{Make(kPlainBlade)}, {{5, held_row}}, 7};
    for (const int32_t flags : c.requests) save::SetImportSource("pellarin_1", "p", 0, flags);
    ASSERT_TRUE(save::ApplyImportData());
    const save::import_buffer_t& buffer = save::ImportBuffer();
    EXPECT_EQ(Ids(buffer.items), c.items);
    std::vector<int32_t> keys;
    for (const auto& [key, row] : buffer.records) keys.push_back(key);
    EXPECT_EQ(keys, c.record_keys);
    EXPECT_EQ(buffer.integer, c.integer);
  }
}

TEST_F(ImportTest, AFailedRequestEndsTheRunAndLeavesTheLaterOnesQueued) {
  WriteEarlierGame("pellarin_1", 0);
  save::SetImportSource("pellarin_1", "p", 7, 1);  // no such slot
  save::SetImportSource("pellarin_1", "p", 0, 4);
  save::SetImportSource("quostin_1", "q", 0, 2);   // no such title
  EXPECT_FALSE(save::ApplyImportData());
  // The failed request itself has left the queue, so the next run starts with the one behind it
  // and does not fail on the same slot again.
  ASSERT_EQ(save::ImportQueue().size(), 2u);
  EXPECT_EQ(save::ImportQueue()[0].flags, 4);
  EXPECT_FALSE(save::ApplyImportData());  // the second succeeds, the missing title fails
  EXPECT_TRUE(save::ImportQueue().empty());
  // The second run also returned false, yet the four items of its first request are in the buffer.
  // A false result does not mean that nothing was collected.
  EXPECT_EQ(save::ImportBuffer().items.size(), 4u);
}

TEST_F(ImportTest, MovingTheBufferCleansAndDeliversWhatThisGameTakes) {
  WriteEarlierGame("pellarin_1", 0);
  save::SetImportSource("pellarin_1", "Pellarin", 0, 0x40000005);
  ASSERT_TRUE(save::ApplyImportData());
  // A copy, not a reference, so that the collected data can be put back after the game data has
  // been reset for the running game.
  const save::import_buffer_t collected = save::ImportBuffer();
  ResetGameData();  // this game, with its own fox that has joined
  data::valet_record_t fox;
  fox.unit_id = kFox;
  data::valets_section().modify() = {{kFox, fox}};
  data::set_ivalue(17, 1);
  save::ImportBuffer() = collected;

  EXPECT_TRUE(save::ApplyImportedData());
  const std::vector<data::item_t>& delivered = data::delivery_section().records();
  // Three of the six collected items are left out: the foreign blade has no race here that can
  // wear it, the relic is refused by its record, and the quest thing is not an item kind. Only the
  // relic is noted in the list of refused items.
  ASSERT_EQ(Ids(delivered), (std::vector<int32_t>{kSpecialBlade, kPotion, kArmour}));
  EXPECT_EQ(delivered[0].wearer, 0);
  EXPECT_FALSE(delivered[0].is_cursed());
  EXPECT_FALSE(delivered[2].is_cursed());
  EXPECT_TRUE(delivered[2].is_identified());
  EXPECT_EQ(delivered[2].flags & data::item_t::kUnidentified, 0u);
  EXPECT_EQ(delivered[1].decay, 0.0f);
  EXPECT_EQ(delivered[1].stack_count, 3);
  EXPECT_EQ(data::cannot_import_items(), (std::set<int32_t>{kRelic}));
  // The fox's entry went to the companion; the entry for race number 3 waits.
  const data::valet_record_t& joined = data::valets().at(kFox);
  EXPECT_EQ((std::vector<int32_t>{joined.youkon[1], joined.youkon[2], joined.youkon[3]}),
            (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(data::valet_youriki().at(kFox), 40);
  // A row that found its companion is used up. A row whose race has not joined is kept in the
  // record table.
  EXPECT_EQ(data::record_table().count(kFoxNumber), 0u);
  EXPECT_EQ(data::record_table().count(3), 1u);
  // Without storage settings from the scripts the integer is not converted.
  EXPECT_EQ(data::ivalues().at(17), 1);
  EXPECT_TRUE(save::ImportBuffer().items.empty());
  EXPECT_EQ(save::ImportBuffer().integer, 0);
  // The first call emptied the buffer, so a second one adds nothing and cannot deliver the items
  // twice.
  EXPECT_FALSE(save::ApplyImportedData());
}

TEST_F(ImportTest, TheIntegerBecomesTheStorageExpansionFlagsWhenTheScriptsGiveSettings) {
  struct ScriptWithSettings {
    CScriptManager host;
    CScriptManager* const saved = LuaScript;
    ScriptWithSettings() {
      host.state = luaL_newstate();
      LuaScript = &host;
    }
    // The global pointer is put back before the state is closed, so it never points to a host
    // whose state is gone. Being a destructor, this also runs when an ASSERT leaves the test
    // early.
    ~ScriptWithSettings() {
      LuaScript = saved;
      lua_close(host.state);
    }
  } script;
  ASSERT_EQ(luaL_dostring(script.host.state, "function DAT_GetStorageSettings() return 40, 200, 20 end"), 0);
  struct Case {
    uint32_t integer;
    int32_t variable;
    // The script gives a base of 40, a maximum of 200 and 20 for each flag. 0x3000 has two flags,
    // so 40 + 2 * 20 = 80. 0x7FFFF000 has nineteen, which would make 420 and is cut to 200. With
    // no flag the base of 40 remains.
    int32_t capacity;
  } cases[] = {
      {0x3000, 0x3000, 80},
      {0x7FFFF001, 0x7FFFF000, 200},  // every flag: up to the maximum; bit 0 is no expansion flag
      {0x80000FFF, 0, 40},            // no flag among bits 12 to 30: the flags become none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "integer " << std::hex << c.integer);
    ResetGameData();
    // The starting value is 1 so that the last case, which expects 0, proves that the variable is
    // written even when no flag is left.
    data::set_ivalue(17, 1);
    save::ImportBuffer().integer = static_cast<int32_t>(c.integer);
    // The result speaks of items only; the integer has been converted all the same.
    EXPECT_FALSE(save::ApplyImportedData()) << "no item was added";
    EXPECT_EQ(data::get_signed(17), c.variable);
    EXPECT_EQ(data::storage().limit(), c.capacity);
    EXPECT_EQ(save::ImportBuffer().integer, 0);
  }
}

TEST_F(ImportTest, WhatAFullDeliveryBoxCannotTakeIsDroppedAndNotListed) {
  using Pieces = std::vector<std::pair<int32_t, int32_t>>;  // (id, count)
  struct Case {
    const char* name;
    Pieces in_box;
    Pieces imported;
    bool added;
    Pieces box_after;
    std::set<int32_t> listed;  // only items refused by their record are listed
  } cases[] = {
      {"no room at all", {{kArmour, 1}}, {{kArmour, 1}, {kPotion, 2}, {kRelic, 1}}, false, {{kArmour, 1}},
       {kRelic}},
      // The first stack fits onto the one in the box; the second no longer does and goes whole.
      {"room on a stack", {{kPotion, 1}}, {{kPotion, 3}, {kArmour, 1}, {kPotion, 3}}, true, {{kPotion, 4}},
       {}},
  };
  const auto make_all = [](const Pieces& pieces) {
    std::vector<data::item_t> items;
    for (const auto& [id, count] : pieces) items.push_back(Make(id, count));
    return items;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the list of refused items too; otherwise the relic of the first case would turn up in
    // the second.
    ResetGameData();
    data::delivery_section().modify() = make_all(c.in_box);
    data::delivery_section().set_limit(1);
    save::ImportBuffer().items = make_all(c.imported);
    EXPECT_EQ(save::ApplyImportedData(), c.added);
    EXPECT_EQ(IdsAndCounts(data::delivery_section().records()), c.box_after);
    EXPECT_EQ(data::cannot_import_items(), c.listed);
    EXPECT_TRUE(save::ImportBuffer().items.empty());
  }
}

TEST_F(ImportTest, TwoDeliveredStacksOfOneItemAreMerged) {
  save::ImportBuffer().items = {Make(kPotion, 2), Make(kPotion, 2)};
  EXPECT_TRUE(save::ApplyImportedData());
  ASSERT_EQ(data::delivery_section().records().size(), 1u);
  EXPECT_EQ(data::delivery_section().records()[0].stack_count, 4);
}

TEST_F(ImportTest, RefusedItemsAreListedInTheOrderOfTheirRecords) {
  EXPECT_TRUE(save::CannotImportItemsInOrder().empty());
  data::cannot_import_items_section().modify() = {kArmour, kPotion, kRelic, 9999};
  // The set itself runs by id: 600, 601, 700, 9999. The result follows the rows of "btUnit"
  // instead, and 9999, which has no record, comes last.
  EXPECT_EQ(save::CannotImportItemsInOrder(), (std::vector<int32_t>{kArmour, kRelic, kPotion, 9999}));
}

TEST_F(ImportTest, ProbingSlotsChangesNothingAndRefusesSavedBattles) {
  WriteEarlierGame("pellarin_1", 0);
  velkor::tree_object_writer_t battle_game;
  // A tree with this entry is a save made inside a battle. It is well formed and sits in a proper
  // slot file, so only the entry can be the reason for refusing it.
  battle_game.put_string("battle");
  const uint8_t state[] = {1, 2, 3};
  battle_game.put_binary(state, state + sizeof state);
  WriteSlot("pellarin_1", 1, battle_game.finish());
  std::ofstream(TitleFolder("pellarin_1") / "save" / "save003.dat") << "damaged";

  // The running game: loaded from a block of its own, so that its sections keep their loaded
  // bytes, and then changed.
  data::storage_section().modify() = {Make(kArmour)};
  data::delivery_section().modify() = {Make(kPotion, 4)};
  data::valet_youriki_section().modify() = {{kFox, 3}};
  data::cannot_import_items_section().modify() = {kRelic};
  data::set_ivalue(17, 0x1000);
  const std::vector<uint8_t> running = EncodedGameData();
  ResetGameData();
  const uint8_t* cursor = running.data();
  ASSERT_TRUE(DecodeGameDataBlock(cursor, running.data() + running.size()));
  // The bag and variable 5 are changed after loading, the other sections are not. The comparison
  // thus covers both data that still match the loaded block and data that exist only in memory.
  data::bag_section().modify() = {Make(kPotion, 2)};
  data::set_ivalue(5, 77);
  SetScriptVar("Keep", 5);
  SetScriptVarF("Rate", 2.5);
  const std::vector<uint8_t> game_before = EncodedGameData();
  const std::vector<uint8_t> variables_before = EncodedVariables(ScriptVars());
  const std::vector<uint8_t> globals_before = EncodedVariables(GlobalVars());
  save::SetImportSource("pellarin_1", "p", -1, 0);
  std::vector<bool> importable;
  for (int slot = 0; slot < 10; ++slot) importable.push_back(save::ProbeImportSlot(slot));
  // Slot 0 is the good save, slot 1 the battle, slot 2 the damaged file, and the others have no
  // file. A slot that fails in the middle of reading must leave the running game as untouched as
  // one that succeeds.
  EXPECT_EQ(importable, (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(EncodedGameData(), game_before);
  EXPECT_EQ(EncodedVariables(ScriptVars()), variables_before);
  EXPECT_EQ(EncodedVariables(GlobalVars()), globals_before);
  EXPECT_EQ(GetScriptVar("Keep"), 5);
  EXPECT_EQ(save::ImportQueue().size(), 0u);
  save::SetImportSource("quostin_1", "q", -1, 0);
  EXPECT_FALSE(save::ProbeImportSlot(0));
}

}  // namespace
