/*
 * Keeps the live maps in one list that the constructor and destructor maintain. The shared render
 * state is reset before the first map is listed and released after the last has left, so nothing
 * may use those resources once the list is empty.
 */
#include "model/field/field_map.h"

#include <new>
#include <string_view>

#include "model/field/field_render_state.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "vlib/text/cp932_case.h"

namespace {

std::list<CFieldMap*>& Maps() {
  static std::list<CFieldMap*> maps;
  return maps;
}

}  // namespace

CFieldMap* CFieldMap::Create() { return new (std::nothrow) CFieldMap; }

CFieldMap::CFieldMap() {
  if (Maps().empty()) ResetFieldRenderState();
  Maps().push_back(this);
}

CFieldMap::~CFieldMap() {
  // The model goes before the shared resources are dropped, while the map is still listed.
  if (model != nullptr) model->Release();
  model = nullptr;
  Maps().remove(this);
  if (Maps().empty()) ReleaseFieldRenderResources();
}

int32_t CFieldMap::Release() {
  const int32_t left = --refCount;
  if (left == 0) delete this;
  return left;
}

std::shared_ptr<CFieldMap> MakeFieldMap() {
  CFieldMap* made = CFieldMap::Create();
  if (made == nullptr) return {};
  // The deleter drops only the reference from Create, so a holder that called AddRef keeps the map
  // alive beyond this pointer.
  return std::shared_ptr<CFieldMap>(made, [](CFieldMap* map) { map->Release(); });
}

const std::list<CFieldMap*>& FieldMapList() { return Maps(); }

CFieldMap* FindFieldMapByModelPath(const char* path) {
  if (path == nullptr) return nullptr;
  const std::string_view wanted(path);
  for (CFieldMap* map : Maps()) {
    if (map->model == nullptr || map->model->object == nullptr || !map->model->object->sourcePath) continue;
    if (SameIgnoringCaseCp932(*map->model->object->sourcePath, wanted)) return map;
  }
  return nullptr;
}
