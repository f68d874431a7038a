#pragma once
// Models drawn without a field: the field's material set-up decides which subsets take part in
// a pass, so while this guard lives every subset joins group 1 of pass 1 instead.
#include <utility>

#include "model/instance/model_state.h"
#include "model/instance/model_subset.h"

namespace model_test {

class pass_one_subsets_t {
 public:
  pass_one_subsets_t() : saved_(std::exchange(ModelLayerState().fieldMaterialSetup, &join_pass_one)) {}
  ~pass_one_subsets_t() { ModelLayerState().fieldMaterialSetup = saved_; }
  pass_one_subsets_t(const pass_one_subsets_t&) = delete;
  pass_one_subsets_t& operator=(const pass_one_subsets_t&) = delete;

 private:
  static HRESULT join_pass_one(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 1;
    subset->passMask = 1;
    return S_OK;
  }

  SubsetSetupCallback saved_;
};

}  // namespace model_test
