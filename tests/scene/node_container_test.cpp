// The pass containers: passes that survive changes made by the nodes they call, the family
// orders, the draw range split, and the draw contexts' filter choice.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/inputter.h"
#include "scene/node/render.h"

namespace {

using velkor::inputter::state_t;

// Exercises the lists that call advancer, draw, render and input nodes, with small nodes that log
// their names when called. The lists hold nodes weakly and the worlds own them by name, so erasing
// a name expires its entry unless a running call still holds the node. Inserting a node raises a
// counter shared by all containers of its family, which tells them to sort again. These counters
// outlive a test, so tests compare them with an earlier reading or set them first. The last tests
// build draw contexts from a parent and a bone.
struct Log {
  std::vector<std::string> calls;
};

class TestAdvancer : public velkor::advancer::node_t {
 public:
  TestAdvancer(std::string name, Log* log) : name(std::move(name)), log(log) {}
  void advance(const state_t&) override {
    log->calls.push_back(name);
    if (action) action();
    // The action may have dropped the last owner of this node. Reading name and log here relies on
    // the pass holding the node until the call returns.
    log->calls.push_back(name + " done");
  }
  std::string name;
  Log* log;
  std::function<void()> action;
};

struct PassWorld {
  velkor::advancer::container_t container;
  Log log;
  std::map<std::string, std::shared_ptr<TestAdvancer>> owners;

