// Script variables: the three views of a cell, the "SCR " reader on good and damaged chunks,
// and the memory-variable names.
#include "lua/script_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds "SCR " chunks in memory and feeds them to the variable reader, and also checks the shared
// cells and the list of names. A chunk is the four magic bytes, a version, a total that includes
// these 12 header bytes, and then the entries. total_adjust makes the stated total disagree with
// the real size, which the damage tests rely on. The variables live in one global table, so the
// fixture empties it around each test.
std::string Chunk(const std::string& entries, int32_t total_adjust = 0) {
  std::string chunk = "SCR ";
  const uint32_t version = 1;
  const uint32_t total = static_cast<uint32_t>(12 + entries.size() + total_adjust);
  chunk.append(reinterpret_cast<const char*>(&version), 4);
  chunk.append(reinterpret_cast<const char*>(&total), 4);
  return chunk + entries;
}

// The name ends with a zero byte and two 4-byte halves follow, so Entry("A", 1, 0) takes 1 + 1 + 8
// = 10 bytes.
std::string Entry(const std::string& name, int32_t low, int32_t high) {
  std::string entry = name + std::string(1, '\0');
  entry.append(reinterpret_cast<const char*>(&low), 4);
  entry.append(reinterpret_cast<const char*>(&high), 4);
  return entry;
}

class ScriptVariables : public ::testing::Test {
 protected:
  void SetUp() override { ClearScriptVars(); }
  void TearDown() override { ClearScriptVars(); }
};

TEST_F(ScriptVariables, ViewsShareTheBytesWithoutConverting) {
  SetScriptVar("n", -1);
  EXPECT_EQ(GetScriptVar("n"), -1);
  EXPECT_EQ(GetScriptVarPair("n"), std::make_pair(-1, 0));
  // Storing -1 fills the low half with ones and clears the high half. Read as a double, these bits
  // are a tiny positive number, not -1.
  const uint64_t bits = 0xFFFFFFFFull;
  double tiny;
  std::memcpy(&tiny, &bits, 8);
  EXPECT_EQ(GetScriptVarF("n"), tiny);
  EXPECT_GT(GetScriptVarF("n"), 0.0);

  SetScriptVarF("f", 0.5);
  EXPECT_EQ(GetScriptVar("f"), 0);
  // 0.5 has the bits 0x3FE0000000000000: the low half is 0 and the high half 0x3FE00000 is
  // 1071644672.
  EXPECT_EQ(GetScriptVarPair("f").second, 1071644672);

  EXPECT_EQ(GetScriptVar("never"), 0);
  // Reading an unknown name gives 0 without creating it.
  EXPECT_FALSE(HasScriptVar("never"));
}

TEST_F(ScriptVariables, ChunkReplacesTheTableAndKeepsTheFirstOfTwins) {
  SetScriptVar("old", 1);
  const std::string chunk = Chunk(Entry("MazeID", 7, 0) + Entry("BtlParam", 1, 2) + Entry("MazeID", 9, 9) + Entry("", 3, 0));
  EXPECT_TRUE(LoadScriptVars(chunk.data(), chunk.size()));
  EXPECT_FALSE(HasScriptVar("old"));
  EXPECT_EQ(GetScriptVar("MazeID"), 7);
  EXPECT_EQ(GetScriptVarPair("BtlParam"), std::make_pair(1, 2));
  EXPECT_EQ(GetScriptVar(""), 3);
  // Four entries make three cells: the second MazeID is dropped, and the empty name is a valid
  // key.
  EXPECT_EQ(ScriptVars().size(), 3u);
}

TEST_F(ScriptVariables, DamagedChunksStopTheReaderCleanly) {
  const std::string good = Entry("A", 1, 0);
  // In the last row the total matches the shortened bytes, 12 + 9 = 21, so the reader can notice
  // the fault only at the cell itself.
  struct Row {
    const char* what;
    std::string chunk;
    bool result;
  } rows[] = {
      {"header only", Chunk(""), true},
      {"wrong magic", "SRC " + Chunk(good).substr(4), false},
      {"shorter than its header", std::string("SCR \x01\x00\x00", 7), false},
      {"total below 12", Chunk("", -1), false},
      {"total past the bytes", Chunk(good, 1), false},
      {"name without its zero", Chunk("ABC"), false},
      {"cell past the end", Chunk(good.substr(0, good.size() - 1)), false},
  };
  for (const Row& row : rows) {
    SetScriptVar("stale", 1);
    EXPECT_EQ(LoadScriptVars(row.chunk.data(), row.chunk.size()), row.result) << row.what;
    // The old table is emptied even when the chunk is refused.
    EXPECT_FALSE(HasScriptVar("stale")) << row.what;
  }
  // A total smaller than the bytes present reads only up to the total.
  const std::string two = Chunk(Entry("A", 1, 0) + Entry("B", 2, 0), -static_cast<int32_t>(Entry("B", 2, 0).size()));
  // The total is 12 + 20 - 10 = 22, exactly the end of the first entry.
  EXPECT_TRUE(LoadScriptVars(two.data(), two.size()));
  EXPECT_TRUE(HasScriptVar("A"));
  EXPECT_FALSE(HasScriptVar("B"));
}

TEST(MemoryVariableNames, DefaultsComeFirstAndNamesRepeatOnce) {
  RegisterDefaultGlobalVarNames();
  // Already among the defaults, so it adds nothing; the lower-case spelling counts as a different
  // name.
  AddGlobalVarName("MazeID");
  AddGlobalVarName("mazeid");
  AddGlobalVarName("mazeid");
  const std::vector<std::string> expected{"SystemFlag", "CompleteFlag", "MazeClear", "MazeID", "mazeid"};
  EXPECT_EQ(GlobalVarNames(), expected);
}

}  // namespace
