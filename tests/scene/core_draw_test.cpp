// The core's draw step: drawing the process below, the 2D passes, parked objects and life tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/scene/core_fixture.h"

namespace {

using scene_test::CoreTest;

// Writes every prepare and draw call into a shared log, so the tests can compare the exact order
// of a draw step. The step prepares the nodes, draws them by ascending priority, releases parked
// objects and returns whether a life token is left. An overlay core first has a process below it
// drawn, which the process class here logs along with the visibility of the overlay's own process.
class DrawLog : public velkor::draw::node_t {
 public:
  DrawLog(int priority, std::vector<std::string>* log, std::string name)
      : velkor::draw::node_t(priority, 0.0f), log(log), name(std::move(name)) {}
  void prepare(const velkor::draw::bone_t&) override { log->push_back("prepare " + name); }
  void draw(const velkor::draw::bone_t& context) override {
    log->push_back("draw " + name);
    filter = context.filter;
    blend = context.blend;
  }
  std::vector<std::string>* log;
  std::string name;
  int filter = -1;
  int blend = -1;
};

class DrawingProcess : public CProcess {
 public:
  DrawingProcess(const char* name, std::vector<std::string>* log) : CProcess(name), log(log) {}
  bool draw() override {
    std::string line = std::string("process ") + name;
    // Records the other process's visibility at the moment of drawing, since it is restored before
    // draw_step returns.
    if (watched) line += " (own visible " + std::to_string(watched->visible) + ")";
    log->push_back(line);
    return true;
  }
  std::vector<std::string>* log;
  CProcess* watched = nullptr;
};

TEST_F(CoreTest, DrawStepPreparesAllThenDrawsInOrderWithTheConfiguredFilter) {
  std::vector<std::string> log;
  auto front = std::make_shared<DrawLog>(5, &log, "front");
  auto back = std::make_shared<DrawLog>(-5, &log, "back");
  // Inserted in the opposite order to the priorities, so the draw order cannot simply be that of
  // insertion.
  core_->draws->insert(front);
  core_->draws->insert(back);
  EXPECT_TRUE(core_->draw_step(process_.get()));
  EXPECT_EQ(log, (std::vector<std::string>{"prepare front", "prepare back", "draw back", "draw front"}));
  EXPECT_EQ(front->filter, 2);
  EXPECT_EQ(front->blend, 1);
  fakes_.shell.filter_setting = 1;
  core_->draw_step(process_.get());
  EXPECT_EQ(front->filter, 1);
}

TEST_F(CoreTest, LayersSplitDrawPrioritiesAtZero) {
  std::vector<std::string> log;
  auto minus_one = std::make_shared<DrawLog>(-1, &log, "-1");
  auto zero = std::make_shared<DrawLog>(0, &log, "0");
  core_->draws->insert(zero);
  core_->draws->insert(minus_one);
  core_->draw_layer(0);
  // Layer 0 takes the negative priorities and layer 1 those from zero up. Neither call prepares
  // the nodes, so the log has draw lines only.
  EXPECT_EQ(log, (std::vector<std::string>{"draw -1"}));
  log.clear();
  core_->draw_layer(1);
  EXPECT_EQ(log, (std::vector<std::string>{"draw 0"}));
}

TEST_F(CoreTest, OverlayDrawsTheVisibleProcessBelowWithItsOwnProcessHidden) {
  std::vector<std::string> log;
  // Takes the fixture's process off the stack, leaving just the three made here.
  process_.reset();
  DrawingProcess below("Title", &log);
  DrawingProcess hidden("Hidden", &log);
  // The nearest process below is invisible, so the search has to go on to the one under it.
  hidden.visible = 0;
  DrawingProcess mode("Camp", &log);
  below.watched = &mode;
  auto probe = std::make_shared<DrawLog>(0, &log, "probe");
  core_->draws->insert(probe);
  core_->overlay = true;
  core_->draw_step(&mode);
  EXPECT_EQ(log.front(), "process Title (own visible 0)");
  EXPECT_EQ(mode.visible, 1) << "restored afterwards";

  log.clear();
  // Its constructor puts it on top of the stack, so mode is no longer the topmost process.
  CProcess top("SystemMenu");
  core_->draw_step(&mode);
  EXPECT_EQ(log.front(), "prepare probe") << "not on top: nothing below is drawn";
}

TEST_F(CoreTest, DrawStepReleasesParkedObjectsAndEndsWhenNoLifeTokenIsLeft) {
  auto parked = std::make_shared<int>(0);
  std::weak_ptr<int> watch = parked;
  // Moved in, so the deferred list is the only owner and the draw can end the object's life.
  core_->deferred.push_back(std::move(parked));
  core_->stepped = true;
  EXPECT_TRUE(core_->draw_step(process_.get()));
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(core_->stepped);
  // This was the only life token; without one the draw step reports that the mode is over.
  token_.reset();
  EXPECT_FALSE(core_->draw_step(process_.get()));
}

TEST_F(CoreTest, LifeTokensArePrunedFullyOnlyBeyondThePruneMark) {
  std::vector<std::shared_ptr<int>> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(std::make_shared<int>(i));
    core_->life->tokens.push_back(held.back());
  }
  held[1].reset();
  held[7].reset();
  // The fixture's token and the 8 added here make 9.
  core_->draw_step(process_.get());  // 9 entries, beyond 8: every expired one goes
  EXPECT_EQ(core_->life->tokens.size(), 7u);
  // A full prune sets the next mark 32 above what is left: 7 + 32 = 39.
  EXPECT_EQ(core_->life->prune_at, 7 + 32);

  // This entry is in the middle, behind live ones, so pruning from the back cannot reach it.
  held[2].reset();
  core_->draw_step(process_.get());  // within the mark: only the back is pruned
  EXPECT_EQ(core_->life->tokens.size(), 7u);

  held.clear();
  core_->draw_step(process_.get());
  // With all the held tokens gone, pruning from the back runs down to the fixture's token, which
  // was added first. The mark stays at 39 because no full prune took place.
  EXPECT_EQ(core_->life->tokens.size(), 1u);
  EXPECT_EQ(core_->life->prune_at, 7 + 32);
}

}  // namespace
