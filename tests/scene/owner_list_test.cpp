// Owner lists and self-removing nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/node/suicider.h"

namespace {

using velkor::suicider::owner_list_t;

// Both messages go to a log outside the node, so the record outlives it. The order of "left" or
// "cleared" and "destroyed" then shows that the node was told while it still existed.
struct Node : velkor::suicider::node_t, velkor::suicider::has_on_suicide {
  Node(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  ~Node() override { log->push_back(name + " destroyed"); }
  void on_suicide(bool by_owner) override {
    log->push_back(name + (by_owner ? " cleared" : " left"));
    // The callback runs after the log line, so whatever a node attaches from here logs behind the
    // node's own removal.
    if (on_removal) on_removal();
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> on_removal;
};

std::vector<std::string> Names(const owner_list_t& list) {
  std::vector<std::string> names;
  // The cast holds because these tests attach nothing but Node objects.
  for (const auto& node : list.nodes) names.push_back(static_cast<Node*>(node.get())->name);
  return names;
}

TEST(OwnerList, SuicideTellsTheNodeWhileHeldThenDestroysItKeepingTheOthersOrder) {
  std::vector<std::string> log;
  owner_list_t list;
  for (const char* name : {"a", "b", "c"}) list.attach(std::make_shared<Node>(name, &log));
  Node* middle = static_cast<Node*>(list.nodes[1].get());
  // The list holds the one reference to the node, so middle dangles once this call returns and
  // must not be used again.
  EXPECT_TRUE(middle->suicide());
  EXPECT_EQ(log, (std::vector<std::string>{"b left", "b destroyed"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
}

TEST(OwnerList, SecondSuicideReturnsFalseAndCallsNothing) {
  std::vector<std::string> log;
  owner_list_t list;
  // This second reference keeps the node alive after it leaves the list, which makes the repeated
  // call legal and keeps "a destroyed" out of the log.
  auto node = std::make_shared<Node>("a", &log);
  list.attach(node);
  EXPECT_TRUE(node->suicide());
  EXPECT_FALSE(node->suicide());
  EXPECT_EQ(log, (std::vector<std::string>{"a left"}));
  EXPECT_EQ(node->owner, nullptr);
}

TEST(OwnerList, AttachTwiceChangesNothingAndAttachingElsewhereMoves) {
  std::vector<std::string> log;
  owner_list_t first, second;
  auto node = std::make_shared<Node>("a", &log);
  first.attach(node);
  first.attach(node);
  EXPECT_EQ(first.size(), 1u);
  second.attach(node);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(node->owner, &second);
  first.attach(std::shared_ptr<Node>());
  EXPECT_TRUE(first.empty());
}

TEST(OwnerList, ClearTellsEveryNodeFromTheBackAndClearsNodesAttachedMeanwhile) {
  std::vector<std::string> log;
  owner_list_t list;
  list.attach(std::make_shared<Node>("a", &log));
  auto b = std::make_shared<Node>("b", &log);
  b->on_removal = [&] { list.attach(std::make_shared<Node>("late", &log)); };
  list.attach(b);
  // With the local reference gone the list is the sole owner, so b is destroyed during clear() and
  // not at the end of the test.
  b.reset();
  list.clear();
  // b goes first as the last entry. Its callback attaches "late" behind a, so late is the new back
  // and is cleared before a.
  EXPECT_EQ(log, (std::vector<std::string>{"b cleared", "b destroyed", "late cleared", "late destroyed",
                                           "a cleared", "a destroyed"}));
  EXPECT_TRUE(list.empty());
}

}  // namespace
