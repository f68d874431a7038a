// The cooking skill of the skill list opens the food list over the bag, titled with the skill's
// name; other skills are used at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/item_target_lists.h"
#include "camp/menu/skill_menus.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "tests/scene/scene_fakes.h"

namespace {

namespace camp = velkor::camp;
namespace info = velkor::info;

constexpr int32_t kCooking = 0x10050008;
constexpr int32_t kOther = 0x10050009;

// Lets every skill through and records the id of each one used, so a test can tell a skill that
// was used from one that merely opened a list.
class CookingIo : public camp::camp_io_t {
 public:
  bool can_use_skill(const info::skillinf_t*) override { return true; }
  int32_t use_skill_or_attack(const info::skillinf_t* skill, frame_t) override {
    used.push_back(skill->id);
    return scheduled;
  }

  std::vector<int32_t> used;
};

class CampCookingListTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    load_bt_text();
    std::vector<info::skillinf_t> skills;
    for (int32_t id : {kCooking, kOther}) {
      auto record = game_tables::Zeroed<info::skillinf_t>();
      record.id = id;
      skills.push_back(record);
    }
    Write<info::skillinf_t>("btSkill", skills);
    get_bt_text_group(1)[kCooking] = "Cook";
  }
  // The menus are released before the process body they were opened under. The focus stack and the
  // current system are globals that outlive the fixture, so they are emptied here before the next
  // test starts its own camp.
  void TearDown() override {
    skills_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  // Decides the skill's row of the skill list; answers the decide's result.
  int32_t DecideSkill(int32_t skill) {
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    // The running system exists only once the process has started; the root menu, the list plugin
    // and the decided row all take this pointer.
    camp::system_t* system = camp::running_camp_system();
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system, camp::node_t::path_t{}, 1);
    root_->build();
    velkor::inputter::state_t state;
    state.fresh = true;
    camp::open_item_list(*root_, std::make_unique<camp::skill_menu_t::plugin_t>(system), state);
    // The focus stack holds weak pointers and the newest menu is at its back. Locking it into the
    // member keeps the skill list alive for the decide and lets the test compare it with whatever
    // is on top afterwards.
    skills_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    EXPECT_NE(skills_, nullptr);
    fakes_.shell.effects.clear();
    // The row is built directly from the skill id instead of being looked up in the list, so the
    // result does not depend on which rows the list holds.
    return camp::skill_menu_t::data_t(system, skill).decide(*skills_, nullptr, state, false);
  }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<CookingIo> io_ = std::make_shared<CookingIo>();
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::itemlike_menu_t> skills_;
};

TEST_F(CampCookingListTest, TheCookingSkillOpensTheFoodListAndOthersAreUsed) {
  EXPECT_EQ(DecideSkill(kCooking), 0);
  auto top = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(top, nullptr);
  // Had the decide opened nothing, the back of the stack would still be the skill list.
  ASSERT_NE(top, skills_) << "a list opened over the skills";
  auto* food = dynamic_cast<camp::food2sweets_menu_t::plugin_t*>(&top->plugin());
  ASSERT_NE(food, nullptr);
  EXPECT_EQ(food->skill_id, kCooking);
  EXPECT_EQ(std::string(food->title().c_str()), "Cook");
  EXPECT_TRUE(io_->used.empty()) << "opening the list uses nothing";
  // The second decide starts a camp process of its own, so the first is taken down in the same
  // order as in TearDown. The skill table and the texts are left in place for it.
  skills_.reset();
  root_.reset();
  camp::camp_process().release_body();
  camp::focus_stack.clear();
  camp::current_system.reset();

  EXPECT_EQ(DecideSkill(kOther), camp::camp_io_t::scheduled);
  // The io object is shared by both decides, so a single entry also proves that the cooking skill
  // was not used in the first one.
  EXPECT_EQ(io_->used, std::vector<int32_t>{kOther});
}

}  // namespace