  // The returned reference points into the map, so it survives later additions but not the erasure
  // of its own name. Adding a name again replaces the owner, and the earlier node expires.
  std::shared_ptr<TestAdvancer>& add(const std::string& name, int priority = 0) {
    auto node = std::make_shared<TestAdvancer>(name, &log);
    node->priority = priority;
    container.insert(node);
    return owners[name] = node;
  }
  std::vector<std::string> pass() {
    log.calls.clear();
    container.call_each([](velkor::advancer::node_t& node) { node.advance(state_t{}); });
    std::vector<std::string> called;
    // Keeps only the starts of calls; a node whose own name contained " done" would be lost here.
    for (const std::string& call : log.calls) {
      if (call.find(" done") == std::string::npos) called.push_back(call);
    }
    return called;
  }
};

// The first pass runs while the nodes make their changes and the second shows what remains.
// entries_after counts list entries after both, so an expired entry left behind would show up.
struct PassCase {
  const char* name;
  std::function<void(PassWorld&)> setup;
  std::vector<std::string> first_pass;
  std::vector<std::string> second_pass;
  size_t entries_after;
};

TEST(PtrContainer, PassesSurviveChangesMadeByTheCalledNodes) {
  const PassCase cases[] = {
      {"a node released during another node's call is skipped and unlinked",
       [](PassWorld& w) {
         // b expires before its turn, so the pass goes from a to c; two entries remain once it is
         // over.
         w.add("a")->action = [&w] { w.owners.erase("b"); };
         w.add("b");
         w.add("c");
       },
       {"a", "c"}, {"a", "c"}, 2},
      {"a node inserted during the last entry's call waits for the next pass",
       [](PassWorld& w) {
         w.add("a");
         w.add("b")->action = [&w] {
           // Without this check each later call of b would add another d, and the entry count
           // would not settle at three.
           if (!w.owners.count("d")) w.add("d");
         };
       },
       {"a", "b"}, {"a", "b", "d"}, 3},
      {"a node inserted during an earlier entry's call runs in the same pass",
       [](PassWorld& w) {
         // Here b is still to come when d is appended, so the same pass goes on to reach d.
         w.add("a")->action = [&w] {
           if (!w.owners.count("d")) w.add("d");
         };
         w.add("b");
       },
       {"a", "b", "d"}, {"a", "b", "d"}, 3},
      {"remove during a pass resets the entry in place",
       [](PassWorld& w) {
         // owners still holds b, so b is skipped because its entry was reset and not because it
         // expired.
         w.add("a")->action = [&w] { w.container.remove(w.owners["b"].get()); };
         w.add("b");
         w.add("c");
       },
       {"a", "c"}, {"a", "c"}, 2},
      {"remove resets every entry of the node, not only the first",
       [](PassWorld& w) {
         w.add("a");
         // Lists a a second time, so the first pass calls it twice. The remove in b's call must
         // then clear both entries, leaving only b.
         w.container.insert(w.owners["a"]);
         w.add("b")->action = [&w] { w.container.remove(w.owners["a"].get()); };
       },
       {"a", "a", "b"}, {"b"}, 1},
      {"a node that releases its own last owner finishes its call",
       [](PassWorld& w) {
         w.add("a")->action = [&w] { w.owners.erase("a"); };
         w.add("b");
       },
       {"a", "b"}, {"b"}, 1},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps owners and entries apart, and it outlives the actions that
    // refer to it.
    PassWorld world;
    c.setup(world);
    EXPECT_EQ(world.pass(), c.first_pass);
    EXPECT_EQ(world.pass(), c.second_pass);
    EXPECT_EQ(world.container.list.size(), c.entries_after);
  }
}

TEST(PtrContainer, SelfReleasingNodeIsDestroyedAfterItsCallReturns) {
  PassWorld world;
  std::weak_ptr<TestAdvancer> watch;
  bool alive_at_end_of_call = false;
  auto& a = world.add("a");
  watch = a;
  a->action = [&] {
    // After this erase the reference a dangles, so from here on the test asks only watch about the
    // node.
    world.owners.erase("a");
    alive_at_end_of_call = !watch.expired();
  };
  world.pass();
  EXPECT_TRUE(alive_at_end_of_call);
  EXPECT_TRUE(watch.expired());
}

TEST(PtrContainer, NestedPassLeavesExpiredEntriesForTheOuterPass) {
  PassWorld world;
  size_t entries_in_nested = 0;
  std::vector<std::string> nested_calls;
  world.add("a")->action = [&] {
    if (world.container.pass_depth > 1) return;
    world.owners.erase("b");
    // The nested pass only records names and does not call advance, so it neither adds to the log
    // nor runs a's action again.
    world.container.call_each([&](velkor::advancer::node_t& node) {
      nested_calls.push_back(static_cast<TestAdvancer&>(node).name);
    });
    entries_in_nested = world.container.list.size();
  };
  world.add("b");
  world.add("c");
  EXPECT_EQ(world.pass(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(nested_calls, (std::vector<std::string>{"a", "c"}));
  // The three entries are a, the expired b and c. Unlinking b here would change the list under the
  // outer pass, which drops it when it ends.
  EXPECT_EQ(entries_in_nested, 3u);
  EXPECT_EQ(world.container.list.size(), 2u);
  EXPECT_EQ(world.container.pass_depth, 0);
}

TEST(PtrContainer, PassDepthComesBackWhenACallThrows) {
  PassWorld world;
  world.add("a")->action = [] { throw std::runtime_error("node failed"); };
  // If the depth stayed raised after the exception, later passes would be taken for nested ones
  // and would leave expired entries in place.
  EXPECT_THROW(world.pass(), std::runtime_error);
  EXPECT_EQ(world.container.pass_depth, 0);
}

TEST(PtrContainer, InsertPrunesOnlyTheEndsAndEmptyInsertsChangeNothing) {
  PassWorld world;
  world.add("a");
  world.add("b");
  world.add("c");
  world.owners.erase("a");
  world.owners.erase("b");
  const int counter = velkor::advancer::inserted_count;
  // A null insert still prunes: a and b go from the front and c stops it. Nothing is listed, so
  // the counter keeps its value.
  world.container.insert(std::shared_ptr<TestAdvancer>());
  EXPECT_EQ(velkor::advancer::inserted_count, counter);
  EXPECT_EQ(world.container.list.size(), 1u);  // a and b pruned from the front

  PassWorld middle;
  middle.add("a");
  middle.add("b");
  middle.add("c");
  middle.owners.erase("b");
  // The live a and c shield the expired b from pruning at either end, which gives a, b, c and d as
  // four entries.
  middle.add("d");
  EXPECT_EQ(middle.container.list.size(), 4u);  // the expired middle entry stays
}

TEST(PtrContainer, AdvancersSortByPriorityWithTiesInInsertionOrderAndExpiredLast) {
  PassWorld world;
  world.add("late", 5);
  world.add("first tie", 0);
  // With -10 this node would come first if it were alive; once expired, its priority no longer
  // counts and it goes last.
  world.add("gone", -10);
  world.add("second tie", 0);
  world.add("early", -3);
  world.owners.erase("gone");
  world.container.sort_if_inserted();
  std::vector<std::string> order;
  for (const auto& entry : world.container.list) {
    auto node = entry.lock();
    order.push_back(node ? static_cast<TestAdvancer*>(node.get())->name : "(expired)");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"early", "first tie", "second tie", "late", "(expired)"}));
}

class TestDraw : public velkor::draw::node_t {
 public:
  TestDraw(std::string name, int priority, float depth, std::vector<std::string>* log)
      : velkor::draw::node_t(priority, depth), name(std::move(name)), log(log) {}
  void draw(const velkor::draw::bone_t&) override { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

// The flag filter < 2 follows the rule the contexts below are checked for: snap is on for filters
// under 2.
velkor::draw::bone_t IdentityRoot(int filter = 0) {
  return velkor::draw::bone_t(velkor::graphic::identity_matrix(), 0, filter, -1, 1, filter < 2, 1.0);
}

TEST(DrawContainer, DrawsByPriorityThenLargerDepthFirstAndResortsAfterSetOrder) {
  std::vector<std::string> log;
  velkor::draw::container_t draws;
  auto near_tie = std::make_shared<TestDraw>("near", 0, 1.0f, &log);
  auto far_tie = std::make_shared<TestDraw>("far", 0, 2.0f, &log);
  auto equal_one = std::make_shared<TestDraw>("equal 1", 3, 0.5f, &log);
  auto equal_two = std::make_shared<TestDraw>("equal 2", 3, 0.5f, &log);
  auto back = std::make_shared<TestDraw>("back", -4, 0.0f, &log);
  for (const auto& node : {near_tie, far_tie, equal_one, equal_two, back}) draws.insert(node);
  draws.draw_sorted(IdentityRoot());
  // Priorities run upwards from -4. Within 0 the depth 2 goes before depth 1, and the two equal
  // nodes at 3 keep their insertion order.
  EXPECT_EQ(log, (std::vector<std::string>{"back", "far", "near", "equal 1", "equal 2"}));

  log.clear();
  back->set_order(10, 0.0f);
  draws.draw_sorted(IdentityRoot());
  EXPECT_EQ(log, (std::vector<std::string>{"far", "near", "equal 1", "equal 2", "back"}));

  const int counter = velkor::draw::inserted_count;
  // Setting the values the node already has must not raise the counter, which would make the
  // containers sort for nothing.
  back->set_order(10, 0.0f);
  EXPECT_EQ(velkor::draw::inserted_count, counter);
}

TEST(DrawContainer, DrawRangeSplitsTheLayersAtZero) {
  std::vector<std::string> log;
  velkor::draw::container_t draws;
  auto minus_one = std::make_shared<TestDraw>("-1", -1, 0.0f, &log);
  auto zero = std::make_shared<TestDraw>("0", 0, 0.0f, &log);
  auto lowest = std::make_shared<TestDraw>("min", INT_MIN, 0.0f, &log);
  auto highest = std::make_shared<TestDraw>("max", INT_MAX, 0.0f, &log);
  for (const auto& node : {zero, highest, minus_one, lowest}) draws.insert(node);
  // Both bounds are included, so this call and the one from 0 to INT_MAX cover every priority
  // once, extremes too. The nodes were inserted out of order, so the range must be sorted first.
  draws.draw_range(IdentityRoot(), INT_MIN, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"min", "-1"}));
  log.clear();
  draws.draw_range(IdentityRoot(), 0, INT_MAX);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "max"}));
}

