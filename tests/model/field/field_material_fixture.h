#pragma once
// The sample stage's parts loaded as field models with the field material set-up, on a headless
// device with the field settings under the test's control.
#include <memory>
#include <string>

#include "model/extension/xfile_extend.h"
#include "model/field/field_load_context.h"
#include "tests/model/field/field_render_fixture.h"

class CModel;
struct D3DMesh;
struct SModelSubset;

namespace field_test {

class FieldMaterialTest : public FieldRenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string PartPath(const std::string& part) { return "mesh\\map\\STAGE\\SMP01_" + part + ".x"; }

  // The part loaded as a placed model whose subsets are set up with `context`; the model is
  // released by the fixture.
  CModel* LoadPart(const std::string& part, SFieldLoadContext& context);
  // The first container of the model and its first subset record.
  static D3DMesh* Container(CModel* model);
  static SModelSubset* FirstSubset(CModel* model);
  // Releases the loaded models and forgets their objects, so that the next load sets up anew.
  void ReleaseModels();

  bool pixelShader2_ = true;
  bool vertexShader2_ = true;

 private:
  std::vector<CModel*> models_;
};

}  // namespace field_test
