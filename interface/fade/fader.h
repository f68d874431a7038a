#pragma once
// The show and hide requests on one actor. Each request lives as long as its owner object; the
// one with the smallest order (the latest pushed among equals) decides the opacity the figure
// fades toward. With no request left and the figure opaque again the fader leaves the actor.
#include <cstdint>
#include <deque>
#include <memory>

#include "interface/fade/fade_spec.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"

namespace velkor::Interface {

class actor_t;

class fader_t : public pre_shared::enable_pre_shared_from_this<fader_t>, public advancer::node_t {
 public:
  struct request_t {
    std::weak_ptr<const void> owner;
    std::int32_t order = 0;
    bool hide = false;
    double target = 1.0;
    fade_spec_t fade{false};
    fade_spec_t release{false};
  };

  // The actor's fader, made when it has none: its opacity factor joins the puppet and it joins
  // the view's advancers.
  static fader_t& of(actor_t& actor);

  fader_t(std::weak_ptr<fader_t> self, actor_t& actor);

  void push(std::weak_ptr<const void> owner, std::int32_t order, bool hide, fade_spec_t fade, fade_spec_t release,
            double target);
  // Drops dead requests from the front on the way.
  bool front_is_hide();
  double fade_time() const;
  bool instant() const;
  void advance(const inputter::state_t& frame) override;

  std::weak_ptr<actor_t> actor;
  std::shared_ptr<double> opacity;
  std::deque<request_t> requests;
  fade_spec_t last_release{false};
  // The owner of the view's plain hide, which carries none of its own.
  std::shared_ptr<const void> plain_hide;
};

}  // namespace velkor::Interface