class TestRender : public velkor::render::node_t {
 public:
  TestRender(std::string name, float d, std::vector<std::string>* log) : name(std::move(name)), log(log) {
    depth = d;
  }
  void render(velkor::render::context_t& context) override {
    log->push_back(name);
    // The context is passed on so that an action can start a nested render with it.
    if (action) action(context);
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void(velkor::render::context_t&)> action;
};

struct RenderWorld {
  velkor::render::container_t renders;
  std::vector<std::string> log;
  std::map<std::string, std::shared_ptr<TestRender>> owners;

  std::shared_ptr<TestRender>& add(const std::string& name, float depth) {
    auto node = std::make_shared<TestRender>(name, depth, &log);
    renders.insert(node);
    return owners[name] = node;
  }
  // The render argument is handed through untouched; the nodes here never read it.
  velkor::render::context_t& context() { return *reinterpret_cast<velkor::render::context_t*>(&log); }
  std::vector<std::string> render() {
    log.clear();
    renders.render(context());
    return log;
  }
  // Shows the list as it stands, without sorting or unlinking, so expired entries can be seen in
  // their places.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const auto& entry : renders.list) {
      auto node = entry.lock();
      names.push_back(node ? static_cast<TestRender*>(node.get())->name : "(expired)");
    }
    return names;
  }
};

