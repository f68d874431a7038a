#include "puppet/holder/load_puppet_model.h"

#include <new>
#include <utility>

#include "model/instance/model.h"
#include "vlib/files/resource_names.h"

namespace velkor::puppet {

namespace {

constexpr int kModelResourceKind = 20;

}  // namespace

CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options) {
  const char* path = GetResourcePathA(kModelResourceKind, name);
  CModel* model = new (std::nothrow) CModel();
  if (model == nullptr) return nullptr;
  if (FAILED(model->Load(path, 0, nullptr, nullptr, option == 1, mesh_options)) || model->object == nullptr) {
    model->Release();
    return nullptr;
  }
  model->flags &= ~(CModel::kFlagPassDrawn | CModel::kFlagVisible);
  return model;
}

}  // namespace velkor::puppet
