// The stage layout: the part each cell takes, its variant letter from a copy of the random
// state, its placement, the outer band and the water sheet.
#include "model/stage/stage_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/stage/stage_grid_fixture.h"

namespace stage_layout_test {

using stage_test::GridOf;
using stage_test::TwoRoomsGrid;

constexpr velkor::Xorshift::xorshift128_t kSeed{123456789u, 362436069u, 521288629u, 88675123u};

SStageFiles OneOfEach() {
  SStageFiles files;
  for (int32_t& count : files.variants) count = 1;
  files.bg05a = files.bg01a = true;
  return files;
}

// "G05a", "P01b", "W01a" per part.
std::string Name(const SStagePart& part) {
  const char piece = part.piece == EStagePiece::Grid ? 'G' : part.piece == EStagePiece::Passage ? 'P' : 'W';
  std::string text(1, piece);
  text += static_cast<char>('0' + part.number / 10);
  text += static_cast<char>('0' + part.number % 10);
  text += part.letter;
  return text;
}

std::vector<std::string> Names(const SStageLayout& layout, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count && i < layout.parts.size(); ++i) names.push_back(Name(layout.parts[i]));
  return names;
}

std::vector<std::string> CellNames(const SStageGrid& grid, const SStageFiles& files) {
  const SStageLayout layout = LayOutStage(grid, files, kSeed, 0, 0);
  return Names(layout, static_cast<size_t>((grid.width - 2) * (grid.height - 2)));
}