TEST(RenderContainer, RendersHighestOrderFirstWithTiesInInsertionOrderAndExpiredLast) {
  RenderWorld world;
  world.add("1", 1.0f);
  world.add("3", 3.0f);
  world.add("gone", 5.0f);
  world.add("2", 2.0f);
  world.add("2 again", 2.0f);
  world.owners.erase("gone");
  // Sorting on its own leaves the expired entry in the list, at the end despite its depth of 5.
  // The render that follows unlinks it, taking five entries to four.
  world.renders.sort_if_inserted();
  EXPECT_EQ(world.listed(), (std::vector<std::string>{"3", "2", "2 again", "1", "(expired)"}));
  EXPECT_EQ(world.render(), (std::vector<std::string>{"3", "2", "2 again", "1"}));
  EXPECT_EQ(world.renders.list.size(), 4u);
}

TEST(RenderContainer, AChangedOrderWaitsForTheStamp) {
  RenderWorld world;
  auto& low = world.add("low", 1.0f);
  world.add("high", 2.0f);
  EXPECT_EQ(world.render(), (std::vector<std::string>{"high", "low"}));

  // Writing depth directly does not raise the stamp, so the next render still uses the old order
  // although low now has the larger depth.
  low->depth = 3.0f;
  EXPECT_EQ(world.render(), (std::vector<std::string>{"high", "low"}));
  ++velkor::render::inserted_count;  // as a node's own refresh does after changing its order
  EXPECT_EQ(world.render(), (std::vector<std::string>{"low", "high"}));

  // An insertion into any other render container raises the stamp too.
  low->depth = 0.5f;
  EXPECT_EQ(world.render(), (std::vector<std::string>{"low", "high"}));
  RenderWorld elsewhere;
  // The stamp belongs to the whole family, so this insertion makes world sort as well: high with 2
  // now goes before low with 0.5.
  elsewhere.add("other", 1.0f);
  EXPECT_EQ(world.render(), (std::vector<std::string>{"high", "low"}));
}

