#pragma once
// The stage's parts as placed models: each part its own model instance at its world position,
// listed with one reference. Placements of one part file share the file's loaded object.
#include <memory>
#include <vector>

#include "model/instance/model.h"
#include "model/stage/stage_loader.h"

class CStageModelList : public IStagePartSink {
 public:
  // The extension is not applied: it reaches the material set-up through a field map's load
  // context, which a plain list of models has not.
  bool LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) override;

  std::vector<std::shared_ptr<CModel>> models;
};
