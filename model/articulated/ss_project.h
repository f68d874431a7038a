#pragma once
// The SpriteStudio project as the figures read it: the members of the project, animation-pack
// and cell-map files, and the index the project cache attaches once a project is loaded (name
// lookups, resolved cell maps, part links, textures). Read-only once the cache hands it out.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlib/any.h"

class D3DTexture;

namespace articulated {

// Attribute kinds by their "tag" names.
enum class SsTag : int {
  CELL, POSX, POSY, POSZ, ROTX, ROTY, ROTZ, SCLX, SCLY, ALPH, PRIO, FLPH, FLPV, HIDE, VCOL, VERT,
  PVTX, PVTY, ANCX, ANCY, SIZX, SIZY, IFLH, IFLV, UVTX, UVTY, UVRZ, UVSX, UVSY, BNDR, USER,
};
inline constexpr int kSsTagCount = 31;

// Key interpolation kinds ("ipType").
enum class SsInterpolation : int {
  invalid = -1, none = 0, linear, hermite, bezier, acceleration, deceleration,
};

inline constexpr int kSsSortPrio = 0;
inline constexpr int kSsSortZ = 1;
inline constexpr int kSsInheritParent = 0;

struct SsCurve {
  float startTime = 0.0f;
  float startValue = 0.0f;
  float endTime = 0.0f;
  float endValue = 0.0f;
  float startKeyTime = 0.0f;
  float endKeyTime = 0.0f;
};

struct SsKeyframe {
  int time = 0;
  SsInterpolation ipType = SsInterpolation::none;
  SsCurve curve;
  any::CAny value;  // texts, and tables and arrays of texts, as the file holds them
};

struct SsAttribute {
  SsTag tag = SsTag::CELL;
  std::vector<SsKeyframe> keys;  // ascending time, one key per time

  // The key with the greatest time not after `frame`, else the first; null without keys.
  const SsKeyframe* KeyAtOrBefore(int frame) const;
  // The first key after `frame`, or null.
  const SsKeyframe* KeyAfter(int frame) const;
};

struct SsPart {
  std::string name;
  int arrayIndex = 0;
  int parentIndex = -1;
  int type = 1;             // null 0, normal 1, text 2, instance 3
  int inheritType = -1;     // parent 0, self 1
  int alphaBlendType = -1;  // mix 0, mul 1, add 2, sub 3
  bool show = true;
  std::array<float, kSsTagCount> ineheritRates{};  // by tag; tags not written inherit nothing
};

struct SsPartAnime {
  std::string partName;
  std::vector<SsAttribute> attributes;

  // Index: the part of that name, and the part animation of the nearest animated ancestor.
  const SsPart* part = nullptr;
  const SsPartAnime* parentAnime = nullptr;
};

struct SsAnimationSettings {
  float fps = 0.0f;
  int frameCount = 0;
  int sortMode = -1;
};

struct SsAnimation {
  std::string name;
  SsAnimationSettings settings;
  // The animation's own sort mode wins over the pack's: set when its settings name one.
  bool overrideSettings = false;
  std::vector<SsPartAnime> partAnimes;
};

struct SsModel {
  std::vector<SsPart> partList;
};

struct SsCell {
  std::string name;
  float pos[2] = {};
  float size[2] = {};
  float pivot[2] = {};
  bool rotated = false;
};

struct SsCellMap {
  std::string name;
  std::string imagePath;
  bool overrideTexSettings = false;
  int wrapMode = -1;    // clamp 0, repeat 1, mirror 2
  int filterMode = -1;  // nearest 0, linear 1
  std::vector<SsCell> cells;

  // Index: cells by exact name (first wins), the texture and the pixel-to-texture scale.
  std::unordered_map<std::string, const SsCell*> cellsByName;
  std::shared_ptr<D3DTexture> texture;
  float uvScale[2] = {};
};

struct SsPackSettings {
  int sortMode = -1;
};

struct SsAnimePack {
  std::string name;
  SsPackSettings settings;
  SsModel Model;
  std::vector<std::string> cellmapNames;
  std::vector<SsAnimation> animeList;

  // Index: animations by upper-cased name (first wins); cell maps parallel to cellmapNames.
  std::unordered_map<std::string, const SsAnimation*> animations;
  std::vector<const SsCellMap*> cellMaps;
};

struct SsProjectSettings {
  std::string imageBaseDirectory;
};

struct SsProject {
  SsProjectSettings settings;
  std::vector<std::string> animepackNames;
  std::vector<std::string> cellmapNames;
  std::vector<std::unique_ptr<SsAnimePack>> packs;       // in animepackNames order
  std::vector<std::unique_ptr<SsCellMap>> cellMaps;      // in cellmapNames order

  // Index: packs by upper-cased name (first wins).
  std::unordered_map<std::string, const SsAnimePack*> packsByName;
};

}  // namespace articulated
