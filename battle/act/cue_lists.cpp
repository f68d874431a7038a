#include "battle/act/cue_lists.h"

#include <memory_resource>
#include <mutex>

#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

using cue_list_t = std::vector<sound::voice_t>;

struct kept_lists_t {
  std::mutex mutex;
  std::vector<cue_list_t*> spare;
};

// Never destroyed, as the driver's pool: a command may still hold a list while the process ends.
kept_lists_t& kept_lists() {
  static kept_lists_t* const lists = new kept_lists_t();
  return *lists;
}

void hand_back(cue_list_t* list) {
  list->clear();
  kept_lists_t& kept = kept_lists();
  const std::lock_guard<std::mutex> lock(kept.mutex);
  kept.spare.push_back(list);
}

cue_list_t* take_list() {
  kept_lists_t& kept = kept_lists();
  const std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.spare.empty()) return new cue_list_t();
  cue_list_t* list = kept.spare.back();
  kept.spare.pop_back();
  return list;
}

}  // namespace

std::shared_ptr<cue_list_t> one_cue_list(const sound::voice_t& cue) {
  cue_list_t* list = take_list();
  list->push_back(cue);
  return std::shared_ptr<cue_list_t>(list, hand_back, std::pmr::polymorphic_allocator<cue_list_t>(driver::node_pool()));
}

}  // namespace velkor::battle::act
