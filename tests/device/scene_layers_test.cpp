// The scenario layer list's lookups, removal patterns and order, and the page interpreter's
// timing (barriers, leftover time, negative durations, skipping, rewinds) and its effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layers.h"
#include "vlib/random/random_engine.h"

namespace {

// The layer list and the skip hook are process-wide, so tests put layers straight into the list
// and TearDown empties it again. A hook left set would make pages in a later test complete at
// once.
class SceneLayersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SceneLayerList().clear();
    g_LayerCommandsSkipping = nullptr;
  }

  // The list entry holds the returned plane, so the pointer is meant for use while that entry
  // stays in the list. The count of 1 is set by hand because the plane is built directly with new.
  static CLayer* AddPlane(const char* name, int32_t priority = 0, float x = 0.0f) {
    auto* layer = new CLayer();
    layer->refCount = 1;
    layer->position.x = x;
    SceneLayerList().emplace_back(0, name, layer, priority);
    return layer;
  }
  // The entry owns the sprite through its unique_ptr and the caller gets a borrowed pointer. The
  // entry has no plane, which is what the plane lookup and the sort have to cope with.
  static CSprite* AddSprite(const char* name, int32_t priority = 110) {
    LayerEntry& entry = SceneLayerList().emplace_back(2, name, nullptr, priority);
    entry.sprite = std::make_unique<CSprite>();
    entry.sprite->name = name;
    return entry.sprite.get();
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const LayerEntry& entry : SceneLayerList()) names.push_back(entry.name);
    return names;
  }
};

// The text asked for must be a prefix of the entry's name, not the other way round: "S" finds
// "s_Rina", but the longer "s_rina_2" finds nothing. An empty text is a prefix of any name, so it
// yields the first entry. Plane and sprite lookups compare whole names and also pass over entries
// of the other sort, so "cat" gives no plane.
TEST_F(SceneLayersTest, EntryLookupMatchesAPrefixAnyCaseButPlaneAndSpriteLookupsTheWholeName) {
  CLayer* rina = AddPlane("s_Rina");
  CSprite* cat = AddSprite("Cat");
  EXPECT_EQ(FindLayerEntry("S")->layer, rina);
  EXPECT_EQ(FindLayerEntry("")->layer, rina);
  EXPECT_EQ(FindLayerEntry("CA")->sprite.get(), cat);
  EXPECT_EQ(FindLayerEntry("s_rina_2"), nullptr);
  EXPECT_EQ(FindLayerPlane("s"), nullptr);
  EXPECT_EQ(FindLayerPlane("S_RINA"), rina);
  EXPECT_EQ(FindLayerPlane("cat"), nullptr);
  EXPECT_EQ(FindLayerSprite("cat"), cat);
  EXPECT_EQ(FindLayerEntryByPlane(rina), &SceneLayerList().front());
}

// Names compare without regard to case, so "BG" removes both "BG" and "bg" but leaves "BG2", and
// "*bg" keeps exactly that pair. A lone star names nothing to keep and empties the list, as null
// does.
TEST_F(SceneLayersTest, ClearPatternsRemoveByWholeNameOrKeepOnlyTheStarredName) {
  struct Case {
    const char* pattern;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"*bg", {"BG", "bg"}},
      {"BG", {"BG2", "ev"}},
      {"*", {}},
      {nullptr, {}},
      {"none", {"BG", "BG2", "ev", "bg"}},
  };
  for (const Case& c : cases) {
    // ClearLayers changes the shared list, so the four entries are rebuilt before each pattern.
    SceneLayerList().clear();
    AddPlane("BG");
    AddPlane("BG2");
    AddSprite("ev");
    AddPlane("bg");
    ClearLayers(c.pattern);
    EXPECT_EQ(Names(), c.left) << (c.pattern ? c.pattern : "null");
  }
}

// Four entries share priority 5. The plane at x 900 goes before the one at x 10 although it was
// added later, while the two sprites, having no x to compare, keep their order of insertion.
TEST_F(SceneLayersTest, SortIsByPriorityThenRightmostPlaneFirstAndKeepsTiesWithoutPlanes) {
  AddPlane("left", 5, 10.0f);
  AddSprite("sp1", 5);
  AddPlane("top", 199, 0.0f);
  AddPlane("right", 5, 900.0f);
  AddSprite("sp2", 5);
  AddPlane("bg", 0, 0.0f);
  SortSceneLayers();
  EXPECT_EQ(Names(), (std::vector<std::string>{"bg", "right", "left", "sp1", "sp2", "top"}));
}

