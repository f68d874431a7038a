#pragma once
// Pulse auras: every period a burst of ten particles on a ring around the actor. The countdown
// starts at 0, so the first frame bursts at once, and is set back to the period rather than
// increased by it, so a long frame gives one burst, never several.
#include <cstdint>
#include <memory>

#include "interface/aura/aura.h"
#include "scene/node/advancer.h"
#include "vlib/noncopyable.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class pulse_aura_t : public aura_t, public aura_i, public advancer::node_t {
 public:
  pulse_aura_t(std::weak_ptr<pulse_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
               float particle_size, std::int32_t singly_id, double period);

  void tick(double dt) override;
  void advance(const inputter::state_t& state) override;
  // Bursts one ring at the located point; `located_size` is the ring's size before `scale`.
  virtual void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) = 0;

  double period;
  double countdown = 0.0;
};

class smoke_aura_t : public pulse_aura_t {
 public:
  smoke_aura_t(std::weak_ptr<smoke_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
               float particle_size);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;
};

// The smoke ring set back by one unit along z.
class smoke2_aura_t : public pulse_aura_t {
 public:
  smoke2_aura_t(std::weak_ptr<smoke2_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                float scale, float particle_size);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;
};

class watery_aura_t : public pulse_aura_t {
 public:
  watery_aura_t(std::weak_ptr<watery_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                float scale, float particle_size);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;
};

class red_aura_t : public pulse_aura_t {
 public:
  red_aura_t(std::weak_ptr<red_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
             float particle_size);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;
};

class evasion_aura_t : public pulse_aura_t {
 public:
  evasion_aura_t(std::weak_ptr<evasion_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                 float scale, float particle_size);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;
};

class element_aura_t : public pulse_aura_t {
 public:
  element_aura_t(std::weak_ptr<element_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                 float scale, float particle_size, std::int32_t element);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;

  std::int32_t element;
};

template <int Colour, int SinglyId>
class pulse2_aura_t;

// The coloured ring; the instances below fix its colour and singly record.
template <>
class pulse2_aura_t<0, 0> : public pulse_aura_t {
 public:
  pulse2_aura_t(std::weak_ptr<pulse2_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                float scale, float particle_size, std::int32_t colour, std::int32_t singly_id);
  void emit(const D3DXVECTOR3& point, float scale, float particle_size, float located_size) override;

  std::int32_t colour;
};

template <int Colour, int SinglyId>
class pulse2_aura_t : public pulse2_aura_t<0, 0> {
 public:
  pulse2_aura_t(std::weak_ptr<pulse2_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                float scale, float particle_size)
      : pulse2_aura_t<0, 0>(std::move(self), core, actor, scale, particle_size, Colour, SinglyId) {}
};

}  // namespace velkor::Interface
