// The view state: its queues and its place at the end of the core's frame, its lookups of units
// without actors, and its life.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interface/command/callback.h"
#include "tests/interface/view/view_fixture.h"

namespace {

using velkor::Interface::callback_t;
using view_test::ViewFixture;

// Records its name in every advance.
class NamedAdvancer : public velkor::advancer::node_t {
 public:
  // The inherited priority cannot go in the initialiser list, so the body sets it. The log is a
  // raw pointer and must outlive the node.
  NamedAdvancer(std::vector<std::string>* log, std::string name, std::int32_t key) : log_(log), name_(std::move(name)) {
    priority = key;
  }
  void advance(const velkor::inputter::state_t&) override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class ViewStateTest : public ViewFixture {};

TEST_F(ViewStateTest, QueuesRunFirstAndTheViewStateLastInAFrame) {
  std::vector<std::string> log;
  auto early = std::make_shared<NamedAdvancer>(&log, "key 0", 0);
  auto late = std::make_shared<NamedAdvancer>(&log, "key 0x7ffffffc", 0x7ffffffc);
  // The later key goes in first, so the expected log can only come from sorting by key and not
  // from the order of insertion.
  core_->advancers->insert(std::static_pointer_cast<velkor::advancer::node_t>(late));
  core_->advancers->insert(std::static_pointer_cast<velkor::advancer::node_t>(early));
  frame(0.0);

  std::vector<std::int32_t> keys;
  // Entries are weak, so a node that has died is skipped and only live ones are counted.
  for (const auto& entry : core_->advancers->list) {
    if (auto node = entry.lock()) keys.push_back(node->priority);
  }
  // Five are the two queues, the two named nodes and the view state. Stopping here also keeps the
  // indexing below within the vector.
  ASSERT_GE(keys.size(), 5u);
  // Keys compare as signed numbers: 0x80000002 is -2147483646 and sorts ahead of 0, where an
  // unsigned comparison would put it near the end.
  EXPECT_EQ(keys.front(), static_cast<std::int32_t>(0x80000002u)) << "the first queue has the smallest key in use";
  EXPECT_EQ(keys[1], static_cast<std::int32_t>(0x80000003u));
  EXPECT_EQ(keys.back(), 0x7ffffffd) << "the view state runs after every other node";
  EXPECT_EQ(view().priority, 0x7ffffffd);
  EXPECT_EQ(log, (std::vector<std::string>{"key 0", "key 0x7ffffffc"}));
}

TEST_F(ViewStateTest, WorkAQueueStartsIsSeenByLaterNodesOfTheSameFrame) {
  std::vector<std::string> log;
  auto after = std::make_shared<NamedAdvancer>(&log, "later node", 0);
  core_->advancers->insert(std::static_pointer_cast<velkor::advancer::node_t>(after));
  // The second driver is pushed to before the first, so the log shows the order of the pushes.
  facade().second_driver().push(std::make_shared<callback_t>(&view(), [&] { log.push_back("second queue"); }));
  facade().first_driver().push(std::make_shared<callback_t>(&view(), [&] { log.push_back("first queue"); }));
  frame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"second queue", "first queue", "later node"}))
      << "moment commands run as they are pushed; the later node in its frame";
}

TEST_F(ViewStateTest, UnitsWithoutActorsAndIdZeroFindNothing) {
  for (std::int32_t id : {0, 1, -1, 0x20000001}) {
    EXPECT_EQ(view().find_actor(id), nullptr) << id;
    EXPECT_EQ(view().find_informer(id), nullptr) << id;
  }
  EXPECT_EQ(view().cache[0].id, 0) << "a miss leaves the cache alone";
  EXPECT_EQ(view().cache[1].id, 0);
}

TEST_F(ViewStateTest, ReleasingTheFacadeReleasesTheViewStateAndItsQueues) {
  // Weak pointers watch the three objects without prolonging their lives; a shared one here would
  // make the expiry checks fail.
  std::weak_ptr<velkor::Interface::implement_t> state = facade().implement;
  std::weak_ptr<velkor::driver::detail::container_t> first = facade().first_driver().inner;
  std::weak_ptr<velkor::driver::detail::container_t> second = facade().second_driver().inner;
  auto held = std::make_shared<int>(0);
  {
    // The block drops the returned node before the facade goes, so this test's own handle cannot
    // keep the chain, and with it the held object, alive.
    const auto pending = facade().second_driver().push(std::make_shared<velkor::driver::dummy_t>());
    facade().release(*pending, held);
  }
  facade_.reset();
  EXPECT_TRUE(state.expired());
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(held.use_count(), 1) << "a release never reached lets go of its object with its queue";
  // The core outlives the facade, so a further frame must cope with the entries of nodes that are
  // gone.
  frame(0.02);
}

}  // namespace