TEST_F(SceneLayersTest, SpliceReplacesInsertsOrAppendsAndAMovePageFreesTheStandSlot) {
  CLayer layer;
  layer.refCount = 1;
  layer.pages = {AnimePage(17, 0, 0.0)};
  // Mode 0 runs last, when pages from the earlier modes are present, so a final size of 1 proves
  // that it discards them. The mode is also stored in the page's value1, which tells whose page
  // survived.
  for (int mode : {1, 2, 0}) {
    std::vector<AnimePage> source{AnimePage(7, mode, 0.0)};
    const int count = SetLayerAnimePages(layer, source, mode);
    // The call empties its source list, which is why a fresh one is built for each mode.
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(count, static_cast<int>(layer.pages.size()));
  }
  ASSERT_EQ(layer.pages.size(), 1u);
  EXPECT_EQ(layer.pages[0].value1, 0u);  // mode 0 left only its own page
  EXPECT_EQ(layer.standSlot, 0);
  // This page, of kind 3, turns standSlot from 0 to 1, whereas the kind 7 pages above left it at
  // 0.
  std::vector<AnimePage> move{AnimePage(3, 0, 0.0, 1.0f, 1.0f)};
  SetLayerAnimePages(layer, move, 2);
  EXPECT_EQ(layer.standSlot, 1);
}

// The 0.5 s barrier ends inside the second 0.3 s frame, so the move receives 0.6 - 0.5 = 0.1 s
// there. In the third frame it receives the plain 0.3 s and stands at 0.4 s; handing on the
// barrier's whole overrun again would make it run too fast.
TEST_F(SceneLayersTest, AFinishedBarrierHandsOnOnlyTheTimeLeftInItsOwnFrame) {
  CLayer* layer = AddPlane("BG");
  layer->pages = {AnimePage(7, 0, 0.5), AnimePage(2, 0, 1.0, 100.0f, 0.0f)};
  for (AnimePage& page : layer->pages) page.Progress(-1.0);
  struct Frame {
    double waitElapsed, moveElapsed;
    bool moveStarted;
  };
  // The first step of a page only starts it; the barrier finishes at 0.6 s with 0.1 s left.
  const Frame frames[] = {{0.3, 0.0, false}, {0.6, 0.1, true}, {0.9, 0.4, true}, {1.2, 0.7, true}};
  for (const Frame& f : frames) {
    UpdateSceneLayers(0.3);
    EXPECT_NEAR(layer->pages[0].elapsed, f.waitElapsed, 1e-9);
    EXPECT_NEAR(layer->pages[1].elapsed, f.moveElapsed, 1e-9);
    EXPECT_EQ(layer->pages[1].started != 0, f.moveStarted);
  }
  // The move has run 0.7 s of its 1 s, so it has covered 70 of the 100 units.
  EXPECT_NEAR(layer->position.x, 70.0f, 1e-4);
}

// The move's duration of -1 means one second that does not hold up the pages behind it. The
// instant fade therefore runs at once, but the tint stands behind the one-second barrier and has
// to wait, even though its own duration is zero.
TEST_F(SceneLayersTest, ARunningBarrierHoldsEvenInstantPagesAndANegativeDurationRunsAlongside) {
  CLayer* layer = AddPlane("BG");
  layer->colour = 0xFFFFFFFF;
  layer->pages = {AnimePage(2, 0, -1.0, 50.0f, 0.0f), AnimePage(4, 0, 0.0), AnimePage(7, 0, 1.0),
                  AnimePage(16, static_cast<int32_t>(0xFF102030), 0.0)};
  UpdateSceneLayers(0.25);
  UpdateSceneLayers(0.25);
  EXPECT_NEAR(layer->position.x, 25.0f, 1e-4);  // alongside: half of the way
  EXPECT_EQ(layer->colour, 0x00FFFFFFu);         // the instant fade ran, the tint waits
  EXPECT_EQ(layer->pages[0].flags & 2, 0);
  // Four more steps bring the total to 1.5 s, past both the move and the barrier, so the tint gets
  // its turn.
  for (int i = 0; i < 4; ++i) UpdateSceneLayers(0.25);
  EXPECT_EQ(layer->colour, 0xFF102030u);
  EXPECT_TRUE(layer->pages.empty());  // all finished: the list empties
}

