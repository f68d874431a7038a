#pragma once
// Watches a marker held hidden while its unit is in sight: once the last hide handle is gone it
// updates the marker with the blind switch cleared, which lights and reveals it, and ends.
#include <memory>

#include "interface/actor/actor.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class implement_t;

class marker_t::watcher_t final : public pre_shared::enable_pre_shared_from_this<watcher_t>,
                                  public suicider::node_t,
                                  public advancer::node_t {
 public:
  // Joins the view's advancers and its core's owner list.
  static std::shared_ptr<watcher_t> start(actor_t& actor, implement_t& view);

  watcher_t(std::weak_ptr<watcher_t> self, std::weak_ptr<actor_t> actor, marker_t* marker, implement_t* view);

  void advance(const inputter::state_t& frame) override;

  std::weak_ptr<actor_t> actor;
  marker_t* marker;
  implement_t* view;
};

}  // namespace velkor::Interface