TEST(RenderContainer, InsertListsWeaklyPrunesTheEndsOutsideAPassAndRaisesTheStamp) {
  RenderWorld world;
  world.add("a", 1.0f);
  world.add("b", 1.0f);
  world.add("c", 1.0f);
  world.add("d", 1.0f);
  std::weak_ptr<TestRender> watch = world.owners["a"];
  world.owners.erase("a");
  world.owners.erase("c");
  EXPECT_TRUE(watch.expired()) << "the container holds its nodes weakly";

  const std::uint32_t stamp = velkor::render::inserted_count;
  // a is pruned from the front. c has expired too, but it stays because it lies between the live b
  // and d.
  world.renders.insert(std::shared_ptr<TestRender>());
  EXPECT_EQ(velkor::render::inserted_count, stamp) << "a null pointer leaves the stamp";
  EXPECT_EQ(world.listed(), (std::vector<std::string>{"b", "(expired)", "d"})) << "and is not listed";

  world.owners.erase("d");
  // Before this insertion the list is b, expired c, expired d. Pruning from the back drops d and
  // then c, stops at b, and e is appended.
  world.add("e", 1.0f);
  EXPECT_EQ(velkor::render::inserted_count, stamp + 1);
  EXPECT_EQ(world.listed(), (std::vector<std::string>{"b", "e"})) << "the back is pruned up to its last live entry";

  RenderWorld during;
  std::vector<std::string> listed_during;
  during.add("a", 1.0f)->action = [&](velkor::render::context_t&) {
    if (during.owners.count("late")) return;
    // c expires and late is inserted while the pass is walking the list, so the expired entry has
    // to stay where it is until the pass ends.
    during.owners.erase("c");
    during.add("late", 1.0f);
    listed_during = during.listed();
  };
  during.add("b", 1.0f);
  during.add("c", 1.0f);
  during.render();
  EXPECT_EQ(listed_during, (std::vector<std::string>{"a", "b", "(expired)", "late"}))
      << "an insertion during a pass prunes nothing";
  EXPECT_EQ(during.listed(), (std::vector<std::string>{"a", "b", "late"}));
}

TEST(RenderContainer, NestedRenderNeitherSortsNorUnlinks) {
  RenderWorld world;
  std::vector<std::string> nested;
  std::vector<std::string> listed_in_nested;
  auto& outer = world.add("outer", 3.0f);
  world.add("doomed", 2.0f);
  auto& low = world.add("low", 1.0f);
  outer->action = [&](velkor::render::context_t& context) {
    // The nested render calls this same action again; without the return it would nest without
    // end.
    if (world.renders.pass_depth > 1) return;
    world.owners.erase("doomed");
    // Depth 10 and the raised stamp would put low first, so a nested render that sorted would show
    // it in the recorded order.
    low->depth = 10.0f;
    ++velkor::render::inserted_count;
    const std::size_t before = world.log.size();
    // Calls the container directly, because the world's render() would clear the log that the
    // outer pass is still filling.
    world.renders.render(context);
    nested.assign(world.log.begin() + static_cast<std::ptrdiff_t>(before), world.log.end());
    listed_in_nested = world.listed();
  };
  // The outer pass logs outer, the nested one logs outer and low inside that call, and the outer
  // pass then finishes with low.
  EXPECT_EQ(world.render(), (std::vector<std::string>{"outer", "outer", "low", "low"}));
  EXPECT_EQ(nested, (std::vector<std::string>{"outer", "low"}));
  EXPECT_EQ(listed_in_nested, (std::vector<std::string>{"outer", "(expired)", "low"}));
  EXPECT_EQ(world.listed(), (std::vector<std::string>{"outer", "low"})) << "the outermost pass unlinks";
  EXPECT_EQ(world.renders.pass_depth, 0);

  // With the action gone this is a plain render, which sorts low at 10 before outer at 3.
  outer->action = nullptr;
  EXPECT_EQ(world.render(), (std::vector<std::string>{"low", "outer"})) << "the stamp raised inside still sorts";
}

TEST(RenderContainer, TheStampWrapsAfterItsLargestValue) {
  // The counter is unsigned, so the first insertion takes it from its largest value to 0 and the
  // second to 1. Sorting must still work across that step.
  velkor::render::inserted_count = 0xFFFFFFFFu;
  RenderWorld world;
  world.add("low", 1.0f);
  EXPECT_EQ(velkor::render::inserted_count, 0u);
  world.add("high", 2.0f);
  EXPECT_EQ(world.render(), (std::vector<std::string>{"high", "low"}));
}

