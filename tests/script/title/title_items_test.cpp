// Loading title items: grid expansion by order and cell limit, page and flag filters, results
// per position, client pixels, sources modulo the image size, the replace of kept items, the
// short and bad files, and page stepping.
#include "script/title/title_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <time.h>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "script/title/title_flags.h"
#include "tests/script/script_test_host.h"
#include "tests/script/title/title_item_files.h"

namespace {

using title_test::ItemRecord;

// Images are textures of a known size without a device; "missing" does not exist.
D3DTexture* FakeImage(const std::string& name) {
  // Lets a test fail a load at a chosen image. Other names give 256 by 128, the sizes the source
  // wrapping is worked out with.
  if (name == "missing") return nullptr;
  auto* texture = new D3DTexture();
  texture->imageWidth = texture->texWidth = 256;
  texture->imageHeight = texture->texHeight = 128;
  return texture;
}

// Runs the loader on files written to the script host's data folder, with the fake image loader in
// place of a device. Mode, pages, scale and game area are global, so they are set before each test
// and restored after it.
class TitleItems : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    SetTitleImageLoader(FakeImage);
    ResetTitleFlags();
    TitleMode = -1;
    TitlePages.clear();
    TitlePageMax.clear();
    g_SceneScreenScale = 1.0f;
    g_SceneGameArea = {0, 0, 1280, 720};
    TitleItemsState = std::make_unique<CTitleItems>();
  }
  void TearDown() override {
    TitleItemsState.reset();
    SetTitleImageLoader(nullptr);
    ResetTitleFlags();
    TitleMode = -1;
    TitlePages.clear();
    TitlePageMax.clear();
    g_SceneScreenScale = 1.0f;
    g_SceneGameArea = {0, 0, 1280, 720};
    ScriptHostTest::TearDown();
  }

  void WriteItems(const std::string& name, const std::vector<ItemRecord>& records) {
    program_.write("data/" + name + ".dat", title_test::ItemFile(records));
  }

  // Lists corners in item order, so a comparison checks the order of creation as well as the
  // places.
  std::vector<std::pair<int32_t, int32_t>> Origins() const {
    std::vector<std::pair<int32_t, int32_t>> origins;
    for (const auto& item : TitleItemsState->items) origins.emplace_back(item->rect.left, item->rect.top);
    return origins;
  }
  std::vector<int32_t> LeftResults() const {
    std::vector<int32_t> results;
    for (const auto& item : TitleItemsState->items) results.push_back(item->left_result);
    return results;
  }
  std::vector<int32_t> FlagIndices() const {
    std::vector<int32_t> results;
    for (const auto& item : TitleItemsState->items) results.push_back(item->flag_index);
    return results;
  }

  // The page is stored for the current mode, so the mode has to be set first; at -1 paging is off.
  void OnPage(int32_t page) {
    TitleMode = 0;
    StoreTitlePage(page);
  }
};

// Cells of 10 by 10 at steps of 100 and 50 never overlap, so an origin tells its column and row
// directly.
ItemRecord Grid(int32_t columns, int32_t rows, int32_t limit, int32_t order) {
  ItemRecord r;
  r.columns = columns;
  r.rows = rows;
  r.cell_limit = limit;
  r.order = order;
  r.width = 10;
  r.height = 10;
  r.step_x = 100;
  r.step_y = 50;
  r.left_result = 7;
  return r;
}

// Order 1 fills row by row and order 2 column by column. Order 3 moves both indexes at once and
// holds them at the last one, so cells 1 to 3 share (100, 50), and an unknown order such as 9
// leaves every cell at the origin. The left result grows by one per cell placed: 7, 8, 9.
TEST_F(TitleItems, GridOrdersAndTheCellLimitPlaceTheCells) {
  struct Row {
    int32_t columns, rows, limit, order;
    std::vector<std::pair<int32_t, int32_t>> origins;  // (column * 100, row * 50)
    std::vector<int32_t> left;
  } rows[] = {
      {3, 2, 5, 1, {{0, 0}, {100, 0}, {200, 0}, {0, 50}, {100, 50}}, {7, 8, 9, 10, 11}},
      {3, 2, 6, 2, {{0, 0}, {0, 50}, {100, 0}, {100, 50}, {200, 0}, {200, 50}}, {7, 8, 9, 10, 11, 12}},
      {2, 2, 4, 3, {{0, 0}, {100, 50}, {100, 50}, {100, 50}}, {7, 8, 9, 10}},
      {2, 2, 4, 9, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {7, 8, 9, 10}},
      {3, 2, 0, 1, {}, {}},
  };
  for (const Row& row : rows) {
    TitleItemsState = std::make_unique<CTitleItems>();
    WriteItems("grid", {Grid(row.columns, row.rows, row.limit, row.order)});
    ASSERT_TRUE(AddTitleItems("grid", ""));
    EXPECT_EQ(Origins(), row.origins) << "order " << row.order;
    EXPECT_EQ(LeftResults(), row.left) << "order " << row.order;
  }
}

