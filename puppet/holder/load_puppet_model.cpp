/*
 * Loads a puppet's model through a field map and hands the caller a reference of its own. The map
 * is either borrowed from a storage, which keeps it for later loads, or created for this load and
 * released after it. A scope object chooses between them and cleans up on each return path.
 */
#include "puppet/holder/load_puppet_model.h"

#include <memory>
#include <string>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "model/extension/xfile_extend.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/instance/model.h"
#include "puppet/load_accelerator.h"
#include "vlib/files/resource_names.h"

namespace velkor::puppet {

namespace {

constexpr int kModelResourceKind = 20;

// CFieldMap is reference counted, so the smart pointer must give up its reference with Release
// instead of deleting the map.
struct map_releaser_t {
  void operator()(CFieldMap* map) const { map->Release(); }
};
using map_ref_t = std::unique_ptr<CFieldMap, map_releaser_t>;

// The map a load goes through: the storage's, marked in use and emptied again on every way out,
// or one of the load's own.
class load_map_t {
 public:
  explicit load_map_t(load_accelerator_storage_t* storage) : storage_(storage) {
    if (storage_ == nullptr) {
      own_.reset(CFieldMap::Create());
      return;
    }
    storage_->used = true;
    // The map stays in the storage after the load, so only the first load creates it; creation may
    // fail, which the loader checks through `get`.
    if (storage_->map == nullptr) storage_->map = CFieldMap::Create();
  }
  ~load_map_t() {
    if (storage_ == nullptr || !storage_->used) return;
    storage_->used = false;
    CFieldMap* map = storage_->map;
    if (map == nullptr) return;
    // Only the contents go: the name, the feature bits in the global field render state and the
    // map's model reference. The map itself stays for the next load.
    map->name.clear();
    FieldRenderState().features = 0;
    if (map->model != nullptr) map->model->Release();
    map->model = nullptr;
  }
  load_map_t(const load_map_t&) = delete;
  load_map_t& operator=(const load_map_t&) = delete;

  CFieldMap* get() const { return storage_ != nullptr ? storage_->map : own_.get(); }

 private:
  load_accelerator_storage_t* storage_;
  map_ref_t own_;
};

}  // namespace

CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options,
                          load_accelerator_storage_t* storage) {
  // Declared first so that it is still in force for the whole load and ends last.
  const MipLevelScope texture_load_mode(velkor::graphic::mipmap_enabled() ? 3 : 1);
  const load_map_t map(storage);
  // Covers both a failed creation in the storage and one of the load's own.
  if (map.get() == nullptr) return nullptr;
  // The path buffers rotate, and the load makes paths of its own.
  const std::string path = GetResourcePathA(kModelResourceKind, name);
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
  CModel* model = map.get()->Load(path.c_str(), extend.get(), nullptr, nullptr, option == 1, mesh_options);
  if (model == nullptr) return nullptr;
  // Taken while the map is still alive: its cleanup at the end of this function releases the map's
  // model reference, and the caller's must survive that.
  model->AddRef();
  // Clears just these two bits and leaves the model's other flags as the load set them.
  model->flags &= ~(CModel::kFlagPassDrawn | CModel::kFlagVisible);
  return model;
}

CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options) {
  // The shared pointer holds the storage for the whole call, as the loader and its map scope work
  // on the raw pointer.
  const std::shared_ptr<load_accelerator_storage_t> storage = get_load_accelerator();
  return load_puppet_model(name, option, mesh_options, storage.get());
}

}  // namespace velkor::puppet
