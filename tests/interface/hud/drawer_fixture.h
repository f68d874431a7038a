#pragma once
// A cockpit over a battle core without a battle view, in a temporary program folder whose
// battle configuration and image table the test writes: frames of the core's advancers run
// under a chosen elapsed time, and the core's 2D nodes can be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "device/graphics/resources/image_cache.h"
#include "interface/actor/actor_info.h"
#include "interface/hud/cockpit.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "tests/support/fld_file.h"
#include "tests/support/picture_table.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/tree/packed_writer.h"
#include "widget/screen_box.h"

namespace drawer_test {

class DrawerFixture {
 protected:
  DrawerFixture() {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(program_.path().wstring());
    UnloadTables();
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    cockpit_ = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
    cockpit_->core = core_.get();
  }
  ~DrawerFixture() {
    cockpit_.reset();
    core_.reset();
    UnloadTables();
    SetProgramFolder(L"");
    velkor::widget::game_screen_flag = saved_screen_flag_;
  }

  static void UnloadTables() {
    velkor::battle::config().reset();
    velkor::fld_table<velkor::imageinf_t>().unload();
    velkor::fld_table<velkor::Interface::actorinf_t>().unload();
  }

  // The configuration with these ids as doubles; ids between them read as 0.
  void WriteConfig(const std::map<std::int32_t, double>& values) {
    velkor::tree_array_writer_t writer;
    for (std::int32_t id = 0; id <= values.rbegin()->first; ++id) {
      const auto found = values.find(id);
      writer.write_double(found == values.end() ? 0.0 : found->second);
    }
    const std::vector<std::uint8_t> bytes = writer.finish();
    program_.write("data/btConfig.dat", std::string(bytes.begin(), bytes.end()));
    velkor::battle::config().reset();
  }

  // A one-colour picture bmp\<name>.png under image id `id`, its top-left corner `anchor_x`,
  // `anchor_y` from its position.
  void Picture(std::int32_t id, const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t argb,
               float anchor_x = 0.0f, float anchor_y = 0.0f) {
    ASSERT_TRUE(pictures_.add(program_, id, name, width, height, argb, anchor_x, anchor_y));
  }

  // One frame of the core's advancers.
  void Frame(double elapsed, bool running = true) {
    velkor::inputter::state_t state;
    state.running = running;
    state.dt = elapsed;
    state.elapsed = running ? elapsed : 0.0;
    core_->advancers->advance_all(state);
  }
  void Pass(double seconds, double step = 1.0 / 60.0) {
    for (double passed = 0.0; passed < seconds; passed += step) Frame(step);
  }

  // Where a drawer's bone puts its origin.
  static std::pair<float, float> Origin(const velkor::draw::has_bone_t& node) {
    return {node.bone.matrix->_41, node.bone.matrix->_42};
  }

  bool saved_screen_flag_ = velkor::widget::game_screen_flag;
  test_support::TempFolder program_;
  test_support::PictureTable pictures_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<velkor::Interface::cockpit_t> cockpit_;
};

}  // namespace drawer_test
