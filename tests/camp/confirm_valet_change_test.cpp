// The question before a companion changes: its text names the companion; yes runs the change and
// reports it, closing the asking menu at once when it was to close; no changes nothing and
// rebuilds the menu only when it stays.
#include "camp/menu/confirm_valet_change.h"

#include <gtest/gtest.h>

#include "tests/camp/valet_menus_fixture.h"

namespace {

using namespace valet_menus;

constexpr int32_t kMira = 0x31;

class CampConfirmValetChangeTest : public ValetMenusTest {
 protected:
  void SetUp() override {
    ValetMenusTest::SetUp();
    // Text 147 is the question the tests pass by number; its %s takes the companion's own text, so
    // the expected question is "Change Mira?".
    Text(0, 147, "Change %s?");
    Text(0, 149, "Youkon up");
    Text(1, kMira, "Mira");
    Companion(kMira);
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    // The node is built on the running system, so the camp process has to be started first.
    node_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 2);
    node_->build();
  }
  void TearDown() override {
    node_.reset();
    ValetMenusTest::TearDown();
  }
  // The returned closure does its work only when the menu code calls it; the count shows when and
  // how often that happened. One run takes youkon[1] from 0 to 5.
  std::function<void()> RaiseYoukon() {
    return [this] {
      ++actions;
      data::find_valet(kMira)->youkon[1] += 5;
    };
  }

  std::shared_ptr<camp_test::TestMenu> node_;
  int actions = 0;
};

TEST_F(CampConfirmValetChangeTest, YesChangesReportsAndClosesAtOnceWhenAsked) {
  ASSERT_TRUE(camp::confirm_valet_change(*node_, kMira, 147, RaiseYoukon(), true));
  EXPECT_EQ(questions, (std::vector<std::string>{"Change Mira?"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(actions, 0) << "nothing before the answer";
  answer(true);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(data::peek_valet(kMira)->youkon[1], 5);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Youkon up"), std::string::npos) << notices[0];
  EXPECT_FALSE(node_->menu()) << "closed without waiting for the report";
}

TEST_F(CampConfirmValetChangeTest, YesWithoutClosingRebuildsWhenTheReportCloses) {
  ASSERT_TRUE(camp::confirm_valet_change(*node_, kMira, 147, RaiseYoukon(), false));
  // Counted after the question is up, so that only builds caused by the answer or the report show.
  const int builds = node_->builds;
  answer(true);
  EXPECT_EQ(node_->builds, builds);
  ASSERT_TRUE(close_notice);
  close_notice();
  EXPECT_EQ(node_->builds, builds + 1);
  EXPECT_TRUE(node_->menu());
}

TEST_F(CampConfirmValetChangeTest, NoChangesNothingAndRebuildsOnlyAMenuThatStays) {
  // Both rounds share one fixture, so actions and notices must stay empty across them, while the
  // build count is read afresh. A no adds one build when the menu stays and none when it was to
  // close, yet the menu is still there either way.
  for (const bool close_after : {false, true}) {
    SCOPED_TRACE(close_after);
    ASSERT_TRUE(camp::confirm_valet_change(*node_, kMira, 147, RaiseYoukon(), close_after));
    const int builds = node_->builds;
    answer(false);
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(node_->builds, builds + (close_after ? 0 : 1));
    EXPECT_TRUE(node_->menu());
  }
}

TEST_F(CampConfirmValetChangeTest, AnAnswerAfterTheCampEndedDoesNothing) {
  ASSERT_TRUE(camp::confirm_valet_change(*node_, kMira, 147, RaiseYoukon(), false));
  // The question is still pending here: the node goes first, then the camp, and the late answer
  // must find neither and skip the action.
  node_.reset();
  Close();
  answer(true);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
