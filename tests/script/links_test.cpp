// Sprite links: equal values hover and decide together, cancels (final or redirected to the
// default cancel link), the key and wheel rules of the input hook, the arrow-key score, and the
// replayed answers of a fast-forward.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "script/choices/script_links.h"
#include "tests/device/sprite_test_file.h"
#include "tests/script/choice_fixture.h"
#include "vlib/files/file_layer.h"

namespace {

namespace pw = platform::win;

class LinksTest : public choice_test::ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    sprite_test::File file;
    // Each once-played animation lasts 0.2 s; the loops run 0.1 s per pass.
    file.animations = {{"n", "s100 p1"}, {"h", "s100 p2"}, {"d", "s100 p3-4"}, {"e", "s100 p5-6"}, {"l", "s100 p7-8"}};
    program_.write("sprite/LINKTEST.spr", file.Bytes());
  }

  // A sprite layer at (x, y) whose bounds are the 40 x 40 square around it.
  CSprite* AddSprite(const char* name, float x, float y) {
    LayerEntry& entry = SceneLayerList().emplace_back(0, name, nullptr, 100);
    entry.sprite = std::make_unique<CSprite>();
    entry.sprite->name = name;
    EXPECT_TRUE(entry.sprite->Load("LINKTEST", 1));
    entry.sprite->x = x;
    entry.sprite->y = y;
    entry.sprite->bounds = {static_cast<int32_t>(x) - 20, static_cast<int32_t>(y) - 20,
                            static_cast<int32_t>(x) + 20, static_cast<int32_t>(y) + 20};
    return entry.sprite.get();
  }

  static void Link(const char* name, int value, std::vector<const char*> names = {"n", "h", "d", "e", "l"}) {
    names.resize(5, "");
    SetLink(name, value, names.data());
  }

  static bool Hook(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
    return ScenarioMessageHook(nullptr, message, wparam, lparam);
  }

  void MoveMouse(int x, int y) {
    mouse = {x, y};
    Hook(pw::WM_MOUSEMOVE);
  }

  // The key codes of the WM_KEYDOWN messages posted so far.
  static std::vector<uintptr_t> PostedKeys() {
    std::vector<uintptr_t> keys;
    pw::MSG msg{};
    while (pw::PeekMessage(&msg, nullptr, 0, 0, pw::PM_REMOVE)) {
      if (msg.message == pw::WM_KEYDOWN) keys.push_back(msg.wParam);
    }
    return keys;
  }
};

TEST_F(LinksTest, SetLinkTakesNamesUpToTheFirstEmptyAndOnlySpriteLayers) {
  CSprite* door = AddSprite("door", 100, 100);
  SceneLayerList().emplace_back(0, "plane", new CLayer(), 0);
  Link("DOOR", 1, {"n", "", "d", "e"});
  Link("plane", 2);
  Link("missing", 3);
  ASSERT_EQ(LinkCount(), 1);
  EXPECT_EQ(g_Links.links[0].animations[0], "n");
  EXPECT_TRUE(g_Links.links[0].animations[2].empty());
  EXPECT_TRUE(g_Links.links[0].animations[3].empty());
  EXPECT_EQ(door->animationName, "n");
  EXPECT_TRUE(door->flags & ISprite::kLoop);
  EXPECT_TRUE(HasLink(""));
  EXPECT_TRUE(HasLink("Door"));
  EXPECT_FALSE(HasLink("plane"));
}

TEST_F(LinksTest, AChoiceWithoutLinksEndsAtOnceAsCancelled) {
  Link("missing", 1);  // no such sprite layer
  StartLink(false, "", "");
  EXPECT_EQ(HoldCount, 0);
  EXPECT_EQ(g_Links.mode, 0);
  EXPECT_EQ(GetScriptVar("Code"), -1);
}

