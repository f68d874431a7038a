// Beginning a motion's trail, and the trails in the puppet's update.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "model/instance/model.h"
#include "puppet/accessory.h"
#include "puppet/implement.h"
#include "puppet/locater/frame_locater.h"
#include "puppet/locater/locater.h"
#include "puppet/locus.h"
#include "puppet/player.h"
#include "puppet/table/table_entry.h"
#include "vlib/files/resource_names.h"

namespace velkor::puppet {

namespace {

constexpr int kImageResourceKind = 17;

// Maps each name to a weak reference, so the cache keeps no texture alive: it lives while a trail
// or a default setting holds it. An entry whose texture has gone stays until the next load of that
// name replaces it.
std::unordered_map<std::string, std::weak_ptr<D3DTexture>>& locus_textures() {
  static std::unordered_map<std::string, std::weak_ptr<D3DTexture>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<D3DTexture> implement_t::locus_texture(const velkor::string_t& name) {
  auto& cache = locus_textures();
  const std::string key = name.to_std_string();
  if (auto found = cache.find(key); found != cache.end()) {
    if (auto texture = found->second.lock()) return texture;
  }
  // Reached for an unknown name and also for one whose texture has expired.
  D3DTexture* loaded = nullptr;
  {
    MipLevelScope mip_levels(graphic::mipmap_enabled() ? 3 : 1);
    LoadTexture(GetResourcePathA(kImageResourceKind, key.c_str()), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                &loaded);
  }
  // A failed load is not cached, so the next request for the name tries the file again.
  if (loaded == nullptr) return nullptr;
  // The pointer takes over the reference the load gave and releases it with the last holder.
  std::shared_ptr<D3DTexture> texture(loaded, [](D3DTexture* held) { held->Release(); });
  cache[key] = texture;
  return texture;
}

// The accessory in `slot` when it carries a loaded model.
const implement_t::accessory_t* implement_t::accessory_in_slot(std::int32_t slot) const {
  // The sign is tested before the cast, which would turn a negative slot into a huge index.
  if (!accessories || slot < 0 || static_cast<std::size_t>(slot) >= accessories->size()) return nullptr;
  const accessory_t* accessory = (*accessories)[slot].get();
  return accessory && accessory->model && accessory->model->object ? accessory : nullptr;
}

// A trail samples only while it is the trail of the current motion, which the motion's store
// records; a figure without trail ends in the table gets none.
void implement_t::begin_locus(std::int32_t owner_index, std::shared_ptr<const locus_param_t> param) {
  if (host == nullptr || !param || !player || entry == nullptr || !entry->locus) return;
  motion_store_t* store = motion_store();
  const locus_default_t& defaults = *entry->locus;

  std::unique_ptr<locater_t> ends[2];
  const std::int32_t indices[2] = {defaults.first_end, defaults.second_end};
  for (int i = 0; i < 2; ++i) {
    const std::int32_t index = indices[i];
    // An index out of range, an unnamed point or a slot without a loaded model leaves that end
    // null; the trail is still made with it.
    if (index < 0 || static_cast<std::size_t>(index) >= entry->locaters.size()) continue;
    const velkor::string_t& name = entry->locaters[index];
    if (name.empty()) continue;
    if (owner_index == -1) {
      ends[i] = make_locater(name);
    } else if (const accessory_t* accessory = accessory_in_slot(owner_index)) {
      // The ends follow the accessory's own model for as long as the accessory lives.
      ends[i] = make_frame_locater((*accessories)[owner_index], accessory->model->object, name.c_str());
    }
  }

  if (!loci) loci = std::make_unique<locus_list_t>();
  locus_t::texture_setting_t texture;
  if (param->texture.empty()) {
    // The table's texture is looked up once per puppet, and defaults_set is set even when the load
    // fails, so it is not tried again.
    if (!loci->defaults_set && !defaults.texture.empty()) {
      velkor::string_t upper = defaults.texture;
      loci->default_texture = locus_texture(upper.make_upper());
      loci->default_mode = defaults.texture_mode;
      loci->default_scale = 1.0f;
      loci->defaults_set = true;
    }
    if (loci->defaults_set) texture = {loci->default_texture, loci->default_mode, loci->default_scale};
  } else {
    velkor::string_t upper = param->texture;
    // A motion with its own texture does not take the table's mode; it keeps the setting's initial
    // values unless the lines below replace them.
    texture.texture = locus_texture(upper.make_upper());
  }
  if (param->texture_mode_given) texture.mode = param->texture_mode;
  if (param->texture_scale_given) texture.scale = param->texture_scale;

  auto locus = locus_t::make(host, std::move(ends[0]), std::move(ends[1]), std::move(param), std::move(texture));
  // The store refers to the trail weakly and the live list owns it. Replacing the store's
  // reference makes the former trail stale, but it stays in the list.
  store->locus = locus;
  loci->live.push_back(std::move(locus));
}

std::shared_ptr<implement_t::locus_t> implement_t::current_locus() const {
  if (!player || !player->store) return nullptr;
  return player->store->locus.lock();
}

void implement_t::step_loci(double step) {
  if (!loci) return;
  const std::shared_ptr<locus_t> current = current_locus();
  if (current) current->sample(step);
  std::erase_if(loci->live, [&](const std::shared_ptr<locus_t>& locus) {
    // Without a current trail this holds for each one in the list. A stopped trail is still
    // updated, and leaves the list only when update returns false.
    if (locus != current) locus->stop_sampling();
    return !locus->update(step);
  });
}

}  // namespace velkor::puppet
