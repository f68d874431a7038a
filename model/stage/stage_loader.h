#pragma once
// Loads a battle stage: the stage's field settings, then every part the layout chose, each with
// its material extension, through the part sink at its world position.
#include <cstdint>
#include <string>

#include "model/stage/stage_grid.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/random/xorshift.h"

class CXFileExtend;
struct SFieldSetting;

// Where the parts go: the stage's field map in the game.
class IStagePartSink {
 public:
  virtual ~IStagePartSink() = default;
  // The part at `path` (an X file) with its extension (may be null) placed by `world`; false
  // when it did not load.
  virtual bool LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) = 0;
};

struct SStageWork {
  SFieldSetting* setting;
  IStagePartSink* parts;
};

// True when the settings file and every grid and band part loaded; false when anything was
// missing, after loading all it could. `random` is only copied: the same state gives the same
// stage. A missing settings file leaves the defaults with pitch 50 degrees, distance 70 and a
// field of view of 25 degrees.
bool LoadStageModels(SStageWork& work, const SStageGrid& grid, const velkor::Xorshift::xorshift128_t& random,
                     int32_t mode, const std::string& folder, const std::string& name, uint32_t field_options);
