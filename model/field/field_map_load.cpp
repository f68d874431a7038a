/*
 * Loads a field model while two scope guards hold the surroundings steady: one restores the
 * caller's extension, the other lends the model layer the field material set-up. The set-up's
 * findings come back in a context on the stack, and they are merged only for a path that no listed
 * map held before the call.
 */
#include "model/field/field_map.h"

#include <new>
#include <optional>

#include "model/extension/xfile_extend.h"
#include "model/field/field_load_context.h"
#include "model/field/field_render_state.h"
#include "model/field/field_subset_setup.h"
#include "model/instance/model_state.h"
#include "model/instance/model.h"

namespace {

// Puts the caller's extension back as it came, whatever the set-up did to it.
class ExtensionRestore {
 public:
  explicit ExtensionRestore(CXFileExtend* extend) : extend_(extend) {
    if (extend_ != nullptr) saved_ = *extend_;
  }
  ~ExtensionRestore() {
    if (extend_ != nullptr) *extend_ = *saved_;
  }
  ExtensionRestore(const ExtensionRestore&) = delete;
  ExtensionRestore& operator=(const ExtensionRestore&) = delete;

 private:
  CXFileExtend* extend_;
  std::optional<CXFileExtend> saved_;
};

// A field load sets its subsets up with the field material set-up unless another set-up has
// been installed in its place.
class FieldSetupInstalled {
 public:
  // A guard that finds a set-up installed leaves it alone at both ends, so a nested load does not
  // remove the outer one's.
  FieldSetupInstalled() : installed_(ModelLayerState().fieldMaterialSetup == nullptr) {
    if (installed_) ModelLayerState().fieldMaterialSetup = SetupFieldSubset;
  }
  ~FieldSetupInstalled() {
    if (installed_) ModelLayerState().fieldMaterialSetup = nullptr;
  }
  FieldSetupInstalled(const FieldSetupInstalled&) = delete;
  FieldSetupInstalled& operator=(const FieldSetupInstalled&) = delete;

 private:
  bool installed_;
};

}  // namespace

CModel* CFieldMap::Load(const char* path, CXFileExtend* extend, void* user, const D3DXMATRIX* world, bool own_copy,
                        uint32_t mesh_options) {
  SFieldLoadContext context;
  context.extend = extend;
  context.user = user;
  const ExtensionRestore restore(extend);
  // Asked before this map lets go of its own model, so reloading the same path here counts as
  // already loaded and merges nothing.
  const bool already_loaded = FindFieldMapByModelPath(path) != nullptr;

  if (model != nullptr) model->Release();
  // A failed load leaves the map empty rather than with its former model.
  model = nullptr;
  CModel* loaded = new (std::nothrow) CModel;
  if (loaded == nullptr) return nullptr;
  const FieldSetupInstalled installed;
  if (FAILED(loaded->Load(path, 0, &context, world, own_copy, mesh_options))) {
    loaded->Release();
    return nullptr;
  }
  model = loaded;
  if (!already_loaded) MergeFieldLoadIntoRenderState(context);
  return model;
}
