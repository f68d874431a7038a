/*
 * Checks the global stack of processes, where constructing a CProcess pushes it, destroying it
 * takes that very object out, and the back of the sequence is the top. The tests build processes
 * as locals or unique_ptrs, then look them up by name, ask for the top or reorder them. Because
 * the stack is shared by the whole program, the fixture requires it to be empty before and after
 * each test.
 */
#include "scene/process/process_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/process/process.h"

namespace {

std::vector<std::string> StackNames() {
  std::vector<std::string> names;
  for (CProcess* p : ProcessStack()) names.push_back(p ? p->name : "(null)");
  return names;
}

class ProcessStackTest : public ::testing::Test {
 protected:
  // A process left over from elsewhere would shift the positions and the top that the tests
  // compare.
  void SetUp() override { ASSERT_TRUE(ProcessStack().empty()); }
  void TearDown() override { EXPECT_TRUE(ProcessStack().empty()); }
};

TEST_F(ProcessStackTest, ConstructionPushesOnTopAndDestructionRemovesThatObjectOnly) {
  auto script = std::make_unique<CProcess>("Script");
  auto menu = std::make_unique<CProcess>("SystemMenu");
  auto second_script = std::make_unique<CProcess>("Script");
  EXPECT_EQ(GetTopProcess(), second_script.get());
  EXPECT_EQ(script->refCount, 1);
  EXPECT_EQ(script->active, 1);
  EXPECT_EQ(script->visible, 1);

  // The lower of two same-named processes goes; the upper one stays where it was.
  script.reset();
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"SystemMenu", "Script"}));
  EXPECT_EQ(ProcessStack().back(), second_script.get());
}

// The result is one past the match, which leaves begin() free to mean that nothing was found. With
// Script, Camp, Script on the stack, "Script" gives begin() + 3 and "Camp" gives begin() + 2, so
// found - 1 is the process itself.
TEST_F(ProcessStackTest, FindProcessReturnsThePositionAboveTheUpperMatch) {
  EXPECT_EQ(FindProcess("Script"), ProcessStack().begin());  // empty stack

  CProcess bottom("Script");
  CProcess middle("Camp");
  CProcess top("Script");
  auto& stack = ProcessStack();

  auto found = FindProcess("Script");
  ASSERT_NE(found, stack.begin());
  EXPECT_EQ(*(found - 1), &top);

  found = FindProcess("Camp");
  EXPECT_EQ(*(found - 1), &middle);

  EXPECT_EQ(FindProcess("Battle"), stack.begin());
  EXPECT_EQ(FindProcess("script"), stack.begin());  // byte for byte, no case folding
  EXPECT_EQ(FindProcessByName("Battle"), nullptr);
}

// A match at index 0 comes back as begin() + 1, so it still differs from the begin() of a failed
// search.
TEST_F(ProcessStackTest, MatchAtTheBottomIsNotMistakenForNoMatch) {
  CProcess bottom("Title");
  CProcess top("Script");
  auto found = FindProcess("Title");
  EXPECT_NE(found, ProcessStack().begin());
  EXPECT_EQ(*(found - 1), &bottom);
  EXPECT_EQ(FindProcessByName("Title"), &bottom);
}

TEST_F(ProcessStackTest, TopQueries) {
  EXPECT_EQ(GetTopProcess(), nullptr);
  EXPECT_FALSE(IsTopProcess("Script"));
  CProcess script("Script");
  EXPECT_TRUE(IsTopProcess("Script"));
  // The whole name has to match; a prefix is not enough.
  EXPECT_FALSE(IsTopProcess("Scrip"));
  EXPECT_TRUE(script.is_named("Script"));
  EXPECT_FALSE(script.is_named("ScriptX"));
  EXPECT_FALSE(script.is_named(nullptr));
}

TEST_F(ProcessStackTest, BringProcessToTopRotatesKeepingTheOthersOrder) {
  CProcess a("A");
  CProcess b("B");
  CProcess c("C");
  CProcess d("D");
  // B leaves index 1, C and D each move down one place, and B goes to the end.
  EXPECT_EQ(BringProcessToTop(&b), &b);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"A", "C", "D", "B"}));

  // The top stays where it is.
  EXPECT_EQ(BringProcessToTop(&b), &b);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"A", "C", "D", "B"}));

  EXPECT_EQ(BringProcessToTop(nullptr), nullptr);
  CProcess outsider("F");
  // The constructor has already pushed the outsider, so it is popped by hand. The object lives on
  // without an entry, and its destructor later runs in that state too.
  ProcessStack().pop_back();  // a process that is not on the stack
  EXPECT_EQ(BringProcessToTop(&outsider), nullptr);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"A", "C", "D", "B"}));
}

}  // namespace
