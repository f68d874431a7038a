/*
 * Asks the figure's face controller for a face and stores the returned request in the actor, whose
 * hold on it keeps the face in force.
 */
#include "interface/state/face.h"

#include "interface/actor/actor.h"
#include "puppet/face_controller.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

void change_face(actor_t& actor, std::int32_t face) {
  puppet::implement_t* figure = actor.puppet ? actor.puppet->get() : nullptr;
  auto* faces = figure != nullptr ? dynamic_cast<puppet::implement_t::face_controller_t*>(figure->face_controller.get())
                                  : nullptr;
  // The new request is pushed before the assignment lets go of the old one.
  actor.face = faces != nullptr ? faces->push_face(face) : nullptr;
}

}  // namespace velkor::Interface
