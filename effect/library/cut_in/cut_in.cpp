/*
 * Runs the large skill picture from loading to release. The constructor fetches the pictures,
 * through a small cache of their paths, and sets up either the fly-through script or a still pose.
 * From then on an empty key_times marks a still cut-in. Update moves the newest trail slot along
 * the script, advances the band planes and then passes the positions down the trail. The
 * destructor gives back the picture references that the constructor took.
 */
#include "effect/library/cut_in/cut_in.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/kept_textures.h"
#include "effect/billboard/plane_2d.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/cut_in/cut_in_names.h"
#include "effect/library/common/tick_count.h"
#include "effect/resources/texture_format_choice.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/path_is_relative.h"
#include "vlib/files/resource_names.h"

namespace efEffect {
namespace {

constexpr int kLateLayer = 8;
constexpr int kImageKind = 17;
constexpr int kEffectImageKind = 19;

// The picture's path: the image folder's, or the effect folder's for a name still relative.
std::string BuildCutInPicturePath(const std::string& name) {
  std::string path = GetResourcePathA(kImageKind, name.c_str());
  // The second lookup is fed the result of the first, not the bare name.
  if (PathIsRelativeA(path.c_str())) path = GetResourcePathA(kEffectImageKind, path.c_str());
  return path;
}

// Building a path asks the heap some seventy times, and a battle shows the same few pictures
// again and again: the paths of the last few names are kept, for one program folder.
constexpr size_t kKeptPicturePaths = 8;

// A ring of slots: `next` is the one to overwrite, and an empty path marks a slot not used yet.
struct picture_paths_t {
  std::wstring programFolder;
  std::array<std::pair<std::string, std::string>, kKeptPicturePaths> byName;  // name, path
  size_t next = 0;
};

// The reference points into the static cache. It holds until its slot is reused or the program
// folder changes, so use it at once and don't store it.
const std::string& CutInPicturePath(const std::string& name) {
  static picture_paths_t paths;
  const std::wstring& folder = GetProgramFolder();
  if (folder != paths.programFolder) {
    paths = {};
    paths.programFolder = folder;
  }
  for (const auto& [kept, path] : paths.byName) {
    if (!path.empty() && kept == name) return path;
  }
  // Slots are replaced in order of filling, and a hit does not renew a slot. With eight names
  // kept, the ninth new one replaces the first.
  auto& slot = paths.byName[paths.next];
  paths.next = (paths.next + 1) % kKeptPicturePaths;
  slot = {name, BuildCutInPicturePath(name)};
  return slot.second;
}

// One reference, or null when the picture cannot be loaded. A picture let go stays loaded a
// while (kept_textures.h), so the next cut-in finds it instead of decoding the file again.
D3DTexture* LoadCutInPicture(const std::string& name) {
  const std::string& path = CutInPicturePath(name);
  ForgetKeptTexturesOfOldDevices();
  if (D3DTexture* loaded = D3DTexture::Find(path.c_str(), true, D3DFMT_UNKNOWN)) {
    // The caller will release what it gets, so a picture found already loaded needs a reference of
    // its own. Without it, the destructor would give back one that belongs to another holder.
    loaded->AddRef();
    return loaded;
  }
  D3DTexture* texture = nullptr;
  if (FAILED(LoadTexture(path.c_str(), 0, 0, SelectTextureFormat(path.c_str()), D3DPOOL_MANAGED, &texture))) {
    return nullptr;
  }
  return texture;
}

void PlayCutInSounds(bool announce) {
  if (!announce) {
    PlayEffectSound("ef720", 100);
    return;
  }
  PlayEffectSound("ef70z2", 100);
  PlayEffectSound("ef906", 100, 0.9);
  PlayEffectSound("ef907", 100, 0.9);
}

// k is not limited to 0 to 1, so an easing that overshoots carries the picture past its key: from
// 10 to 20, k = 1.1 gives 21.
D3DXVECTOR3 LerpKey(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float k) { return from + (to - from) * k; }

}  // namespace

CCutIn::CCutIn(int picture, int variant, int secondPicture, float alphaIn, const D3DXVECTOR3& position,
               const D3DXVECTOR2& size, bool mirroredIn, bool announce)
    : CEffect(kLateLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppend),
      screen_scale(static_cast<float>(velkor::graphic::content_scale())),
      alpha(alphaIn),
      mirrored(mirroredIn) {
  first_picture = LoadCutInPicture(CutInPictureName(picture, variant));
  if (secondPicture != 0) second_picture = LoadCutInPicture(CutInSecondPictureName(secondPicture, variant));
  if (picture == kFlyThroughPicture) {
    first_offset = D3DXVECTOR2(-20.0f, 110.0f);
    BuildFlyThrough(D3DXVECTOR3(1.0f, 4.0f, 0.0f), D3DXVECTOR3(-5.0f, 1.0f, 0.0f));
  }
  // A still cut-in fills every slot with the same pose, so later shifts change nothing. The test
  // is on the script, not on the picture number, to agree with Update.
  if (key_times.empty()) {
    first_trail_pos.fill(position);
    second_trail_pos.fill(position);
    first_trail_size.fill(size);
    second_trail_size.fill(size);
  }
  PlayCutInSounds(announce);
}

CCutIn::~CCutIn() {
  ReleaseKeepingTexture(std::exchange(first_picture, nullptr));
  ReleaseKeepingTexture(std::exchange(second_picture, nullptr));
}

// Walks the segments, adding up their durations. With durations 0.2 and 0.5, elapsed 0.45 falls in
// segment 1 at t = (0.45 - 0.2) / 0.5 = 0.5. An eased segment reads key i + 1, so the key lists
// need an entry after it.
bool CCutIn::RunMotionScript() {
  double start = 0.0;
  for (size_t i = 0; i < key_times.size(); ++i) {
    const double duration = key_times[i];
    const EaseFn easing = key_easings[i];
    // A hold ends the walk whether or not its time is up, so segments placed after it are never
    // reached.
    if (easing == nullptr) {
      if (elapsed >= start + duration) return false;
      first_trail_pos[0] = key_first_pos[i];
      second_trail_pos[0] = key_second_pos[i];
      flash = key_flash[i];
      return true;
    }
    if (elapsed < start + duration) {
      const float t = static_cast<float>((elapsed - start) / duration);
      first_trail_pos[0] = LerpKey(key_first_pos[i], key_first_pos[i + 1], easing(t));
      second_trail_pos[0] = LerpKey(key_second_pos[i], key_second_pos[i + 1], easing(t));
      // The flash follows plain t, while the positions follow the easing.
      flash = key_flash[i] + (key_flash[i + 1] - key_flash[i]) * t;
      return true;
    }
    start += duration;
  }
  return true;
}

void CCutIn::AdvanceBandPlanes(double dt) {
  for (std::unique_ptr<C2DPlane>& plane : band_planes) {
    if (!plane) continue;
    // The planes' clocks are advanced here. One with a negative elapsed waits until it reaches 0,
    // and one whose Update returns false is destroyed and its slot skipped from then on.
    plane->elapsed += dt;
    if (plane->elapsed >= 0.0 && !plane->Update(dt)) plane.reset();
  }
}

void CCutIn::ShiftTrail(double dt) {
  // Past the last slot every shift copies the same values again: a long frame stops there.
  const uint64_t shifts = std::min<uint64_t>(TickCount(elapsed, dt, trail_interval), kTrailSlots);
  // A trail_length of 10 gives slot 9 as the last one written. A length of 1 or less leaves only
  // slot 0, and nothing is copied.
  const int last = std::clamp(trail_length, 1, kTrailSlots) - 1;
  for (uint64_t n = 0; n < shifts; ++n) {
    // Runs from the oldest slot to the newest so that each value is copied before it is
    // overwritten. The other way round, slot 0 would spread over the whole trail in one shift.
    for (int slot = last; slot >= 1; --slot) {
      first_trail_pos[slot] = first_trail_pos[slot - 1];
      second_trail_pos[slot] = second_trail_pos[slot - 1];
      first_trail_size[slot] = first_trail_size[slot - 1];
      second_trail_size[slot] = second_trail_size[slot - 1];
    }
  }
}

bool CCutIn::Update(double dt) {
  // The script goes first because it writes slot 0, which ShiftTrail then copies on. The other
  // order would leave the trail one frame behind.
  if (!key_times.empty() && !RunMotionScript()) return false;
  AdvanceBandPlanes(dt);
  ShiftTrail(dt);
  return true;
}

}  // namespace efEffect
