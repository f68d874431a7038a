#pragma once
// The stage of a scene: field models loaded into the scene's field setting, advanced with the
// effects every update and drawn through the field renderer, whose stages call back here to
// draw the listed objects between the field's layers.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/win/types.h"
#include "scene3d/brannit/object.h"

class CFieldMap;
class D3DTexture;

namespace brannit {

class CFieldObj : public CObject {
 public:
  CFieldObj();
  ~CFieldObj() override;

  void Unload() override;
  // The main field, entry 0 of the parts; false (nothing kept) when it does not load.
  bool Load(const char* name) override;
  void Update(double dt) override;

  // Asked before each stage is drawn; false skips the stage.
  virtual bool OnLayer(int stage, uint32_t flags, int arg);
  // Into `rect` (null: the whole back buffer) of `target` (null: the back buffer).
  virtual void Render(const platform::win::RECT* rect, D3DTexture* target);

  // One more field model placed by `placement`; expires when the parts are unloaded.
  std::weak_ptr<CFieldMap> AddPart(const char* path, const D3DXMATRIX* placement);
  // "<field>_env.txt" beside the field file into the scene's field setting, from the defaults;
  // false (the defaults kept) when it cannot be read.
  static bool LoadFieldEnvironment(const char* field_path);
  // The stage hook's body; always true.
  bool DrawLayer(int stage, uint32_t flags, int arg);

  std::vector<std::shared_ptr<CFieldMap>> parts;

 private:
  // A map holding the model of `name`; the main field reads its material extension, parts do not.
  static std::shared_ptr<CFieldMap> LoadMap(const char* name, bool with_extension, const D3DXMATRIX* placement);
};

}  // namespace brannit