class TestInput : public velkor::inputter::node_t {
 public:
  TestInput(std::string name, int p, std::vector<std::string>* log) : name(std::move(name)), log(log) {
    priority = p;
  }
  void input(const state_t& state) override {
    auto receiver = state.receiver.lock();
    // Each owner in these tests is a std::string, which is what makes the cast from the receiver
    // valid. The log entry reads node:owner, or node:none without an owner.
    log->push_back(name + (receiver ? ":" + *static_cast<std::string*>(receiver.get()) : ":none"));
  }
  std::string name;
  std::vector<std::string>* log;
};

TEST(InputDispatch, ServesTheFocusNodeFirstWithEachNodesOwnerAsReceiver) {
  std::vector<std::string> log;
  velkor::inputter::container_t inputs;
  auto menu_owner = std::make_shared<std::string>("menu");
  auto list_owner = std::make_shared<std::string>("list");
  auto menu = std::make_shared<TestInput>("menu", 5, &log);
  menu->owner = menu_owner;
  auto list = std::make_shared<TestInput>("list", 1, &log);
  list->owner = list_owner;
  auto orphan = std::make_shared<TestInput>("orphan", 3, &log);
  for (const auto& node : {menu, list, orphan}) inputs.insert(node);
  // menu has priority 5 and would come after list at 1 and orphan at 3. As the focus it is served
  // first, and it is not called again in its usual place.
  inputs.focus = menu;
  state_t state;
  inputs.input(state);
  EXPECT_EQ(log, (std::vector<std::string>{"menu:menu", "list:list", "orphan:none"}));
  EXPECT_TRUE(state.receiver.expired());

  // A focus node that expired is not served; the rest still are.
  log.clear();
  // This was the only owner of the menu node, so both its list entry and the focus expire.
  menu.reset();
  inputs.input(state);
  EXPECT_EQ(log, (std::vector<std::string>{"list:list", "orphan:none"}));
}

// filter is the value the child should end up with, and becomes_identity tells whether its matrix
// should be the shared identity object itself.
struct FilterCase {
  const char* name;
  std::function<void(D3DXMATRIXA16&)> make;
  int filter;
  bool becomes_identity;
};

