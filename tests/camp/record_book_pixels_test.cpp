// The record book drawn headless: a current companion's row in yellow, a race never met in grey.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/record_book_rows.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_pixels_fixture.h"

namespace {

namespace camp = velkor::camp;

// Draws the record book over a real camp system and counts pixels of exact colours to tell its
// rows apart. The list is built, attached and only then drawn.
class CampRecordBookPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void TearDown() override {
    // The list was built on a raw pointer to the system, so it goes before the base class tears
    // down.
    list_.reset();
    CampPixelsTest::TearDown();
  }

  std::shared_ptr<camp::itemlike_menu_t> list_;
};

TEST_F(CampRecordBookPixelsTest, ACompanionsRowIsDrawnYellowAndAnUnmetRaceGrey) {
  // Makes race 20 a companion; race 21 gets no entry and so stays unmet.
  velkor::data::valets_section().modify()[20].unit_id = 20;
  // Group 1 is indexed by race and group 9 by record number. Wide repeated letters leave well over
  // 20 pixels in the pure text colour.
  get_bt_text_group(1)[20] = "MMMMMMMM";
  get_bt_text_group(9)[102] = "WWWWWWWW";
  const std::vector<velkor::info::racenoinf_t> numbers = {{camp::kThisGameRecordKind, 20, 101},
                                                          {camp::kThisGameRecordKind, 21, 102}};
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                     std::make_shared<camp::camp_io_t>());
  list_ = velkor::pre_shared::make<camp::itemlike_menu_t>(
      system_.get(), camp::node_t::path_t{},
      std::make_unique<camp::record_menu_t::plugin_t>(system_.get(), camp::record_list_kind::book, numbers),
      camp::itemlike_menu_t::decide_t{});
  list_->build();
  ASSERT_NE(list_->menu(), nullptr);
  list_->attach(true);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_GT(Count(0xffffff00), 20) << "the companion's name and numbers";
  EXPECT_GT(Count(0xff808080), 20) << "the race never met";
}

}  // namespace
