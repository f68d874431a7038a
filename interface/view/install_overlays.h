#pragma once
// What the view's parts over the actors hand each other once at start-up: the emotion marks to
// the mark auras.
namespace velkor::Interface {

void install_actor_overlays();

}  // namespace velkor::Interface
