#pragma once
// The events a motion of the puppet table may carry, by their kind number in the table:
// 0 sound, 1 callback, 2 smoke, 4 show accessory, 5 hide accessory, 6 begin trail.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/event/event.h"
#include "puppet/table/locus_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

class sound_t : public event_t {
 public:
  sound_t(velkor::string_t name, float volume) : name(std::move(name)), volume(volume) {}
  void fire(puppet_t* handle, implement_t& puppet) const override;
  const velkor::string_t name;
  const float volume;
};

class callback_t : public event_t {
 public:
  callback_t(std::int32_t code, double value) : code(code), value(value) {}
  void fire(puppet_t* handle, implement_t& puppet) const override;
  const std::int32_t code;
  const double value;
};

class smoke_t : public event_t {
 public:
  smoke_t(std::int32_t locater, float size_factor, bool raised)
      : locater(locater), size_factor(size_factor), raised(raised) {}
  void fire(puppet_t* handle, implement_t& puppet) const override;
  const std::int32_t locater;  // index into the figure's attach-point names; -1 none
  const float size_factor;
  const bool raised;
};

class sh_accessory_t : public event_t {
 public:
  explicit sh_accessory_t(std::vector<std::int32_t> slots) : slots(std::move(slots)) {}
  const std::vector<std::int32_t> slots;
};

class show_accessory_t : public sh_accessory_t {
 public:
  using sh_accessory_t::sh_accessory_t;
  void fire(puppet_t* handle, implement_t& puppet) const override;
};

class hide_accessory_t : public sh_accessory_t {
 public:
  using sh_accessory_t::sh_accessory_t;
  void fire(puppet_t* handle, implement_t& puppet) const override;
};

class begin_locus_t : public event_t {
 public:
  begin_locus_t(std::int32_t owner, std::shared_ptr<const implement_t::locus_param_t> param)
      : owner(owner), param(std::move(param)) {}
  void fire(puppet_t* handle, implement_t& puppet) const override;
  const std::int32_t owner;  // -1 the figure itself, else an accessory slot
  const std::shared_ptr<const implement_t::locus_param_t> param;
};

}  // namespace velkor::puppet