// One 16 ms frame must carry pages of 5, 2 and 3 seconds to their end values. On the other layer
// the kind 10 page is reached straight through the four-second fade before it and takes the layer
// out of the list.
TEST_F(SceneLayersTest, SkippingCompletesEveryPageAtOnceAndAStopPageRemovesTheLayerInTheSameFrame) {
  g_LayerCommandsSkipping = [] { return true; };
  CLayer* layer = AddPlane("ev", 3);
  layer->pages = {AnimePage(2, 0, 5.0, 40.0f, 30.0f), AnimePage(7, 0, 2.0), AnimePage(6, 0, 3.0, 90.0f, 0.0f)};
  AddPlane("fade", 199)->pages = {AnimePage(4, 0, 4.0), AnimePage(10, 0, 0.0)};
  UpdateSceneLayers(0.016);
  EXPECT_EQ(Names(), std::vector<std::string>{"ev"});
  EXPECT_EQ(layer->position.x, 40.0f);
  EXPECT_EQ(layer->basePositionY, 30.0f);
  // The page gives its angle in degrees and the layer stores radians, so 90 becomes about 1.5708.
  EXPECT_NEAR(layer->angle, 1.5707964f, 1e-6);
  EXPECT_EQ(layer->filter, D3DTEXF_LINEAR);  // a timed move ran
}

