#pragma once
// A camp over small record tables with companions written by the test: the companion lists open
// from the command menu, questions and notices are recorded, and sounds are heard through the
// fake shell.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/sections/game_variables.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "tests/data/game_tables_fixture.h"

namespace valet_menus {

namespace camp = velkor::camp;
namespace data = velkor::data;

constexpr uint32_t kMoney = 3;
constexpr uint32_t kYoukonStock = 4;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xff808080u;
constexpr uint32_t kYellow = 0xffffff00u;

class ValetMenusTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    load_bt_text();
    camp::install_notice_opener([this](const std::string& text, std::function<void()> closed, double) {
      notices.push_back(text);
      close_notice = std::move(closed);
      return std::make_shared<int>(0);
    });
    links_before_ = camp::menu_dialog_links();
    camp::menu_dialog_links_t links = links_before_;
    links.query = [this](const char* text, const char*, std::function<void(bool)> answered) {
      questions.push_back(text);
      answer = std::move(answered);
      return true;
    };
    camp::set_menu_dialog_links(links);
  }
  void TearDown() override {
    Close();
    answer = nullptr;
    close_notice = nullptr;
    camp::set_menu_dialog_links(links_before_);
    camp::install_notice_opener(nullptr);
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  // A companion record of the race; `transient` ones leave after one expedition.
  static data::valet_record_t& Companion(int32_t race, int32_t level = 1, bool transient = false) {
    data::valet_record_t& record = data::valets_section().modify()[race];
    record.unit_id = race;
    record.grows = transient;
    record.level.level = record.level.highest = level;
    return record;
  }
  // The configuration with these ids and the level caps at their defaults (ids left out below the
  // highest read 0; the companion level limit, id 7, is read once per process).
  void WriteValetConfig(std::map<int32_t, game_tables::ConfigValue> values) {
    values.emplace(6, 100);
    values.emplace(7, 99);
    values.emplace(8, 100);
    WriteConfig(values);
  }
  static void Text(int32_t group, int32_t id, const std::string& text) { get_bt_text_group(group)[id] = text; }

  // The list of the command, opened from the command menu as the player opens it.
  std::shared_ptr<camp::itemlike_menu_t> Open(int32_t command) {
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    root_ = velkor::pre_shared::make<camp::command_menu_t>(camp::running_camp_system(), camp::node_t::path_t{});
    root_->build();
    root_->decide(nullptr, any::CAny(command), Fresh(), false);
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    return list_;
  }
  void Close() {
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  // The menu node that has the focus now.
  template <class Node>
  std::shared_ptr<Node> Focused() {
    return camp::focus_stack.empty() ? nullptr : std::dynamic_pointer_cast<Node>(camp::focus_stack.back().lock());
  }
  // The races of the list's companion rows, in order.
  std::vector<int32_t> Races() {
    std::vector<int32_t> races;
    list_->menu()->for_each_row([&races](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      if (const auto* row = camp::boxed<camp::row_payload_t>(payload)) races.push_back(row->first->key().first);
      return true;
    });
    return races;
  }
  // Decides the first row whose payload passes the test; false when there is none.
  template <class Test>
  bool Decide(camp::menu_node_t& menu, Test test) {
    const camp_test::FoundRow row = camp_test::FindRow(menu, test);
    if (row.item == nullptr) return false;
    fakes_.shell.effects.clear();
    menu.decide(row.item, row.payload, Fresh(), false);
    return true;
  }
  bool DecideRace(int32_t race) {
    return Decide(*list_, [race](const any::CAny& row) {
      const auto* data = camp::boxed<camp::row_payload_t>(row);
      return data != nullptr && data->first->key().first == race;
    });
  }
  static bool DecideInt(camp::menu_node_t& menu, int64_t value, ValetMenusTest& test) {
    return test.Decide(menu, [value](const any::CAny& row) {
      return row.type() == any::CAny::int_type && row.int_value() == value;
    });
  }
  // Colour of each row with an integer payload, in order: {payload, colour}.
  static std::vector<std::pair<int64_t, uint32_t>> IntRows(camp::menu_node_t& menu) {
    std::vector<std::pair<int64_t, uint32_t>> rows;
    menu.menu()->for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
      if (payload.type() == any::CAny::int_type) rows.push_back({payload.int_value(), main.colour});
      return true;
    });
    return rows;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }
  std::vector<std::string>& Sounds() { return fakes_.shell.effects; }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<camp::camp_io_t> io_ = std::make_shared<camp::camp_io_t>();
  std::shared_ptr<camp::command_menu_t> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  std::vector<std::string> notices;
  std::vector<std::string> questions;
  std::function<void(bool)> answer;
  std::function<void()> close_notice;

 private:
  camp::menu_dialog_links_t links_before_;
};

}  // namespace valet_menus
