// Item sheets in the camp's balloon: what an unidentified item shows, the price and stack lines,
// and a skill-bearing item's repeated effects counted on one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/camp_io.h"
#include "camp/describe/describe_item.h"
#include "camp/panel/balloon_viewer.h"
#include "data/sections/game_sections.h"
#include "tests/camp/camp_panels_fixture.h"
#include "tests/camp/item_rows_fixture.h"
#include "widget/font_text.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr int32_t kPotion = 0x06000001;
constexpr int32_t kCharm = 0x0a000001;

// Overrides nothing but the race, which decides whether shortcut keys are listed.
class RaceIo : public velkor::camp::camp_io_t {
 public:
  explicit RaceIo(int32_t race) : race_(race) {}
  int32_t get_player_race() override { return race_; }

 private:
  int32_t race_;
};

class CampDescribeSheetTest : public camp_panels::CampPanelsTest {
 protected:
  void SetUp() override {
    CampPanelsTest::SetUp();
    // The tables are written before the texts because their reload empties the texts. The potion's
    // last argument, 10, is the limit that later shows as "Up to 10".
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kPotion, 6, 0x01 | 0x02, 10),
                                              game_tables::Item(kCharm, 10, 0x01, 1)});
    Text(1, kPotion, "Potion");
    Text(1, kCharm, "Charm");
    Text(0, 201, "Up to %d");
    Text(0, 205, "Heal ");
    Text(0, 216, "Price");
    Text(0, 285, "Str");
    Text(0, 40, "Not yet known");
    MakeSystem();
  }

  std::vector<std::string> Sheet(const velkor::data::item_t& item, int32_t hint = 0) {
    // Holding the returned pointer until the function ends keeps the sheet open while the frames
    // run and the widgets are read.
    std::shared_ptr<void> sheet =
        velkor::camp::describe_item(*system_->balloon_viewer(), *system_->io(), item, 0, hint);
    Frames(3);
    // Texts are copied in widget order, which the test of the complete sheet relies on; other
    // widgets and empty texts are left out.
    std::vector<std::string> texts;
    for (const auto& widget : system_->balloon_viewer()->widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get()))
        if (!text->text().empty()) texts.push_back(text->text().c_str());
    return texts;
  }
};

TEST_F(CampDescribeSheetTest, UnidentifiedItemShowsItsNameAndTheHintOnly) {
  velkor::data::item_t potion = camp_test::MakeItem(kPotion, 3);
  potion.make_unidentified();
  // The hint is a text number: 40 is "Not yet known", expected as the last text of the sheet.
  const std::vector<std::string> texts = Sheet(potion, 40);
  ASSERT_FALSE(texts.empty());
  EXPECT_THAT(texts, Not(Contains("Price"))) << "no price for an unknown item";
  EXPECT_EQ(texts.back(), "Not yet known");
}

TEST_F(CampDescribeSheetTest, UnsellableStackShowsDashesItsValueAndLimit) {
  const std::vector<std::string> texts = Sheet(camp_test::MakeItem(kPotion, 3));
  // The limit comes from the unit record, not from the 3 pieces in the stack. The zero is the
  // value appended to text 205.
  EXPECT_THAT(texts, ElementsAre("Potion", "[3f7f3f]Price", "----", "Heal 0", "Up to 10"));
}

TEST_F(CampDescribeSheetTest, RepeatedSkillEffectsShareOneCountedLine) {
  std::vector<velkor::info::skillinf_t> records;
  for (int n = 0; n < 3; ++n) {
    velkor::info::skillinf_t effect = game_tables::Zeroed<velkor::info::skillinf_t>();
    // The effects belong to the charm because they carry its id. Being identical, they fold into
    // one line: factor 1.2 gives x120%, and three records give x3.
    effect.id = kCharm;
    effect.effect_kind = 3;
    effect.params[1] = 1;
    effect.factors[0] = 1.2f;
    effect.factors[2] = 1.0f;
    records.push_back(effect);
  }
  Write("btSkill", records);
  Text(0, 285, "Str");  // the tables' reload empties the texts
  EXPECT_THAT(Sheet(camp_test::MakeItem(kCharm)), Contains("([3f7f3f]Str[]x120%)x3"));
}

TEST_F(CampDescribeSheetTest, EquipmentInTheBagListsTheAbilitiesItWouldGive) {
  constexpr int32_t kSword = 0x07000001;
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kSword, 7, 0x01, 0x01)});
  // Two equal passives on one sword are written out twice in the ability line, unlike skill
  // effects, which are folded into a count.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kSword, 21), game_tables::Passive(kSword, 21)});
  Text(1, kSword, "Sword");
  Text(0, 214, "<");
  Text(0, 215, ",");
  Text(0, 221, "pierces");
  // Replaces the system made in SetUp, so that the sheet asks an io that reports race 10.
  MakeSystem(nullptr, std::make_shared<RaceIo>(10));
  EXPECT_THAT(Sheet(camp_test::MakeItem(kSword)), Contains("<pierces,pierces")) << "not worn by anyone";
}

TEST_F(CampDescribeSheetTest, ShortcutKeysListKeyTenAsZeroForRaceTenOnly) {
  Text(0, 134, "[%s]");
  // A slot packs the level into the upper 32 bits and the id into the lower. The casts through
  // uint32_t keep a negative value from spreading its sign over the other half. The charm at level
  // 2 becomes 0x000000020a000001.
  auto slot = [](int32_t id, int32_t level) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(level)) << 32) |
                                static_cast<uint32_t>(id));
  };
  auto& slots = velkor::data::shortcuts_section().modify();
  // Keys are numbered one above the slot index, with the tenth written as 0: slots 1 and 9 give
  // "[2, 0]" for level 0, and slot 3 gives "[4]" for level 2. Level 1 matches no slot, so not even
  // the brackets of text 134 appear.
  slots[1] = slot(kCharm, 0);
  slots[3] = slot(kCharm, 2);
  slots[9] = slot(kCharm, 0);
  struct Case {
    int32_t race;
    int32_t id;
    int32_t level;
    const char* text;
  };
  for (const Case& c : {
           Case{10, kCharm, 0, "[2, 0]"},
           Case{10, kCharm, 2, "[4]"},
           Case{10, kCharm, 1, ""},
           Case{10, 0, 0, ""},
           Case{20, kCharm, 0, ""},
       }) {
    RaceIo io(c.race);
    EXPECT_EQ(std::string(velkor::camp::shortcut_keys_text(io, c.id, c.level).c_str()), c.text)
        << c.race << " " << c.level;
  }
}

}  // namespace