TEST(StageLayoutTest, CellsTakeThePieceOfTheFloorAroundThem) {
  SStageFiles without_passages = OneOfEach();
  without_passages.bg05a = false;
  SStageFiles without_corridors = OneOfEach();
  without_corridors.bg01a = false;
  struct Case {
    const char* name;
    SStageFiles files;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // (4,3) would be an edge facing north, but a passage is near: no mouth faces it, so filler.
      {"passage pieces",
       OneOfEach(),
       {"G05a", "P01b", "P04c", "G05a", "G05a", "G06a", "P03c", "G05a", "G08a", "G14a", "G14a", "G14a"}},
      {"without bg05a floor is floor and edges follow the sides",
       without_passages,
       {"G05a", "G05a", "G05a", "G05a", "G05a", "G14a", "G05a", "G05a", "G08a", "G07a", "G08a", "G08a"}},
      {"without bg01a every passage is piece 05",
       without_corridors,
       {"G05a", "P05a", "P05a", "G05a", "G05a", "G06a", "P05a", "G05a", "G08a", "G14a", "G14a", "G14a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CellNames(TwoRoomsGrid(), c.files), c.expected) << c.name;
}

TEST(StageLayoutTest, EdgeAndCornerPiecesFollowTheKeypadMirrored) {
  // The middle cell of each 3 x 3 grid (wrapped in a wall rim) has no floor.
  struct Case {
    std::vector<std::string> rows;
    const char* expected;
  };
  const Case cases[] = {
      {{"#####", "#111#", "##o##", "#####", "#####"}, "G08a"},  // floor to the north
      {{"#####", "#####", "##o##", "#111#", "#####"}, "G02a"},
      {{"#####", "#####", "##o1#", "#####", "#####"}, "G04a"},  // east
      {{"#####", "#####", "#1o##", "#####", "#####"}, "G06a"},  // west
      {{"#####", "#####", "##o##", "###1#", "#####"}, "G01a"},  // only the south-east corner
      {{"#####", "#####", "##o##", "#1###", "#####"}, "G03a"},
      {{"#####", "###1#", "##o##", "#####", "#####"}, "G07a"},
      {{"#####", "#1###", "##o##", "#####", "#####"}, "G09a"},
      {{"#####", "#####", "##o1#", "##1##", "#####"}, "G10a"},  // east and south
      {{"#####", "#####", "#1o##", "##1##", "#####"}, "G11a"},
      {{"#####", "##1##", "##o1#", "#####", "#####"}, "G12a"},
      {{"#####", "##1##", "#1o##", "#####", "#####"}, "G13a"},
      {{"#####", "##1##", "##o##", "##1##", "#####"}, "G14a"},  // north and south
      {{"#####", "#####", "##o##", "#####", "#####"}, "G14a"},  // nothing around
  };
  SStageFiles files = OneOfEach();
  files.bg05a = false;
  for (const Case& c : cases) {
    const SStageGrid grid = GridOf(c.rows);
    const std::vector<std::string> names = CellNames(grid, files);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[4], c.expected) << c.rows[1] << "/" << c.rows[2] << "/" << c.rows[3];
  }
}

TEST(StageLayoutTest, CorridorLetterTellsWhichEndIsAPassage) {
  struct Case {
    const char* row;
    const char* expected;
  };
  const Case cases[] = {
      {"#===#", "P01a"},  // both ends passages
      {"#==1#", "P01c"},  // only the west one
      {"#1==#", "P01b"},  // only the east one
      {"#1=1#", "P01a"},  // neither
  };
  for (const Case& c : cases) {
    const SStageGrid grid = GridOf({"#####", c.row, "#####"});
    EXPECT_EQ(CellNames(grid, OneOfEach())[1], c.expected) << c.row;
  }
  const SStageGrid upright = GridOf({"#####", "##1##", "##=##", "##=##", "#####"});
  EXPECT_EQ(CellNames(upright, OneOfEach())[4], "P02b");
}

// Kind 5 has three variants, kind 8 and the filler two, kind 6 none (its cell takes the filler);
// the letters were worked out from Marsaglia's seed with the rejection draw below n and
// u = (o1 + o2 * 2^32) / 2^64.
TEST(StageLayoutTest, VariantLettersComeFromTheCopiedStateByMode) {
  SStageFiles files = OneOfEach();
  files.variants[5] = 3;
  files.variants[6] = 0;
  files.variants[8] = 2;
  files.variants[kStageFillerKind] = 2;
  struct Case {
    int32_t mode;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, {"G05c", "P01b", "P04c", "G05a", "G05a", "G14a", "P03c", "G05a", "G08a", "G14b", "G14a", "G14a"}},
      // The third floor tile repeats the second's 'a' and is drawn again.
      {1, {"G05c", "P01b", "P04c", "G05a", "G05c", "G14b", "P03c", "G05a", "G08b", "G14a", "G14b", "G14a"}},
      {2, {"G05a", "P01b", "P04c", "G05b", "G05b", "G14a", "P03c", "G05a", "G08a", "G14b", "G14a", "G14a"}},
  };
  for (const Case& c : cases) {
    const SStageLayout layout = LayOutStage(TwoRoomsGrid(), files, kSeed, c.mode, 0);
    EXPECT_EQ(Names(layout, c.expected.size()), c.expected) << "mode " << c.mode;
    EXPECT_TRUE(layout.complete);
  }
}

TEST(StageLayoutTest, SameStateGivesTheSameStageAndLeavesTheCallersStateAlone) {
  SStageFiles files = OneOfEach();
  files.variants[5] = 4;
  files.variants[kStageFillerKind] = 3;
  files.water01a = true;
  velkor::Xorshift::xorshift128_t state = kSeed;
  const SStageLayout first = LayOutStage(TwoRoomsGrid(), files, state, 1, 0);
  const SStageLayout second = LayOutStage(TwoRoomsGrid(), files, state, 1, 0);
  EXPECT_EQ(Names(first, first.parts.size()), Names(second, second.parts.size()));
  EXPECT_EQ(state.x, kSeed.x);
  EXPECT_EQ(state.w, kSeed.w);
  velkor::Xorshift::xorshift128_t other = kSeed;
  other.w ^= 0x80000000u;
  EXPECT_NE(Names(LayOutStage(TwoRoomsGrid(), files, other, 1, 0), first.parts.size()),
            Names(first, first.parts.size()));
}

TEST(StageLayoutTest, PartsStandOnTheirCellsAndRowsRunTowardNegativeZ) {
  const SStageLayout layout = LayOutStage(TwoRoomsGrid(), OneOfEach(), kSeed, 0, 0);
  ASSERT_GE(layout.parts.size(), 12u);
  const SStagePart& first = layout.parts[0];  // (1, 1)
  EXPECT_EQ(first.x, -10.0f);
  EXPECT_EQ(first.y, -0.05f);
  EXPECT_EQ(first.z, 2.5f);
  const SStagePart& last = layout.parts[11];  // (4, 3)
  EXPECT_EQ(last.x, 5.0f);
  EXPECT_EQ(last.z, -7.5f);
}

// Margins (6, 5, 6, 2) on 6 x 5: the top strip is 16 x 5, the bottom 16 x 2, each side 6 x 8;
// the sides overlap the top in four rows and the bottom in one.
TEST(StageLayoutTest, OuterBandWalksFourStripsWhoseCornersOverlap) {
  const SStageLayout layout = LayOutStage(TwoRoomsGrid(), OneOfEach(), kSeed, 0, 0);
  ASSERT_EQ(layout.parts.size(), 12u + 80u + 32u + 48u + 48u);
  const SStagePart& top_first = layout.parts[12];
  EXPECT_EQ(Name(top_first), "G14a");
  EXPECT_EQ(top_first.x, (-5.0f - 3.0f) * 5.0f);
  EXPECT_EQ(top_first.z, (-4.0f - 1.5f) * -5.0f);
  const SStagePart& bottom_first = layout.parts[12 + 80];
  EXPECT_EQ(bottom_first.z, (4.0f - 1.5f) * -5.0f);
  const SStagePart& left_first = layout.parts[12 + 80 + 32];
  EXPECT_EQ(left_first.x, (-5.0f - 3.0f) * 5.0f);
  EXPECT_EQ(left_first.z, (-3.0f - 1.5f) * -5.0f);
  const SStagePart& right_last = layout.parts.back();
  EXPECT_EQ(right_last.x, (10.0f - 3.0f) * 5.0f);
  EXPECT_EQ(right_last.z, (4.0f - 1.5f) * -5.0f);
  int doubled = 0;
  for (size_t i = 12 + 80 + 32; i < layout.parts.size(); ++i)
    for (size_t j = 12; j < 12 + 80 + 32; ++j)
      if (layout.parts[i].x == layout.parts[j].x && layout.parts[i].z == layout.parts[j].z) ++doubled;
  EXPECT_EQ(doubled, 2 * 6 * (4 + 1));
}

TEST(StageLayoutTest, OptionBitsWidenTheBandAndTheWaterSheet) {
  SStageFiles files = OneOfEach();
  files.water01a = true;
  struct Case {
    uint32_t options;
    size_t band_parts;
    std::vector<std::pair<float, float>> water;  // x, z of each tile
  };
  const Case cases[] = {
      // 18 x 12 cells: 3 x 2 tiles.
      {0,
       80 + 32 + 48 + 48,
       {{-45.0f, 25.0f}, {-15.0f, 25.0f}, {15.0f, 25.0f}, {-45.0f, -5.0f}, {-15.0f, -5.0f}, {15.0f, -5.0f}}},
      // (7, 8, 7, 1): strips 18 x 8, 18 x 1, 7 x 10 twice; 20 x 14 cells, 4 x 3 tiles.
      {0x10 | 0x04, 18 * 8 + 18 * 1 + 7 * 10 * 2, {}},
      // (6, 7, 6, 1): strips 16 x 7, 16 x 1, 6 x 9 twice; 18 x 13 cells, 3 x 3 tiles.
      {0x04, 16 * 7 + 16 * 1 + 6 * 9 * 2, {}},
  };
  const size_t tiles[] = {6, 12, 9};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const SStageLayout layout = LayOutStage(TwoRoomsGrid(), files, kSeed, 0, c.options);
    ASSERT_EQ(layout.parts.size(), 12 + c.band_parts + tiles[i]) << c.options;
    for (size_t t = 0; t < c.water.size(); ++t) {
      const SStagePart& tile = layout.parts[12 + c.band_parts + t];
      EXPECT_EQ(Name(tile), "W01a");
      EXPECT_EQ(tile.x, c.water[t].first);
      EXPECT_EQ(tile.y, 0.0f);
      EXPECT_EQ(tile.z, c.water[t].second);
    }
  }
}

