#pragma once
// A battle view over a core and a 3D scene whose camera stands still unless a command or the
// regard moves it: its field camera looks at the origin, its default speeds are (3, 4, 5).
#include <gtest/gtest.h>

#include <memory>

#include "battle/core/actor_init.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"

namespace camera_test {

class CameraViewTest : public ::testing::Test {
 protected:
  CameraViewTest() {
    velkor::render_state_t::data_t& data = camera();
    data.base.camera = velkor::graphic::raw_camera_t{0.0f, 0.0f, 0.0f, 0.5f, 0.6f, 70.0f};
    data.base.perspective = _FLDPERS{0.2f, 1.5f, 1.0f, 2000.0f};
    data.current = data.base;
    data.target_camera = std::make_shared<velkor::graphic::raw_camera_t>(data.base.camera);
    data.target_perspective = std::make_shared<_FLDPERS>(data.base.perspective);
    *data.camera_speed = velkor::graphic::raw_camera_t{3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  }

  void run(const velkor::Interface::interface_t::command_t& command) { facade_->first_driver().push(command); }
  // One frame of the core: the queues, the other nodes, then the view's regard step.
  void frame(double seconds = 1.0 / 60.0) {
    velkor::inputter::state_t state;
    state.elapsed = seconds;
    state.running = true;
    core_->advancers->advance_all(state);
  }
  velkor::render_state_t::data_t& camera() { return *scene_->state->data; }
  velkor::Interface::implement_t& view() { return *facade_->view; }
  // The camera as it stands now (what the regard measures from).
  void place_camera(float x, float y, float z) {
    camera().current.camera.targetX = x;
    camera().current.camera.targetY = y;
    camera().current.camera.targetZ = z;
  }
  D3DXVECTOR3 look_at_target() { return camera().target_camera->target(); }
  D3DXVECTOR3 look_at_speeds() {
    const velkor::graphic::raw_camera_t& speeds = camera().current.camera_speed;
    return {speeds.targetX, speeds.targetY, speeds.targetZ};
  }

  // An actor without figure at a world point, registered under the unit.
  std::shared_ptr<velkor::Interface::actor_t> add_actor(std::int32_t unit, const D3DXVECTOR3& point) {
    velkor::Interface::unit_actor_init_t record;
    record.unit = gameid::UNIT_ID(unit);
    velkor::Interface::actor_creation_t creation;
    creation.view = facade_->view;
    auto actor = velkor::pre_shared::make<velkor::Interface::actor_t>(record, creation);
    actor->set_position(point);
    view().actors[unit] = actor;
    return actor;
  }

  std::shared_ptr<velkor::core::core_t> core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  std::unique_ptr<velkor::core::has_3d_t> scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
  std::unique_ptr<velkor::Interface::view_facade_t> facade_ = std::make_unique<velkor::Interface::view_facade_t>(
      velkor::Interface::implement_t::links_t{core_.get(), scene_.get(), nullptr, nullptr}, *core_->advancers);
};

}  // namespace camera_test
