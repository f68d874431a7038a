// The money panels on a camp system: the static lines held by their viewer, the previewed
// changes of the dynamic panel and the youkon column of the barn's panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/panel/captions.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/static_money_viewers.h"
#include "data/sections/game_variables.h"
#include "tests/camp/camp_panels_fixture.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp::caption_group_t;

// Drives the money panels against a fake camp and reads back what they would draw. The fixture
// stores 500 gold and 8 youkon, then builds the system the viewers attach to. Static lines are
// read from the shared captions, dynamic panels from their rows of text cells. A preview lives as
// long as the handle that change, change_pool or push_target returns, and the newest live handle
// decides what is shown. Tests therefore drop a handle, run a frame and read the panel again.
class CampMoneyViewerTest : public camp_panels::CampPanelsTest {
 protected:
  void SetUp() override {
    CampPanelsTest::SetUp();
    Text(0, 105, "Gold");
    Text(0, 146, "Youkon");
    data::set_ivalue(3, 500);
    data::set_ivalue(4, 8);
    MakeSystem();
  }
  static std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    auto captions = std::dynamic_pointer_cast<camp::captions_t>(camp::shared_captions());
    for (const auto& text : captions->texts()) texts.push_back(text->text().c_str());
    return texts;
  }
  // Takes one cell from each row in line order. A row too short for the cell gives "-", so a
  // missing cell can't pass for an empty one.
  static std::vector<std::string> Column(const caption_group_t& rows, size_t cell) {
    std::vector<std::string> column;
    for (const auto& [line, row] : rows) column.push_back(cell < row.size() ? row[cell].text.c_str() : "-");
    return column;
  }
};

TEST_F(CampMoneyViewerTest, StaticLineLivesWithItsViewer) {
  auto viewer = velkor::pre_shared::make<camp::static_youkon_viewer_t>(*system_);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Gold 500  Youkon 8"});
  viewer.reset();
  Frames(1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CampMoneyViewerTest, NewestLivePreviewIsShown) {
  auto viewer = velkor::pre_shared::make<camp::dynamic_money_viewer_t>(*system_, camp::money_from_ivalue, true);
  EXPECT_EQ(Column(viewer->rows(), 1), (std::vector<std::string>{"500", "", ""}));
  EXPECT_EQ(Column(viewer->rows(), 0), (std::vector<std::string>{"Gold", "", ""}));

  std::shared_ptr<void> older = viewer->change(-120);
  // The newer preview wins even with a change of 0: the loss row reads 0 in white and the result
  // stays 500, although the older -120 is still alive.
  std::shared_ptr<void> newer = viewer->change(0);
  EXPECT_EQ(Column(viewer->rows(), 1), (std::vector<std::string>{"500", "[ffffffff]0", "[ffffc060]500"}));
  // Dropping the newer handle brings the older preview back after a frame: 500 - 120 = 380.
  newer.reset();
  Frames(1);
  EXPECT_EQ(Column(viewer->rows(), 1), (std::vector<std::string>{"500", "[ffff796a]120", "[ffffc060]380"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"500", "Gold", "[ffff796a]120", "", "[ffffc060]380", ""}));

  viewer->set_amount(380);
  older.reset();
  // The last argument holds time still, so the old preview stays on the panel although its handle
  // is gone. The next normal frame clears it.
  Frames(1, 1.0 / 60.0, false);
  EXPECT_EQ(Column(viewer->rows(), 1)[1], "[ffff796a]120") << "nothing moves while time stands";
  Frames(1);
  EXPECT_EQ(Column(viewer->rows(), 1), (std::vector<std::string>{"380", "", ""}));
  EXPECT_EQ(data::get_signed(3), 380);
}

// The stored amount never goes below 0, so neither does the amount a preview promises.
TEST_F(CampMoneyViewerTest, APreviewedLossBeyondTheMoneyShowsZero) {
  data::set_ivalue(3, 0);
  auto viewer = velkor::pre_shared::make<camp::dynamic_money_viewer_t>(*system_, camp::money_from_ivalue, true);
  std::shared_ptr<void> loss = viewer->change(-50);
  EXPECT_EQ(Column(viewer->rows(), 1), (std::vector<std::string>{"0", "[ffff796a]50", "[ffffc060]0"}));
}

TEST_F(CampMoneyViewerTest, YoukonColumnFollowsTheNewestTarget) {
  auto viewer = velkor::pre_shared::make<camp::dynamic_youkon_viewer_t>(*system_);
  for (const auto& [line, row] : viewer->rows()) {
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[2].width + row[3].width + row[4].width, 0u) << "no target: no youkon column";
  }

  std::shared_ptr<camp::dynamic_youkon_viewer_t::modify_t> pool = viewer->change_pool(-3);
  EXPECT_EQ(Column(viewer->rows(), 4), (std::vector<std::string>{"8", "[ffff796a]3", "[ffffc060]5"}));
  EXPECT_EQ(Column(viewer->rows(), 3), (std::vector<std::string>{"Youkon", "", ""}));
  for (const auto& [line, row] : viewer->rows()) {
    EXPECT_EQ(row[2].width, 40u);
    EXPECT_EQ(row[3].width, 50u);
    EXPECT_EQ(row[4].width, 40u);
  }

  // A newer target hides the pool's preview without ending it. It has no change of its own, so
  // find_change(0x21) gives null, while the pool is still found under kPoolTarget.
  auto companion = viewer->push_target(std::make_shared<int32_t>(0x21), true);
  EXPECT_EQ(Column(viewer->rows(), 4), (std::vector<std::string>{"0", "", ""})) << "a companion: value 0";
  EXPECT_EQ(Column(viewer->rows(), 3)[0], "");
  EXPECT_EQ(viewer->rows().at(0)[3].width, 0u);
  EXPECT_EQ(viewer->find_change(0x21), nullptr);
  EXPECT_EQ(viewer->find_change(0), nullptr);
  EXPECT_EQ(viewer->find_change(camp::dynamic_youkon_viewer_t::kPoolTarget), pool);

  companion.reset();
  Frames(1);
  EXPECT_EQ(Column(viewer->rows(), 4)[2], "[ffffc060]5") << "the pool's preview is back";
  // The pool was the last live target, so after the next frame the youkon cells shrink to width 0
  // again.
  pool.reset();
  Frames(1);
  EXPECT_EQ(viewer->rows().at(1)[4].width, 0u) << "no live target: the column goes";
}

}  // namespace
