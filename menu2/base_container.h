#pragma once
// A list of pointers walked so that the visited code may insert and erase entries: each entry
// carries the stamp of the walk that last visited it, and a change of the list's version sends
// the walk back to the front, where entries already stamped are passed over. No copy, so a walk
// allocates nothing.
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace menu2 {

// The menu framework's widget lock; re-entrant for its owner.
std::recursive_mutex& WidgetsLock();

// Ordering functor that keeps the insertion order.
struct no_operate_t {
  template <class T>
  void operator()(std::deque<std::pair<T, unsigned>>&) const {}
};

template <class T, class SortFunc>
class CBaseContainer {
 public:
  using entry_t = std::pair<T, unsigned>;

  virtual ~CBaseContainer() = default;
  virtual void OnInserted() {}
  virtual void Refresh() {}
  virtual void OnOrderChanged() {}

  bool Insert(T p) {
    std::lock_guard<std::recursive_mutex> lock(WidgetsLock());
    if (p == nullptr || Contains(p)) return false;
    entries.push_front({p, 0u});
    sort_pending = 1;
    BumpVersion();
    OnInserted();
    return true;
  }

  void Erase(T p) {
    std::lock_guard<std::recursive_mutex> lock(WidgetsLock());
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->first == p) {
        entries.erase(it);
        BumpVersion();
        Refresh();
        return;
      }
    }
  }

  bool Contains(T p) const {
    for (const entry_t& e : entries) {
      if (e.first == p) return true;
    }
    return false;
  }

  // Calls `visit` once for every entry present while the walk runs.
  template <class Visit>
  void Walk(Visit visit) {
    std::lock_guard<std::recursive_mutex> lock(WidgetsLock());
    if (++walk_stamp == 0) walk_stamp = 1;
    for (;;) {
      ApplyPendingOrder();
      const unsigned seen_version = version;
      bool restarted = false;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first == nullptr || entries[i].second == walk_stamp) continue;
        entries[i].second = walk_stamp;
        ApplyPendingOrder();
        T target = entries[i].first;
        visit(target);
        ApplyPendingOrder();
        if (version != seen_version) {
          restarted = true;
          break;
        }
      }
      if (!restarted) return;
    }
  }

  size_t Size() const { return entries.size(); }

  uint8_t unused = 0;
  std::deque<entry_t> entries;
  unsigned walk_stamp = 1;
  unsigned version = 1;
  uint8_t sort_pending = 0;

 protected:
  void BumpVersion() {
    if (++version == 0) version = 1;
  }
  void ApplyPendingOrder() {
    if (!sort_pending) return;
    sort_pending = 0;
    SortFunc()(entries);
    OnOrderChanged();
  }
};

}  // namespace menu2