// A cell's position plus the left result is its flag index, and hidden cells still count. With b
// and d set, filter 2 keeps cells 1 and 3, whose right results are 20 + 1 and 20 + 3. A page other
// than 0 is needed, or nothing would show.
TEST_F(TitleItems, FlagFiltersKeepOpenOrLockedCellsAndUseUpTheirResults) {
  TitleFlagNames = {"a", "b", "c", "d", "*e"};
  TitleFlagBytes = {0, 1, 0, 1, 1};
  OnPage(1);
  ItemRecord open = Grid(4, 1, 4, 1);
  open.left_result = 0;  // flag indices count from the left result
  open.right_result = 20;
  open.flag_filter = 2;
  WriteItems("open", {open});
  ASSERT_TRUE(AddTitleItems("open", ""));
  EXPECT_EQ(LeftResults(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(FlagIndices(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(TitleItemsState->items[1]->right_result, 23);

  TitleItemsState = std::make_unique<CTitleItems>();
  ItemRecord locked = open;
  locked.flag_filter = 1;
  locked.columns = 5;
  locked.cell_limit = 5;  // the placeholder item is neither open nor locked
  WriteItems("locked", {locked});
  ASSERT_TRUE(AddTitleItems("locked", ""));
  // A locked cell has its left result replaced by -1, which makes it unclickable, while the flag
  // index still names the entry.
  EXPECT_EQ(LeftResults(), (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(FlagIndices(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(TitleItemsState->items[1]->right_result, 22) << "locked cells keep their right result";

  // Only the low byte of the filter counts; a byte that is neither 1 nor 2 shows nothing.
  TitleItemsState = std::make_unique<CTitleItems>();
  open.flag_filter = 0x102;
  ItemRecord odd = open;
  odd.flag_filter = 3;
  WriteItems("low", {open, odd});
  ASSERT_TRUE(AddTitleItems("low", ""));
  EXPECT_EQ(LeftResults(), (std::vector<int32_t>{1, 3}));
}

// All three flags are set, so the empty list can come only from page 0.
TEST_F(TitleItems, OnPageZeroAFlagFilteredRecordShowsNothing) {
  TitleFlagNames = {"a", "b", "c"};
  TitleFlagBytes = {1, 1, 1};
  OnPage(0);
  ItemRecord open = Grid(3, 1, 3, 1);
  open.left_result = 0;
  open.flag_filter = 2;
  WriteItems("open", {open});
  ASSERT_TRUE(AddTitleItems("open", ""));
  EXPECT_TRUE(TitleItemsState->items.empty());
}

// Filter 0 passes on each page tried, 2 passes on page 2 alone, and -2 passes everywhere except
// page 2.
TEST_F(TitleItems, PageFiltersChooseTheRecords) {
  ItemRecord every = Grid(1, 1, 1, 1), second = every, not_second = every;
  every.id = 1;
  second.id = 2;
  second.page_filter = 2;
  not_second.id = 3;
  not_second.page_filter = -2;
  WriteItems("pages", {every, second, not_second});
  const std::pair<int32_t, std::vector<int32_t>> rows[] = {{1, {1, 3}}, {2, {1, 2}}, {3, {1, 3}}};
  for (const auto& [page, ids] : rows) {
    TitleItemsState = std::make_unique<CTitleItems>();
    OnPage(page);
    ASSERT_TRUE(AddTitleItems("pages", ""));
    std::vector<int32_t> got;
    for (const auto& item : TitleItemsState->items) got.push_back(item->id);
    EXPECT_EQ(got, ids) << "page " << page;
  }
}

TEST_F(TitleItems, CellsBecomeClientPixelsAndSourcesWrapInTheImage) {
  g_SceneScreenScale = 1.5f;
  g_SceneGameArea = {40, 20, 1960, 1100};
  ItemRecord r = Grid(2, 1, 2, 1);
  r.x = 11;
  r.y = 5;
  r.width = 33;
  r.height = 21;
  r.source[1][0] = 300;
  r.source[1][1] = 130;
  r.images[0] = "*";
  r.images[1] = "hover";
  WriteItems("scaled", {r});
  ASSERT_TRUE(AddTitleItems("scaled", ""));
  // Position and size are cut to whole pixels separately. The right edge is 206 + 49 = 255,
  // whereas scaling the base edge 144 directly would give 216 + 40 = 256.
  const CTitleItem& second = *TitleItemsState->items[1];
  // Base (111, 5)-(144, 26): w' = trunc(49.5), left' = trunc(166.5) + 40.
  EXPECT_EQ(second.rect.left, 166 + 40);
  EXPECT_EQ(second.rect.top, 7 + 20);
  EXPECT_EQ(second.rect.right, 206 + 49);
  EXPECT_EQ(second.rect.bottom, 27 + 31);
  // Source x = column 1 x 33 + 300 = 333 -> 77 in a 256-wide image; y 130 -> 2 of 128.
  EXPECT_EQ(second.source[1].left, 77);
  EXPECT_EQ(second.source[1].right, 77 + 33);
  EXPECT_EQ(second.source[1].top, 2);
  // Without a texture there is no width to wrap by, so the source is simply column 1 x 33.
  EXPECT_EQ(second.source[0].left, 33) << "a state without an image keeps its source";
  EXPECT_NE(second.textures[1], nullptr);
  EXPECT_EQ(second.textures[0], nullptr);
}

TEST_F(TitleItems, TracksAttachByIdAndBadFilesAddNothing) {
  ItemRecord a = Grid(2, 1, 2, 1), b = Grid(1, 1, 1, 1);
  a.id = 5;
  b.id = 6;
  WriteItems("items", {a, b});
  title_test::Track move;
  move.id = 5;
  move.kind = 1;
  move.duration = 1.0f;
  title_test::Track other = move;
  other.id = 9;
  // The three extra bytes do not make a whole 48-byte record and are ignored. Both tracks with id
  // 5 go to both cells of item 5, and id 9 matches nothing.
  program_.write("data/anim.dat", title_test::AnimFile({move, other, move}) + "xyz");
  ASSERT_TRUE(AddTitleItems("items", "anim"));
  ASSERT_EQ(TitleItemsState->items.size(), 3u);
  EXPECT_EQ(TitleItemsState->items[0]->tracks.size(), 2u);
  EXPECT_EQ(TitleItemsState->items[1]->tracks.size(), 2u);
  EXPECT_EQ(TitleItemsState->items[2]->tracks.size(), 0u);

  TitleItemsState = std::make_unique<CTitleItems>();
  // One byte short of a record is accepted as no items, but an empty file counts as a failed read.
  program_.write("data/short.dat", std::string(251, '\0'));
  program_.write("data/empty.dat", "");
  EXPECT_TRUE(AddTitleItems("short", "")) << "shorter than a record: nothing, and no error";
  EXPECT_FALSE(AddTitleItems("empty", ""));
  EXPECT_FALSE(AddTitleItems("absent", ""));
  EXPECT_FALSE(AddTitleItems("items", "empty"));
  EXPECT_TRUE(AddTitleItems("items", "absent")) << "a missing track file is ignored";
  // Three items, not six: the load with the empty track file failed before adding any.
  EXPECT_EQ(TitleItemsState->items.size(), 3u);

  // A missing image ends the load; what was added before stays.
  TitleItemsState = std::make_unique<CTitleItems>();
  ItemRecord broken = b;
  broken.images[2] = "missing";
  // The first record is kept, the second fails on its image, and the third is never reached.
  WriteItems("broken", {b, broken, b});
  EXPECT_FALSE(AddTitleItems("broken", ""));
  EXPECT_EQ(TitleItemsState->items.size(), 1u);
}

TEST_F(TitleItems, TextFieldsStopAtTheirEndAndStarMeansNone) {
  ItemRecord r = Grid(1, 1, 1, 1);
  r.script = std::string(32, 'S');  // unterminated: must not run into the label
  r.label = "*";
  WriteItems("texts", {r});
  ASSERT_TRUE(AddTitleItems("texts", ""));
  EXPECT_EQ(TitleItemsState->items[0]->script, std::string(32, 'S'));
  EXPECT_EQ(TitleItemsState->items[0]->label, "");
  // The star means different things per field: an empty label, but the script name "title".
  r.script = "*";
  WriteItems("texts", {r});
  TitleItemsState = std::make_unique<CTitleItems>();
  ASSERT_TRUE(AddTitleItems("texts", ""));
  EXPECT_EQ(TitleItemsState->items[0]->script, "title");
}

TEST_F(TitleItems, EndAddReplacesTheKeptItemsAndFormatsNames) {
  WriteItems("ten", {Grid(10, 1, 10, 1)});
  WriteItems("six03", {Grid(6, 1, 6, 1)});
  ASSERT_TRUE(AddTitleItems("ten", ""));
  TitleItemsState->hover = 3;
  // Begin marks the ten present items as the ones to replace, and End removes them once the new
  // ones are in, so the list is not empty in between.
  BeginAddTitleItem();
  ASSERT_TRUE(AddTitleItemFiles("six%02d", 3, ""));
  EndAddTitleItem();
  EXPECT_EQ(TitleItemsState->items.size(), 6u);
  // Index 3 belonged to the old list, so the hover is cleared, and the cursor cells are rebuilt
  // from the six new clickable items.
  EXPECT_EQ(TitleItemsState->hover, -1);
  EXPECT_EQ(TitleItemsState->cursor.cells.size(), 6u);
  ClearLog();
  EXPECT_FALSE(AddTitleItemFiles("six%02d", -1, ""));
  EXPECT_NE(LogText().find("Title: AddItem error."), std::string::npos);
}

// Each file has a different number of cells, so the count shows which name was opened. Only
// "items%02d" is formatted; a %s or a second conversion would read arguments that were never
// passed, so such names are taken literally.
TEST_F(TitleItems, NamesTakeOneIntegerConversionAndAreOtherwiseUsedUnchanged) {
  WriteItems("items07", {Grid(1, 1, 1, 1)});
  WriteItems("odd%s", {Grid(2, 1, 2, 1)});
  WriteItems("two%d%d", {Grid(3, 1, 3, 1)});
  const std::pair<const char*, size_t> rows[] = {{"items%02d", 1}, {"odd%s", 2}, {"two%d%d", 3}};
  for (const auto& [format, cells] : rows) {
    TitleItemsState = std::make_unique<CTitleItems>();
    EXPECT_TRUE(AddTitleItemFiles(format, 7, "")) << format;
    EXPECT_EQ(TitleItemsState->items.size(), cells) << format;
  }
}

// The product of the two sides does not fit in 32 bits, so the walk has to end by counting cells,
// not by a computed total. A limit of 3 ends it early, and a huge limit is lowered to 4096.
TEST_F(TitleItems, AHugeGridIsBoundedAndEndsAtItsLimit) {
  ItemRecord huge = Grid(0x7FFFFFFF, 0x7FFFFFFF, 3, 1);
  WriteItems("huge", {huge});
  ASSERT_TRUE(AddTitleItems("huge", ""));
  EXPECT_EQ(TitleItemsState->items.size(), 3u);
  TitleItemsState = std::make_unique<CTitleItems>();
  huge.cell_limit = 0x7FFFFFFF;
  huge.order = 9;  // every cell at the origin
  WriteItems("huge", {huge});
  ClearLog();
  ASSERT_TRUE(AddTitleItems("huge", ""));
  EXPECT_EQ(TitleItemsState->items.size(), 4096u);
  EXPECT_NE(LogText().find("cell limit 2147483647 lowered to 4096"), std::string::npos);
}

// With no columns a row yields no cell, so counting cells alone would walk two billion rows. The
// rows count towards the limit too, and the third record still gets its one item.
TEST_F(TitleItems, RowsWithoutCellsStopAtTheCellLimit) {
  WriteItems("empty_rows", {Grid(0, 0x7FFFFFFF, 3, 1), Grid(0, 0x7FFFFFFF, 0x7FFFFFFF, 1), Grid(1, 1, 1, 1)});
  timespec started{}, ended{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  ASSERT_TRUE(AddTitleItems("empty_rows", ""));
  clock_gettime(CLOCK_MONOTONIC, &ended);
  // A monotonic clock is used so that a change of the system time cannot disturb the limit, and
  // two seconds leave room for a slow machine.
  EXPECT_LT((ended.tv_sec - started.tv_sec) + (ended.tv_nsec - started.tv_nsec) * 1e-9, 2.0)
      << "an empty row is still a row";
  EXPECT_EQ(TitleItemsState->items.size(), 1u);
}

TEST_F(TitleItems, AModePastTheTitleTablesIsRefused) {
  // The page table grows to the mode plus one, which is why an unchecked huge mode would ask for a
  // huge table. Refused modes leave mode 2 in force, so the maximum of 7 replaces the 5 in slot 2
  // and the size stays 3.
  SetTitleMode(2);
  SetTitleMode(2'000'000'000);
  EXPECT_EQ(TitleMode, 2);
  EXPECT_NE(LogText().find("Title: SetTitleMode error: mode 2000000000 is not below 4096.\r\n"), std::string::npos);
  SetTitlePageMax(5);
  SetTitleMode(kMaxTitleModes);
  SetTitlePageMax(7);
  EXPECT_EQ(TitlePageMax.size(), 3u);
  SetTitleMode(-5);
  EXPECT_EQ(TitleMode, -5) << "a negative mode turns paging off";
  SetTitleMode(kMaxTitleModes - 1);
  EXPECT_EQ(TitleMode, kMaxTitleModes - 1);
}

// Later items lie on top, so (5, 5) hits item 2 and not item 0 beneath it. A left result of -1 is
// not counted up per cell, and item 1 therefore stays unclickable.
TEST_F(TitleItems, HitTestAndHoverFollowThePress) {
  ItemRecord r = Grid(2, 1, 2, 1);
  r.left_result = -1;
  ItemRecord top = Grid(1, 1, 1, 1);  // over the first cell, later in the list
  WriteItems("hits", {r, top});
  ASSERT_TRUE(AddTitleItems("hits", ""));
  EXPECT_EQ(HitTestTitleItems({5, 5}), 2);
  EXPECT_EQ(HitTestTitleItems({105, 9}), 1);
  EXPECT_EQ(HitTestTitleItems({110, 5}), -1) << "right edge exclusive";
  UpdateTitleHover({105, 5});
  EXPECT_EQ(TitleItemsState->hover, 1);
  EXPECT_FALSE(IsHoverClickable());
  // While item 2 is pressed, only item 2 can be hovered: the pointer over item 1 gives -1, and
  // moving back gives 2.
  TitleItemsState->press = 2;
  UpdateTitleHover({105, 5});
  EXPECT_EQ(TitleItemsState->hover, -1);
  UpdateTitleHover({1, 1});
  EXPECT_EQ(TitleItemsState->hover, 2);
  EXPECT_TRUE(IsHoverClickable());
}

// Pages run from 1 to the maximum, so 3 steps on to 1 and 1 steps back to 3. The maximum belongs
// to the current mode: mode 1 starts with none and does not move, a maximum of -1 acts the same,
// and 4 gives it a page to go to.
TEST_F(TitleItems, PagesStepAndWrap) {
  TitleMode = 0;
  SetTitlePageMax(3);
  StoreTitlePage(3);
  StepTitlePage(1);
  EXPECT_EQ(CurrentTitlePage(), 1);
  StepTitlePage(-1);
  EXPECT_EQ(CurrentTitlePage(), 3);
  TitleMode = 1;
  StepTitlePage(1);
  EXPECT_EQ(CurrentTitlePage(), -1) << "no maximum for mode 1";
  SetTitlePageMax(-1);
  StepTitlePage(1);
  EXPECT_EQ(CurrentTitlePage(), -1);
  SetTitlePageMax(4);
  StepTitlePage(1);
  EXPECT_EQ(CurrentTitlePage(), 4) << "without a current page both directions go to the last";

  // The file is a plain row of 32-bit maxima, one per mode: 3, then -1 for none. Loading it also
  // sets the mode to -1, so a mode has to be chosen again before paging works.
  program_.write("data/pages.dat", std::string("\3\0\0\0\xff\xff\xff\xff", 8));
  ASSERT_TRUE(LoadTitlePageData("pages"));
  EXPECT_EQ(TitleMode, -1);
  EXPECT_EQ(TitlePageMax, (std::vector<int32_t>{3, -1}));
  EXPECT_FALSE(LoadTitlePageData("absent"));
}

}  // namespace
