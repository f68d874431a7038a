// The developer overlay: the typed words, the parts' switches and the supplied lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/debugdraw/debug_overlay.h"
#include "tests/scene/core_fixture.h"

namespace {

using scene_test::CoreTest;

// Each test writes a word into the fake shell's typed buffer, moves the fake input on by one frame
// and steps the core once, then reads what became of the overlay, the buffer and the list of
// played effects. The fakes are shared by all calls within a test, so typed text, key state and
// effects carry over from one call to the next.
class OverlayTest : public CoreTest {
 protected:
  void Type(const char* text, bool applications_key = true) {
    // The key stays as set after the call, since text_shown() reads it later; a test that wants it
    // released clears it by hand.
    fakes_.input.keys[0x5D] = applications_key;
    fakes_.shell.type(text);
    ++fakes_.input.frame;
    step(0.02);
  }
  velkor::debugdraw::implement_t& Overlay() { return *core_->debug->implement_ptr; }
  bool PanelInDraws() {
    for (const auto& entry : core_->draws->list) {
      // An expired entry locks to null and so cannot match a live panel.
      if (entry.lock().get() == static_cast<velkor::draw::node_t*>(Overlay().text_ptr)) return true;
    }
    return false;
  }
  void SetUp() override {
    CoreTest::SetUp();
    prime();
  }
};

TEST_F(OverlayTest, MagicWordSwitchesTheOverlayOnlyWithTheApplicationsKeyHeld) {
  Type("xxPLIMSOKER", false);
  EXPECT_FALSE(Overlay().visible);
  EXPECT_STREQ(fakes_.shell.typed, "xxPLIMSOKER") << "left alone without the key";

  // Neither the leading xx nor the capitals prevent the match: the bare lower-case word below
  // works too.
  Type("xxPLIMSOKER");
  EXPECT_TRUE(Overlay().visible);
  EXPECT_STREQ(fakes_.shell.typed, "");
  EXPECT_TRUE(Overlay().text_ptr->shown);
  EXPECT_TRUE(PanelInDraws());
  EXPECT_TRUE(core_->debug->text_shown());
  fakes_.input.keys[0x5D] = false;
  EXPECT_FALSE(core_->debug->text_shown()) << "only while the key is held";

  Type("plimsoker");
  EXPECT_FALSE(Overlay().visible);
  EXPECT_FALSE(Overlay().text_ptr->shown);
  // Switching on plays se001 and switching off se002; the attempt without the key played nothing.
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se002"}));
}

TEST_F(OverlayTest, PartWordsAreReadOnlyWhileTheOverlayIsOn) {
  Type("tvisible");
  EXPECT_STREQ(fakes_.shell.typed, "tvisible") << "overlay off: not looked at";
  EXPECT_TRUE(Overlay().text_ptr->enabled);

  Type("plimsoker");
  Type("xvisible");
  EXPECT_STREQ(fakes_.shell.typed, "") << "an unknown part's word is swallowed";
  EXPECT_TRUE(Overlay().text_ptr->shown);

  Type("TVisible");
  EXPECT_FALSE(Overlay().text_ptr->enabled);
  EXPECT_FALSE(Overlay().text_ptr->shown);
  Type("plimsoker");
  Type("plimsoker");
  EXPECT_FALSE(Overlay().text_ptr->shown) << "a disabled panel stays hidden when the overlay returns";
  Type("tvisible");
  EXPECT_TRUE(Overlay().text_ptr->shown);
  // In order: overlay on, panel off, overlay off, overlay on, panel on. The unknown word xvisible
  // added no effect.
  EXPECT_EQ(fakes_.shell.effects,
            (std::vector<std::string>{"se001", "se002", "se002", "se001", "se001"}));
}

TEST_F(OverlayTest, InactiveWindowIgnoresTheWords) {
  fakes_.shell.active = nullptr;
  Type("plimsoker");
  EXPECT_FALSE(Overlay().visible);
}

TEST_F(OverlayTest, PushedFunctionsGiveOneLineEachWhileTheirHandlesLive) {
  auto first = core_->debug->raw_push([](velkor::basic_string_t<char>& text) { text = "first"; });
  auto silent = core_->debug->raw_push([](velkor::basic_string_t<char>&) {});
  auto second = core_->debug->raw_push([](velkor::basic_string_t<char>& text) { text = "second"; });
  // A null function still gets a handle, but like the silent one it adds no line.
  auto nothing = core_->debug->raw_push(nullptr);
  EXPECT_NE(nothing, nullptr);
  Type("plimsoker");
  core_->draw_step(process_.get());
  std::vector<std::string> lines(Overlay().text_ptr->texts.begin(), Overlay().text_ptr->texts.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  // Dropping the handle is what withdraws the function; its line is gone at the next draw.
  first.reset();
  core_->draw_step(process_.get());
  lines.assign(Overlay().text_ptr->texts.begin(), Overlay().text_ptr->texts.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"second"}));
  EXPECT_FLOAT_EQ(Overlay().text_ptr->panel[0].y, 720 - 14 - 1.5f);
}

}  // namespace