TEST_F(LinksTest, LinksOfEqualValueHoverAndDecideTogether) {
  CSprite* left = AddSprite("left", 100, 100);
  CSprite* right = AddSprite("right", 300, 100);
  CSprite* other = AddSprite("other", 500, 100);
  Link("left", 7);
  Link("right", 7);
  Link("other", 8);
  StartLink(false, "", "");
  EXPECT_EQ(HoldCount, 1);

  MoveMouse(105, 100);
  EXPECT_EQ(g_Links.selected, 0);
  EXPECT_EQ(cursor_type, 2);
  EXPECT_EQ(left->animationName, "e");
  EXPECT_EQ(right->animationName, "e");
  EXPECT_EQ(other->animationName, "n");
  // The entering animation ends: the hovered one loops.
  left->Advance(0.25);
  EXPECT_EQ(left->animationName, "h");
  EXPECT_TRUE(left->flags & ISprite::kLoop);

  // Moving onto the link of equal value keeps the hover as it is.
  MoveMouse(300, 100);
  EXPECT_EQ(g_Links.selected, 1);
  EXPECT_EQ(left->animationName, "h");

  EXPECT_FALSE(Hook(pw::WM_LBUTTONDOWN));
  EXPECT_EQ(GetScriptVar("Code"), 7);
  EXPECT_EQ(left->animationName, "d");
  EXPECT_EQ(right->animationName, "d");
  EXPECT_EQ(other->animationName, "n");
  EXPECT_EQ(LinkCount(), 0);
  EXPECT_EQ(g_Links.mode, 0);
  EXPECT_EQ(cursor_type, 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"se001"}));
  // The choice's own hold is gone; each decided animation holds the script until it ends.
  EXPECT_EQ(HoldCount, 2);
  left->Advance(0.25);
  right->Advance(0.25);
  EXPECT_EQ(HoldCount, 0);
  ASSERT_EQ(ChoiceRecord.size(), 1u);
  EXPECT_EQ(ChoiceRecord[0].result, 1);
  EXPECT_EQ(ChoiceRecord[0].code, 7);
}

TEST_F(LinksTest, ACancelDecidesTheDefaultCancelLinkOrEndsWithMinusOne) {
  AddSprite("yes", 100, 100);
  AddSprite("no", 300, 100);
  Link("yes", 1, {"n"});
  Link("no", 2, {"n"});
  StartLink(true, "", "no");
  EXPECT_EQ(LinkInputBlocked, 1);
  LinkInputBlocked = 0;  // the player saw the cancel keys released
  EXPECT_FALSE(Hook(pw::WM_RBUTTONDOWN));
  EXPECT_EQ(GetScriptVar("Code"), 2);
  EXPECT_EQ(HoldCount, 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"se001"}));
  ASSERT_EQ(ChoiceRecord.size(), 1u);
  EXPECT_EQ(ChoiceRecord[0].result, 1);

  Link("yes", 1, {"n"});
  StartLink(true, "", "");
  LinkInputBlocked = 0;
  EXPECT_FALSE(Hook(pw::WM_KEYDOWN, pw::VK_ESCAPE));
  EXPECT_EQ(GetScriptVar("Code"), -1);
  EXPECT_EQ(HoldCount, 0);
  EXPECT_EQ(LinkCount(), 0);
  EXPECT_EQ(sounds.back(), "se002");
  ASSERT_EQ(ChoiceRecord.size(), 2u);
  EXPECT_EQ(ChoiceRecord[1].result, -1);
  EXPECT_EQ(ChoiceRecord[1].code, -1);
}

TEST_F(LinksTest, HeldOrBlockedCancelKeysAndRefusedCancelsDoNothing) {
  AddSprite("yes", 100, 100);
  Link("yes", 1);
  StartLink(true, "", "");
  // Blocked until the player has seen the keys released.
  EXPECT_FALSE(Hook(pw::WM_KEYDOWN, pw::VK_SPACE));
  EXPECT_EQ(g_Links.mode, 1);
  LinkInputBlocked = 0;
  // An auto-repeated Space (bit 30) is a key held from before.
  EXPECT_FALSE(Hook(pw::WM_KEYDOWN, pw::VK_SPACE, 1 << 30));
  EXPECT_EQ(g_Links.mode, 1);
  EXPECT_EQ(HoldCount, 1);
  // Other keys go on to the window procedure.
  EXPECT_TRUE(Hook(pw::WM_KEYDOWN, 'A'));

  ResetLinks();
  HoldCount = 0;
  Link("yes", 1);
  StartLink(false, "", "");
  EXPECT_FALSE(Hook(pw::WM_RBUTTONDOWN));
  EXPECT_EQ(g_Links.mode, 1);
  EXPECT_EQ(HoldCount, 1);
  EXPECT_TRUE(sounds.empty());
}

TEST_F(LinksTest, WheelDeltasBecomeOneArrowKeyPerNotch) {
  EXPECT_FALSE(Hook(pw::WM_MOUSEWHEEL, static_cast<uintptr_t>(60) << 16));
  EXPECT_TRUE(PostedKeys().empty());
  Hook(pw::WM_MOUSEWHEEL, static_cast<uintptr_t>(60) << 16);
  EXPECT_EQ(PostedKeys(), (std::vector<uintptr_t>{pw::VK_UP}));
  Hook(pw::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-240)) << 16);
  EXPECT_EQ(PostedKeys(), (std::vector<uintptr_t>{pw::VK_DOWN}));
  // The remainder kept 0: one more +60 is not yet a notch.
  Hook(pw::WM_MOUSEWHEEL, static_cast<uintptr_t>(60) << 16);
  EXPECT_TRUE(PostedKeys().empty());
}

