/*
 * Finds or loads an effect's model and gives it back through the kept models. LoadEffectModel
 * tries the key first and only then works out a path, so a shared model costs no file search.
 */
#include "effect/resources/effect_model.h"

#include <optional>
#include <string>
#include <utility>

#include "effect/resources/effect_resource_path.h"
#include "effect/resources/effect_texture_reduce.h"
#include "model/object/d3d_object.h"
#include "model/object/kept_models.h"
#include "platform/gfx/mesh/d3dx_mesh.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr int kObjectMeshKind = 24;
constexpr int kEnemyMeshKind = 25;

std::optional<std::string> ModelPath(const char* name) {
  std::optional<std::string> path = EffectResourcePath("LoadEffectModel", kObjectMeshKind, name);
  // A refused name, null included, returns before `name[0]` is read. Names with a leading
  // backslash have no second folder to try.
  if (!path || name[0] == '\\') return path;
  FileFindDataA info;
  int inArchive = 0;
  if (FindFileInfo(path->c_str(), &info, &inArchive)) return path;
  return EffectResourcePath("LoadEffectModel", kEnemyMeshKind, name);
}

}  // namespace

bool LoadEffectModel(D3DObject** slot, const char* name, const char* key) {
  if (slot == nullptr) return false;
  *slot = nullptr;
  // Comes before the lookup by key, so that models kept from an old device are dropped before one
  // could be shared.
  ForgetKeptModelsOfOldDevices();
  if (key != nullptr) {
    if (D3DObject* loaded = D3DObject::Find(key)) {
      loaded->AddRef();
      *slot = loaded;
      return true;
    }
  }
  const std::optional<std::string> path = ModelPath(name);
  if (!path) return false;
  // Must live until Create returns, since the reduced size holds only within this scope.
  EffectTextureReduceScope reduce;
  const bool loaded = SUCCEEDED(D3DObject::Create(slot, path->c_str(), D3DXMESH_MANAGED));
  if (loaded && key != nullptr) (*slot)->SetName(key);
  return loaded;
}

void ReleaseEffectModel(D3DObject** slot) {
  if (slot == nullptr) return;
  // The slot is emptied before the reference is given up, so it never points at a released model.
  ReleaseKeepingModel(std::exchange(*slot, nullptr));
}
