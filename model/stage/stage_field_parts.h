#pragma once
// The stage's parts loaded as field-map models: each part through the field map with its
// material extension, so the field material set-up and the field render state see it, and kept
// alive by the list (each load replaces the map's own model).
#include <memory>
#include <vector>

#include "model/stage/stage_loader.h"

class CFieldMap;
class CModel;

class CStageFieldParts : public IStagePartSink {
 public:
  CStageFieldParts(CFieldMap& map, SFieldSetting* setting, std::vector<std::shared_ptr<CModel>>& models)
      : map_(map), setting_(setting), models_(models) {}

  bool LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) override;

 private:
  CFieldMap& map_;
  SFieldSetting* setting_;
  std::vector<std::shared_ptr<CModel>>& models_;
};