// From (0, 0): A at (-10, 100) and B at (10, 100) score the same going down, so the first in
// order wins; C at (0, 200) is straight down but four times as far. Going up nothing qualifies
// while a link is selected.
TEST_F(LinksTest, ArrowKeysTakeTheBestScoreAndTheFirstOfEqualScores) {
  AddSprite("start", 0, 0);
  AddSprite("c", 0, 200);
  AddSprite("b", 10, 100);
  AddSprite("a", -10, 100);
  Link("start", 0);
  Link("c", 3);
  Link("b", 2);
  Link("a", 1);
  StartLink(false, "", "");
  EXPECT_EQ(FindLinkInDirection(0, pw::VK_DOWN), 2);
  // Reordered, the other one of the pair wins.
  std::swap(g_Links.links[1], g_Links.links[3]);
  EXPECT_EQ(FindLinkInDirection(0, pw::VK_DOWN), 1);
  EXPECT_EQ(FindLinkInDirection(0, pw::VK_UP), -1);
  EXPECT_EQ(FindLinkInDirection(0, pw::VK_RIGHT), 2);  // b at (10, 100) is right of start

  // Without a selection from the cursor point; no link up there: the nearest is taken.
  mouse = {0, -50};
  EXPECT_EQ(FindLinkInDirection(-1, pw::VK_UP), 0);

  g_Links.selected = 0;
  Hook(pw::WM_KEYDOWN, pw::VK_DOWN);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].x, -10);
  EXPECT_EQ(placed[0].y, 100);
  EXPECT_EQ(cursor_type, 2);
}

TEST_F(LinksTest, HintLayersShowWhileTheMouseMovesAndFadeAfterItRests) {
  AddSprite("door", 100, 100);
  CSprite* hint_door = AddSprite("_DOOR", 100, 60);
  CSprite* hint_win = AddSprite("_win", 300, 60);
  hint_door->colour = hint_win->colour = 0x00FFFFFF;
  Link("door", 1);
  StartLink(false, "", "");
  MoveMouse(100, 100);
  EXPECT_EQ(hint_door->colour >> 24, 0u);
  EXPECT_EQ(hint_win->colour >> 24, 255u);
  ASSERT_EQ(hint_win->pages.size(), 2u);
  EXPECT_EQ(hint_win->pages[0].type, 7);
  EXPECT_DOUBLE_EQ(hint_win->pages[0].duration, 2.0);
  EXPECT_EQ(hint_win->pages[1].type, 4);
  EXPECT_DOUBLE_EQ(hint_win->pages[1].duration, 1.0);
}

TEST_F(LinksTest, AReplayedCancelKeepsTheLinksAndAReplayedDecisionClearsThem) {
  AddSprite("yes", 100, 100);
  Link("yes", 4);
  g_ScenarioModes.restoring = true;
  ChoiceRecord = {{-1, -1}, {0, 4}};
  StartLink(true, "", "");
  EXPECT_EQ(GetScriptVar("Code"), -1);
  EXPECT_EQ(LinkCount(), 1);
  EXPECT_EQ(HoldCount, 0);
  StartLink(true, "", "");
  EXPECT_EQ(GetScriptVar("Code"), 4);
  EXPECT_EQ(LinkCount(), 0);
  StartLink(true, "", "");
  EXPECT_EQ(GetScriptVar("Code"), 4);
  EXPECT_EQ(ChoiceReplayIndex, 3u);
  EXPECT_NE(LogText().find("Script Loading Error. startlink"), std::string::npos);
}

TEST_F(LinksTest, StartLinkPlacesTheCursorOnlyWithCursorAutoMove) {
  AddSprite("door", 120, 80);
  Link("door", 1);
  StartLink(false, "door", "");
  EXPECT_TRUE(placed.empty());
  ResetLinks();
  HoldCount = 0;
  auto_move = true;
  Link("door", 1);
  StartLink(false, "do", "");  // no move page, and no sprite of exactly that name
  EXPECT_TRUE(placed.empty());
  ResetLinks();
  HoldCount = 0;
  Link("door", 1);
  StartLink(false, "door", "");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].x, 120);
  EXPECT_EQ(placed[0].y, 80);

  // A layer beginning with the name that moves: where its first move began.
  ResetLinks();
  HoldCount = 0;
  AnimePage move(2, 0, 1.0, 0.0f, 0.0f);
  const float from[2] = {40.7f, 50.2f};
  std::memcpy(&move.start1, &from[0], 4);
  std::memcpy(&move.start2, &from[1], 4);
  FindLayerSprite("door")->pages.push_back(move);
  Link("door", 1);
  StartLink(false, "do", "");
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1].x, 40);
  EXPECT_EQ(placed[1].y, 50);
}

}  // namespace
