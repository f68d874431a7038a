#include "model/stage/stage_loader.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "model/extension/field_extend.h"
#include "model/extension/xfile_extend.h"
#include "model/field_setting.h"
#include "model/instance/model_state.h"
#include "model/stage/stage_files.h"
#include "model/stage/stage_layout.h"
#include "platform/gfx/xfile/xfile_parse_cache.h"

namespace {

constexpr float kDefaultPitch = 0.87266463f;  // 50 degrees
constexpr float kDefaultDistance = 70.0f;
constexpr float kDefaultFov = 0.43633231f;  // 25 degrees

bool LoadSettings(SFieldSetting& setting, const std::string& path) {
  if (CFieldExtend::LoadFile(&setting, path.c_str())) return true;
  setting = SFieldSetting();
  setting.camera.pitch = kDefaultPitch;
  setting.camera.distance = kDefaultDistance;
  setting.perspective.fov = kDefaultFov;
  return false;
}

D3DXMATRIX Translation(const SStagePart& part) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, part.x, part.y, part.z);
  return world;
}

// The part files met in this load that have no extension file beside them: a stage places each
// file hundreds of times and asks for its extension every time. Extension files that exist are
// read again each time, with whatever they report.
class CExtensionLookup {
 public:
  std::unique_ptr<CXFileExtend> Load(const std::string& path) {
    if (without_.contains(path)) return nullptr;
    std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
    if (!extend) without_.insert(path);
    return extend;
  }

 private:
  std::unordered_set<std::string> without_;
};

bool LoadWithExtension(IStagePartSink& sink, CExtensionLookup& extensions, const std::string& path,
                       const D3DXMATRIX& world) {
  const std::unique_ptr<CXFileExtend> extend = extensions.Load(path);
  return sink.LoadPart(path.c_str(), extend.get(), world);
}

}  // namespace

bool LoadStageModels(SStageWork& work, const SStageGrid& grid, const velkor::Xorshift::xorshift128_t& random,
                     int32_t mode, const std::string& folder, const std::string& name, uint32_t field_options) {
  // A stage places a few small files thousands of times: each is parsed once, and the models'
  // sub-layer ranges are taken once all are placed rather than after each.
  const platform::xfile::XFileParseCache parses;
  const SublayerRangesBatch ranges;
  CExtensionLookup extensions;
  bool complete = LoadSettings(*work.setting, StageSettingsPath(folder, name));
  const SStageLayout layout = LayOutStage(grid, FindStageFiles(folder, name), random, mode, field_options);
  complete = complete && layout.complete;

  std::unique_ptr<CXFileExtend> water_extend;
  std::string water_path;
  for (const SStagePart& part : layout.parts) {
    const D3DXMATRIX world = Translation(part);
    if (part.piece == EStagePiece::Water) {
      if (water_path.empty()) {
        water_path = StagePartPath(folder, name, part.piece, part.number, part.letter);
        water_extend = extensions.Load(water_path);
      }
      work.parts->LoadPart(water_path.c_str(), water_extend.get(), world);
      continue;
    }
    const std::string path = StagePartPath(folder, name, part.piece, part.number, part.letter);
    if (LoadWithExtension(*work.parts, extensions, path, world)) continue;
    complete = false;
    if (part.piece == EStagePiece::Passage)
      LoadWithExtension(*work.parts, extensions,
                        StagePartPath(folder, name, EStagePiece::Passage, kStagePassageFallback, 'a'), world);
  }
  return complete;
}