// A rewind makes the pages after its label active again, while the label itself stays finished.
// With "b" at index 2, pages 3 and 4 come back; with "a" at index 0, pages 1 to 4 do. An empty or
// unknown label reactivates the whole list.
TEST_F(SceneLayersTest, RewindReturnsToItsNamedLabelOrRewindsEverything) {
  struct Case {
    const char* label;
    std::vector<int> activeAfter;  // flags bit 0 of each page after the rewinding run
  };
  // Pages: label a, wait, label b, wait, rewind.
  const Case cases[] = {{"b", {0, 0, 0, 1, 1}}, {"a", {0, 1, 1, 1, 1}}, {"", {1, 1, 1, 1, 1}}, {"zz", {1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    CLayer layer;
    layer.refCount = 1;
    AnimePage labelA(17, 0, 0.0), labelB(17, 0, 0.0), rewind(12, 0, 0.0);
    labelA.text = "a";
    labelB.text = "b";
    rewind.text = c.label;
    layer.pages = {labelA, AnimePage(7, 0, -0.1), labelB, AnimePage(7, 0, -0.1), rewind};
    EXPECT_EQ(RunLayerPages(layer, 0.05), 1);
    // The 0.2 s step takes the 0.1 s waits past their end, so this run gets as far as the rewind.
    EXPECT_EQ(RunLayerPages(layer, 0.2), 1);
    std::vector<int> active;
    for (const AnimePage& page : layer.pages) active.push_back(page.flags & 1);
    EXPECT_EQ(active, c.activeAfter) << c.label;
    // Page 3 is active again in each case and must also count as not started, or its wait would
    // not begin afresh.
    EXPECT_EQ(layer.pages[3].started, c.activeAfter[3] ? 0 : 1) << c.label;
  }
}

// The label is the last page, so there is nothing behind it to reactivate. The finished wait at
// index 0 must stay finished and not fall under the rule that rewinds everything.
TEST_F(SceneLayersTest, ARewindToTheLastPageRewindsNothing) {
  CLayer layer;
  layer.refCount = 1;
  AnimePage rewind(12, 0, 0.0), label(17, 0, 0.0);
  rewind.text = label.text = "end";
  layer.pages = {AnimePage(7, 0, -0.1), rewind, label};
  RunLayerPages(layer, 0.0);
  RunLayerPages(layer, 0.2);
  EXPECT_EQ(layer.pages[0].flags & 1, 0);
}

TEST_F(SceneLayersTest, ShakeDrawsYBeforeXEverySixtiethFromTheSeededEngineAndSettlesOnTheBase) {
  const velkor::random_seed128_t seed{123456789u, 362436069u, 521288629u, 88675123u};
  // Mirrors one shake draw: the first number gives the size in hundredths, the second the sign,
  // with even meaning negative. For a range of 300, a draw of 457 leaves 157, or 1.57.
  auto offset = [](int32_t hundredths) {
    const int32_t r = velkor::draw_uniform_int({0, 2147483647});
    const float value = static_cast<float>(r % hundredths) / 100.0f;
    return velkor::draw_uniform_int({0, 2147483647}) % 2 == 0 ? -value : value;
  };
  velkor::seed_global_random_engine(seed);
  // Y has to be drawn before x, since both take numbers from the same sequence.
  const float expectedY = offset(300);
  const float expectedX = offset(150);

  CLayer* layer = AddPlane("BG");
  layer->basePositionX = 640.0f;
  layer->basePositionY = 360.0f;
  layer->pages = {AnimePage(8, 0, 0.0, 1.5f, 3.0f)};
  // Seeding again with the same value makes the page repeat the draws just predicted.
  velkor::seed_global_random_engine(seed);
  UpdateSceneLayers(0.01);  // below 1/60 s: no offset yet
  EXPECT_EQ(layer->position.x, 0.0f);
  UpdateSceneLayers(0.01);
  EXPECT_EQ(layer->position.x, 640.0f + expectedX);
  EXPECT_EQ(layer->position.y, 360.0f + expectedY);
  EXPECT_LT(layer->shakeClock, 0.0167);

  // With zero amplitudes the next shake step puts the position exactly on the base, leaving no
  // trace of the last offset.
  layer->pages = {AnimePage(8, 0, 0.0, 0.0f, 0.0f)};
  UpdateSceneLayers(0.02);
  EXPECT_EQ(layer->position.x, 640.0f);
  EXPECT_EQ(layer->position.y, 360.0f);
}

// The instant page moves the pivot by (10, 4), and at scale 2 the position shifts by (20, 8) to
// make up for it. The timed page changes the pivot alone: halfway from 10 to 21 it is 15.5, and x
// stays at 20.
TEST_F(SceneLayersTest, AnInstantPivotPageKeepsThePictureInPlaceATimedOneMovesIt) {
  CLayer* layer = AddPlane("BG");
  layer->baseScale = 2.0f;
  layer->pages = {AnimePage(1, 0, 0.0, 10.0f, 4.0f)};
  UpdateSceneLayers(0.0);
  EXPECT_EQ(layer->pivot.x, 10.0f);
  EXPECT_EQ(layer->position.x, 20.0f);
  EXPECT_EQ(layer->basePositionY, 8.0f);
  EXPECT_EQ(layer->filter, D3DTEXF_POINT);

  layer->pages = {AnimePage(1, 0, 1.0, 21.0f, 4.0f)};
  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  EXPECT_EQ(layer->pivot.x, 15.5f);
  EXPECT_EQ(layer->position.x, 20.0f);
  EXPECT_EQ(layer->filter, D3DTEXF_LINEAR);  // a half pixel pivot
}

TEST_F(SceneLayersTest, ColourScaleBlendAndPriorityPagesReachTheirTargets) {
  CLayer* layer = AddPlane("ev", 1);
  AddPlane("bg", 2);
  layer->colour = 0x80000000;
  layer->pages = {AnimePage(16, static_cast<int32_t>(0xFF0080FF), 1.0), AnimePage(5, 0, 0.0, 2.0f, 0.5f),
                  AnimePage(9, 2, 0.0), AnimePage(13, 7, 0.0)};
  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  // Alpha goes from 0x80 to 0xFF, so halfway is 191.5, kept as 0xBF. Blue is 127.5, kept as 0x7F,
  // and green is exactly 0x40.
  EXPECT_EQ(layer->colour, 0xBF00407Fu);  // each channel truncated halfway
  UpdateSceneLayers(0.5);
  EXPECT_EQ(layer->scale.x, 2.0f);
  EXPECT_EQ(layer->scale.y, 0.5f);
  EXPECT_EQ(layer->srcBlend, D3DBLEND_SRCALPHA);
  EXPECT_EQ(layer->destBlend, D3DBLEND_ONE);
  EXPECT_EQ(FindLayerEntryByPlane(layer)->priority, 7);
  // The entry already carries priority 7 here, but the order of the list is checked after one more
  // update, of zero length.
  UpdateSceneLayers(0.0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"bg", "ev"}));
}

}  // namespace
