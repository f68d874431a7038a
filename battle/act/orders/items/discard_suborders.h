#pragma once
// Held objects (an overlay, a light, an effect, a hide request's owner) kept alive until a timing
// point of the running action, then dropped by the command that fires there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/timing_suborder.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::act {

template <int Timing>
class discard_object_t;

template <>
class discard_object_t<0> : public timing_suborder_t<0> {
 public:
  discard_object_t(std::shared_ptr<void> object, std::int32_t timing)
      : timing_suborder_t<0>(timing), object(std::move(object)) {}
  std::string kind() const override { return "discard_object_" + std::to_string(timing); }
  std::vector<std::int32_t> serials() const override { return {}; }
  // The object moves into the command.
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;

  std::shared_ptr<void> object;
};

template <int Timing>
class discard_object_t : public discard_object_t<0> {
 public:
  explicit discard_object_t(std::shared_ptr<void> object) : discard_object_t<0>(std::move(object), Timing) {}
};

template <int Timing>
class discard_objects_t;

template <>
class discard_objects_t<0> : public timing_suborder_t<0> {
 public:
  discard_objects_t(std::vector<std::shared_ptr<void>>&& objects, std::int32_t timing)
      : timing_suborder_t<0>(timing), objects(std::move(objects)) {}
  // Unplayed, the list's room still goes back for the rules' next discards.
  ~discard_objects_t() override { give_back_spare(std::move(objects)); }
  std::string kind() const override { return "discard_objects_" + std::to_string(timing); }
  std::vector<std::int32_t> serials() const override { return {}; }
  // The objects move into the command.
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;

  std::vector<std::shared_ptr<void>> objects;
};

template <int Timing>
class discard_objects_t : public discard_objects_t<0> {
 public:
  explicit discard_objects_t(std::vector<std::shared_ptr<void>>&& objects)
      : discard_objects_t<0>(std::move(objects), Timing) {}
};

}  // namespace velkor::battle::act