TEST(DrawContext, FilterFollowsTheCombinedMatrix) {
  // The root has filter 0, so each expected filter comes from the matrix. The full turn is rounded
  // to a float, which leaves a tiny sine: it must be ignored for the filter, yet the matrix is not
  // equal to the identity.
  const FilterCase cases[] = {
      {"translation keeps point sampling", [](D3DXMATRIXA16& m) { D3DXMatrixTranslation(&m, 12.0f, -3.0f, 0.0f); }, 1,
       false},
      {"a copy of the identity keeps it and becomes the shared identity", [](D3DXMATRIXA16& m) { D3DXMatrixIdentity(&m); },
       1, true},
      {"a quarter turn turns on linear filtering", [](D3DXMATRIXA16& m) { D3DXMatrixRotationZ(&m, 1.5707964f); }, 2,
       false},
      {"scale 2 turns on linear filtering", [](D3DXMATRIXA16& m) { D3DXMatrixScaling(&m, 2.0f, 2.0f, 1.0f); }, 2,
       false},
      {"a full turn counts as no rotation", [](D3DXMATRIXA16& m) { D3DXMatrixRotationZ(&m, 6.2831854f); }, 1, false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    c.make(*matrix);
    velkor::draw::bone_state_t bone;
    bone.matrix = matrix;
    const velkor::draw::bone_t child(IdentityRoot(), bone);
    EXPECT_EQ(child.filter, c.filter);
    EXPECT_EQ(child.snap, c.filter < 2);
    // Compares handles and not values: a matrix equal to the identity is replaced by the shared
    // object.
    EXPECT_EQ(child.matrix == velkor::graphic::identity_matrix(), c.becomes_identity);
  }
}

TEST(DrawContext, SharesMatricesAndInheritsFilterBlendAndAlpha) {
  auto parent_matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(parent_matrix.get(), 2.0f, 2.0f, 1.0f);
  const velkor::draw::bone_t parent(parent_matrix, 0, 2, -1, 1, false, 0.5);

  velkor::draw::bone_state_t plain;
  // A bone that sets nothing takes over the parent's matrix handle without copying it, along with
  // filter 2, blend 1 and alpha 0.5.
  const velkor::draw::bone_t shares_parent(parent, plain);
  EXPECT_EQ(shares_parent.matrix, parent_matrix);
  EXPECT_EQ(shares_parent.current_filter, 2);
  EXPECT_EQ(shares_parent.filter, 2);  // a linear parent stays linear
  EXPECT_EQ(shares_parent.current_blend, 1);
  EXPECT_EQ(shares_parent.blend, 1);
  EXPECT_DOUBLE_EQ(shares_parent.alpha, 0.5);

  velkor::draw::bone_state_t own;
  own.matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixTranslation(own.matrix.get(), 10.0f, 0.0f, 0.0f);
  // The bone's own filter wins over both the parent's linear filter and the scale of 2 in the
  // combined matrix.
  own.filter = 1;
  own.blend = 2;
  own.alpha = 0.5;
  const velkor::draw::bone_t combined(parent, own);
  EXPECT_NE(combined.matrix, parent_matrix);
  EXPECT_NE(combined.matrix, own.matrix);
  // The bone's transform first, then the parent's: the translation is scaled.
  EXPECT_FLOAT_EQ(combined.matrix->_41, 20.0f);
  EXPECT_FLOAT_EQ(combined.matrix->_11, 2.0f);
  EXPECT_EQ(combined.filter, 1);
  EXPECT_TRUE(combined.snap);
  EXPECT_EQ(combined.blend, 2);
  // Alphas multiply: 0.5 from the parent times 0.5 from the bone.
  EXPECT_DOUBLE_EQ(combined.alpha, 0.25);

  // Nothing needs multiplying below the identity, so the context uses the bone's matrix itself and
  // no combined one is made.
  const velkor::draw::bone_t under_identity(IdentityRoot(), own);
  EXPECT_EQ(under_identity.matrix, own.matrix);
}

// Combined matrices are written over once released, so a frame's passes stop allocating; one
// still held (by a live child context or by anyone who kept the handle) must keep its value.
TEST(DrawContext, CombinedMatricesAreReusedOnlyOnceNothingHoldsThem) {
  auto scale = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(scale.get(), 2.0f, 2.0f, 1.0f);
  const velkor::draw::bone_t root(scale, 0, 2, -1, 1, false, 1.0);
  velkor::draw::bone_state_t shifted;
  shifted.matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixTranslation(shifted.matrix.get(), 10.0f, 0.0f, 0.0f);

  const D3DXMATRIXA16* released = nullptr;
  velkor::graphic::matrix_handle_t kept;
  {
    const velkor::draw::bone_t outer(root, shifted);
    // The shift of 10 is scaled by 2 and added to the 20 already in outer, which gives 40.
    const velkor::draw::bone_t inner(outer, shifted);
    EXPECT_NE(inner.matrix, outer.matrix);
    EXPECT_FLOAT_EQ(outer.matrix->_41, 20.0f);
    EXPECT_FLOAT_EQ(inner.matrix->_41, 40.0f);
    // The plain pointer does not keep outer's matrix alive; it is only compared by address later
    // and never read through.
    released = outer.matrix.get();
    // This handle outlives the block, so inner's matrix must not be written over although its
    // context is gone.
    kept = inner.matrix;
  }
  const velkor::draw::bone_t again(root, shifted);
  EXPECT_EQ(again.matrix.get(), released);
  EXPECT_FLOAT_EQ(again.matrix->_41, 20.0f);
  // again still holds the reused matrix and kept holds the other, so this context needs one of its
  // own. Writing over kept would change its 40 to 20.
  const velkor::draw::bone_t beside(root, shifted);
  EXPECT_NE(beside.matrix, kept);
  EXPECT_FLOAT_EQ(kept->_41, 40.0f);
  EXPECT_FLOAT_EQ(kept->_11, 2.0f);
}

}  // namespace
