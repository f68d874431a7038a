// A cursor step describes its row again: the balloon reuses what the sheets that went used, so a
// sheet shows its own texts, never a part of the sheet before it, and once the rows' texts have
// been seen a step allocates nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/describe/describe_text.h"
#include "camp/panel/balloon_viewer.h"
#include "tests/camp/camp_panels_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;
using camp::balloon_viewer_t;

// Replaces one described row by the next and reads back what the balloon shows, by picking the
// font texts out of its widget list in order. A sheet lives as long as the pointer that describing
// it returned, so dropping that pointer is what gives up its parts. What is shown changes only as
// frames run, so each check of the texts comes after a call of Frames.
class CampBalloonReuseTest : public camp_panels::CampPanelsTest {
 protected:
  balloon_viewer_t& Balloon() { return *system_->balloon_viewer(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& widget : Balloon().widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get())) texts.push_back(text->text().c_str());
    return texts;
  }
};

TEST_F(CampBalloonReuseTest, ASheetOnReusedStorageShowsOnlyItsOwnTexts) {
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  std::shared_ptr<void> kept = camp::describe_text_pair(balloon, "kept", "under", false, false);
  std::shared_ptr<void> row = camp::describe_text_pair(balloon, "Potion", "Heals/a little", false, false);
  Frames(2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Potion", "Heals", "a little"}));

  // The sheets differ in their number of lines, 1, 3, 3 and 2 after a first one with 3, so a part
  // left over from a longer sheet would show up as an extra text. An empty body adds no line.
  struct step_t {
    const char* title;
    const char* body;
    std::vector<std::string> shown;
  } steps[] = {
      {"Ether", "", {"Ether"}},
      {"Potion", "Heals/a little", {"Potion", "Heals", "a little"}},
      {"Sword", "Sharp\r\nand long", {"Sword", "Sharp", "and long"}},
      {"Shield", "Round", {"Shield", "Round"}},
  };
  for (const step_t& step : steps) {
    // The old sheet has to go before the new one is described. A plain assignment would describe
    // first and release afterwards, and no storage would be free for reuse.
    row.reset();
    row = camp::describe_text_pair(balloon, step.title, step.body, false, false);
    Frames(2);
    EXPECT_EQ(Texts(), step.shown) << step.title;
  }
  row.reset();
  Frames(2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"kept", "under"})) << "the older live sheet is back";
}

TEST_F(CampBalloonReuseTest, DescribingTheRowsAgainAllocatesNothing) {
  MakeSystem();
  balloon_viewer_t& balloon = Balloon();
  // Built before the counting starts, so making these strings is not part of the count.
  const velkor::string_t titles[] = {"Potion", "Ether", "Sword"};
  const velkor::string_t bodies[] = {"Heals a few wounds.", "Restores/some MP", "Sharp\nand long"};
  std::vector<std::shared_ptr<void>> held;
  // Room for the one handle; clear keeps the capacity, so push_back in a step does not allocate.
  held.reserve(1);
  auto step = [&](int row) {
    held.clear();
    held.push_back(camp::describe_text_pair(balloon, titles[row % 3], bodies[row % 3], false, false));
    Frames(1);
  };
  // Four passes over the three rows warm up the storage. The counter is created only after them,
  // and the next 30 steps make ten more passes over the same rows.
  for (int row = 0; row < 12; ++row) step(row);
  const test_support::AllocationCount allocations;
  for (int row = 0; row < 30; ++row) step(row);
  EXPECT_EQ(allocations.count(), 0);
}

}  // namespace
