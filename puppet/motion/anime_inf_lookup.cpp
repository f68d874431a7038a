// A puppet's motion for a name: the figure's own, or one lent the parts of the category's default
// figure (the one without a name) while that is not compiled, or one supplied that plays the
// holder motion of the same name, cached per mode.
#include <memory>
#include <vector>

#include "puppet/implement.h"
#include "puppet/motion/motion_compiler.h"
#include "puppet/table/anime_part.h"
#include "puppet/table/shared_table.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {
namespace {

using anime_inf_t = implement_t::anime_inf_t;
using motion_map_t = implement_t::table_entry_t::motion_map_t;

anime_inf_t* find_in(motion_map_t& motions, const velkor::string_t& name) {
  const auto found = motions.find(name);
  return found != motions.end() ? found->second.get() : nullptr;
}

bool lacks_parts(const anime_inf_t* motion) {
  return motion == nullptr || (motion->source && !motion->source->parts);
}

anime_inf_t* borrow_default_parts(motion_map_t& motions, anime_inf_t* own, const velkor::string_t& name,
                                  implement_t::table_entry_t* category_default) {
  if (category_default == nullptr) return own;
  const anime_inf_t* lender = find_in(category_default->motions, name);
  if (lender == nullptr || !lender->source) return own;
  if (own == nullptr) {
    std::shared_ptr<anime_inf_t>& slot = motions[name];
    slot = std::make_shared<anime_inf_t>();
    own = slot.get();
  }
  if (own->source) own->source->parts = lender->source->parts;
  return own;
}

// Once: one pass of the holder motion. Loop: the holder motion without end.
std::shared_ptr<anime_inf_t> supplied_motion(const velkor::string_t& name, bool loop) {
  anime_part_t part;
  part.flags = anime_part_t::name_flag;
  if (!loop) {
    part.flags |= anime_part_t::count_flag;
    part.set_count(1);
  }
  part.name = name;
  auto motion = std::make_shared<anime_inf_t>();
  motion->source->parts = std::make_shared<std::vector<anime_part_t>>(1, part);
  return motion;
}

anime_inf_t& cached_or_supplied(motion_map_t& cache, const velkor::string_t& name, bool loop) {
  const auto found = cache.find(name);
  if (found != cache.end()) {
    if (found->second) return *found->second;
    cache.erase(found);
  }
  return *cache.emplace(name, supplied_motion(name, loop)).first->second;
}

}  // namespace

implement_t::table_entry_t& implement_t::motion_entry() {
  if (entry != nullptr) return *entry;
  if (!unlisted_entry_) unlisted_entry_ = std::make_unique<table_entry_t>();
  return *unlisted_entry_;
}

implement_t::anime_inf_t& implement_t::get_anime_inf(const velkor::string_t& name, bool loop) {
  table_entry_t& figure = motion_entry();
  anime_inf_t* motion = find_in(figure.motions, name);
  if (lacks_parts(motion)) {
    table_entry_t* category_default = table ? table->find(category, velkor::string_t()) : nullptr;
    motion = borrow_default_parts(figure.motions, motion, name, category_default);
  }
  if (motion == nullptr) motion = &cached_or_supplied(loop ? figure.supplied_loop : figure.supplied_once, name, loop);
  compile_motion(*motion, holder_motions);
  return *motion;
}

double implement_t::anime_length(const velkor::string_t& name) { return get_anime_inf(name, false).marks.length; }

}  // namespace velkor::puppet