TEST(StageLayoutTest, MissingFillerAndMissingPartsLeaveGapsAndMarkTheStageIncomplete) {
  SStageFiles files = OneOfEach();
  files.water01a = true;
  files.variants[kStageFillerKind] = 0;
  files.variants[8] = 0;
  const SStageLayout layout = LayOutStage(TwoRoomsGrid(), files, kSeed, 0, 0);
  EXPECT_FALSE(layout.complete);
  // No filler: the filler cells and the band are empty, the water still lies under them.
  EXPECT_EQ(Names(layout, 9),
            (std::vector<std::string>{"G05a", "P01b", "P04c", "G05a", "G05a", "G06a", "P03c", "G05a", "W01a"}));
  EXPECT_EQ(layout.parts.size(), 8u + 6u);

  SStageFiles nothing;
  nothing.bg05a = nothing.bg01a = nothing.water01a = true;
  const SStageLayout empty = LayOutStage(TwoRoomsGrid(), nothing, kSeed, 0, 0);
  EXPECT_TRUE(empty.parts.empty());
  EXPECT_TRUE(empty.complete);
}

TEST(StageLayoutTest, NarrowGridWalksNoCellButKeepsBandAndWater) {
  SStageFiles files = OneOfEach();
  files.water01a = true;
  const SStageGrid grid = GridOf({"11", "11"});
  const SStageLayout layout = LayOutStage(grid, files, kSeed, 0, 0);
  // 2 x 2 with margins (6, 5, 6, 2): strips 12 x 5, 12 x 2 and two of 6 x 5; 14 x 9 cells of water.
  EXPECT_EQ(layout.parts.size(), 60u + 24u + 30u + 30u + 3u * 2u);
  EXPECT_EQ(Name(layout.parts.front()), "G14a");
  EXPECT_TRUE(layout.complete);
}

}  // namespace stage_layout_test
