/*
 * Carries out what the command base classes do when the driver reaches or finishes them. A moment
 * command acts and finishes in one go, while a sustained one enters whichever advancer, draw and
 * render roles its class has into the containers that call it each frame. The actor-bound forms
 * look the unit up when reached, not when made, so the actor may appear after the command was
 * queued.
 */
#include "interface/command/command.h"

#include <algorithm>

#include "interface/command/take_along.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/render.h"
#include "scene3d/has_3d.h"

namespace velkor::Interface {
namespace {

// The 3D render container, when the view has a scene.
render::container_t* render_container(const implement_t& view) {
  return view.scene != nullptr ? view.scene->renders : nullptr;
}

// Enters the command's draw and render roles into their containers.
void insert_draw_roles(command_t& command, const std::shared_ptr<driver::node_t>& self) {
  implement_t& view = *command.owner;
  if (auto* draw = dynamic_cast<draw::node_t*>(&command); draw != nullptr && view.core->draws) {
    // The role pointer shares ownership with the node itself, so no second owner is created for
    // the same object.
    view.core->draws->insert(std::shared_ptr<draw::node_t>(self, draw));
  }
  if (auto* render = dynamic_cast<render::node_t*>(&command)) {
    if (render::container_t* renders = render_container(view)) {
      renders->insert(std::shared_ptr<render::node_t>(self, render));
    }
  }
}

}  // namespace

void moment_command_t::on_drive() {
  // The work is done before the node is marked finished, so whatever finishing sets off finds its
  // effect in place.
  execute();
  finish();
}

void sustained_command_t::on_drive() {
  const std::shared_ptr<driver::node_t> self = shared_from_this();
  if (auto* advance = dynamic_cast<advancer::node_t*>(this)) {
    owner->core->advancers->insert(std::shared_ptr<advancer::node_t>(self, advance));
  }
  insert_draw_roles(*this, self);
}

void sustained_command_t::on_finish() {
  if (auto* advance = dynamic_cast<advancer::node_t*>(this)) owner->core->advancers->remove(advance);
  if (auto* draw = dynamic_cast<draw::node_t*>(this); draw != nullptr && owner->core->draws) {
    owner->core->draws->remove(draw);
  }
  if (auto* render = dynamic_cast<render::node_t*>(this)) {
    if (render::container_t* renders = render_container(*owner)) renders->remove(render);
  }
}

has_actors_t::has_actors_t(std::vector<std::int32_t> units) : units(std::move(units)) {
  // Plain units would name the parameter here, which has already been moved from.
  std::sort(this->units.begin(), this->units.end());
}

void moment_actor_command_t::execute() {
  if (const std::shared_ptr<actor_t> found = owner->find_actor(unit)) act(*found);
}

void sustained_actor_command_t::on_drive() {
  const std::shared_ptr<actor_t> found = owner->find_actor(unit);
  if (!found) {
    // Clearing the cached actor first means that a finish counted as started ends with null. No
    // role has been entered yet at this point.
    actor.reset();
    finish();
    return;
  }
  const std::shared_ptr<driver::node_t> self = shared_from_this();
  if (auto* advance = dynamic_cast<advancer::node_t*>(this)) {
    const std::shared_ptr<advancer::node_t> role(self, advance);
    // A figure that is not there yet cannot carry the command: the core advances it instead.
    if (take_along_list_t* list = take_along ? take_along_list(*found) : nullptr) {
      // The figure's list holds weak pointers, so it does not keep the command alive.
      list->push_back(role);
    } else {
      owner->core->advancers->insert(role);
    }
  }
  insert_draw_roles(*this, self);
  // Cached before start runs, and start comes last, so that the roles and the actor are in place
  // when the derived command begins.
  actor = found;
  start(*found);
}

void sustained_actor_command_t::on_finish() {
  // A started command ends on the actor it began with, even if the unit has another by now; one
  // that never started looks the actor up. The shared pointer keeps the actor alive through end.
  const std::shared_ptr<actor_t> found = started ? actor.lock() : owner->find_actor(unit);
  end(found.get());
}

void sustained_actor_command_t::start(actor_t&) {}
void sustained_actor_command_t::end(actor_t*) {}

std::shared_ptr<actor_t> sustained_actor_command_t::current_actor() {
  return started ? actor.lock() : owner->find_actor(unit);
}

}  // namespace velkor::Interface
