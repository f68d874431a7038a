#pragma once
// Take-along holders: lists of (watch, value) entries that the core's take-along service keeps
// running while anything is left in them. An entry is alive while its watched object exists;
// dead entries are dropped from the back, so a value lives exactly as long as the object that
// asked for it (and no shorter than a live entry behind it).
#include <memory>
#include <utility>
#include <vector>

#include "scene/core/core.h"
#include "scene/holder/holders.h"

namespace velkor::core::TAKE_ALONG_HOLDER {

template <class T>
class take_along_holder_t;

// The part every holder shares: whether the core's take-along service still runs it.
template <>
class take_along_holder_t<void> : public holder_i {
 public:
  bool is_registered() const {
    const std::shared_ptr<implement_i> runner = runner_.lock();
    return runner && runner->alive();
  }

 protected:
  template <class Holder>
  friend std::shared_ptr<Holder> make_registered(core_t& core);

  std::weak_ptr<implement_i> runner_;
};

template <class T>
class take_along_holder_t : public take_along_holder_t<void> {
 public:
  using value_type = T;
  using entry_type = std::pair<std::weak_ptr<const void>, T>;

  bool empty() override { return entries.empty(); }

  void prune() override {
    while (!entries.empty() && is_dead(entries.back().first)) entries.pop_back();
  }

  // An empty watch is expired as well.
  static bool is_dead(const std::weak_ptr<const void>& watch) { return watch.expired(); }

  std::vector<entry_type> entries;
};

// A new holder, already handed to the core's take-along service, which owns it.
template <class Holder>
std::shared_ptr<Holder> make_registered(core_t& core) {
  auto holder = std::make_shared<Holder>();
  holder->runner_ = take_along(core, holder);
  return holder;
}

// The holder behind `slot`, pruned, when it lives and is still registered; otherwise a new
// registered one, which `slot` then observes.
template <class Holder>
std::shared_ptr<Holder> get_or_create(core_t& core, std::weak_ptr<Holder>& slot) {
  std::shared_ptr<Holder> holder = slot.lock();
  if (holder && holder->is_registered()) {
    holder->prune();
    return holder;
  }
  holder = make_registered<Holder>(core);
  slot = holder;
  return holder;
}

// Appends (watch, value) to the holder behind `slot`, making the holder when needed.
template <class Holder>
void take_along_append(core_t& core, std::weak_ptr<Holder>& slot, std::weak_ptr<const void> watch,
                       typename Holder::value_type value) {
  get_or_create(core, slot)->entries.emplace_back(std::move(watch), std::move(value));
}

// Walks the entries front to back: a live entry gets `remake(old value)`, a dead one goes.
template <class Holder, class Remake>
void take_along_reapply(Holder& holder, Remake remake) {
  auto& entries = holder.entries;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    if (Holder::is_dead(entries[at].first)) continue;
    typename Holder::value_type renewed = remake(entries[at].second);
    entries[at].second = std::move(renewed);
    if (kept != at) entries[kept] = std::move(entries[at]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

}  // namespace velkor::core::TAKE_ALONG_HOLDER
