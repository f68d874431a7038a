/*
 * Plays a plain or direction-dependent sprite animation for an object in the 3D scene. Starting an
 * animation stores its name pattern and runs an update, which resolves the direction against the
 * field camera, switches the animation if the resolved name changed, advances its time and copies
 * the object's transform and colour into the sprite. Drawing uses what the last update copied, so
 * a moved or recoloured object needs another update before it shows. An inactive object skips
 * updates but is still drawn while visible.
 */
#include "scene3d/brannit/sprite_object.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/sprite.h"
#include "model/field_setting.h"
#include "scene3d/brannit/object_colour.h"
#include "scene3d/brannit/sprite_direction.h"
#include "vlib/text/cp932_lead_byte.h"

namespace brannit {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr size_t kNameLimit = 31;
constexpr uint32_t kPlayFlags = ISprite::kShown | ISprite::kPlaying;

int no_char_reduce() { return 0; }
int (*char_reduce_link)() = &no_char_reduce;

int keep_going_time(ISprite*, double, void*) { return 1; }
int keep_going_end(ISprite*, double, void*) { return 1; }

std::string cut_to_limit(const std::string& text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    // A two-byte character starting at byte 30 would end at 32, so the name stops at 30 bytes
    // instead of being split.
    if (end + step > kNameLimit) break;
    end += step;
  }
  return text.substr(0, std::min(end, text.size()));
}

bool same_prefix_ignoring_case(const std::string& a, const std::string& b, size_t length) {
  return a.size() >= length && b.size() >= length && strncasecmp(a.c_str(), b.c_str(), length) == 0;
}

// The global sprite advance passes over sprites their owner drives (advance group 1).
int advance_group(const ISprite& sprite) { return sprite.ownerDriven ? 1 : 0; }

}  // namespace

// Null puts the default back, so Load can call the link without testing it.
void SetCharReduceLink(int (*char_reduce)()) { char_reduce_link = char_reduce != nullptr ? char_reduce : &no_char_reduce; }

std::string FormatAnimationName(const std::string& pattern, int number) {
  std::string name = pattern;
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "%d") == 0) {
    name.replace(name.size() - 2, 2, std::to_string(number));
  }
  return cut_to_limit(name);
}

void CSpriteObj::Unload() { sprite.reset(); }

bool CSpriteObj::Load(const char* name) {
  // The old sprite goes first, so a failed load leaves the object without one.
  Unload();
  // A factor of 2^CharReduce; the exponent is kept where the factor fits.
  const int exponent = std::clamp(char_reduce_link(), 0, 31);
  // The factor is global, so it is raised for this creation alone and put back to 1 before the
  // result is tested. An exponent of 2 gives a factor of 4.
  g_TextureReduce = std::max(1u, 1u << exponent);
  ISprite* created = ISprite::Create(name, 1);
  g_TextureReduce = 1;
  if (created == nullptr) return false;
  sprite.reset(created);
  sprite->pixelsPerUnit = 40.0f;
  sprite->ownerDriven = true;
  return true;
}

// Forgetting the running name makes the next update set the animation again even when the name is
// unchanged.
void CSpriteObj::ResetAnimation() { current_animation.clear(); }

void CSpriteObj::PlayAnimation(const char* name, bool loop, double start) {
  animation_pattern = name != nullptr ? name : "";
  if (sprite) sprite->flags = kPlayFlags | (loop ? ISprite::kLoop : 0u);
  // The start time travels as a negative step: a start of 1.5 arrives as -1.5, which the update
  // reads as start 1.5 and an advance of 0. If the resolved name is already running it simply
  // continues, unless ResetAnimation was called before.
  Update(-start);
}

// Gives seconds, so 2500 ms returns 2.5; a null name asks for the sprite's present animation, and
// an unknown one gives 0.
double CSpriteObj::GetAnimationLength(const char* name) {
  if (!sprite || sprite->data == nullptr) return 0.0;
  const SpriteAnimation* entry = nullptr;
  if (name != nullptr) {
    const int index = sprite->FindAnimation(name, -1);
    if (index >= 0 && index < static_cast<int>(sprite->data->animations.size())) entry = sprite->data->GetAnimation(index);
  } else {
    entry = sprite->data->GetAnimation(sprite->animationName.c_str());
  }
  return entry != nullptr ? entry->durationMs * 0.001 : 0.0;
}

bool CSpriteObj::HasAnimation(const char* name) {
  return sprite && sprite->data != nullptr && name != nullptr && sprite->FindAnimation(name, -1) != -1;
}

void CSpriteObj::Update(double dt) {
  if ((flags & kActive) == 0 || !sprite) return;
  const double start = dt < 0.0 ? -dt : dt;
  const double t = GetSpeed() * std::max(0.0, dt);
  const float yaw = GetYaw();
  const float camera_yaw = GlobalFieldSetting().camera.yaw;
  // The difference can be negative, hence the outer wrap: yaw 0.1 against camera 6.2 gives -6.1,
  // which becomes about 0.18.
  float rel = WrapAngle(WrapAngle(yaw, kTwoPi) - WrapAngle(camera_yaw, kTwoPi), kTwoPi);

  std::string name;
  size_t suffix = 0;
  bool mirror;
  const std::string& pattern = animation_pattern;
  if (pattern.size() >= 2 && pattern[pattern.size() - 2] == '%') {
    rel = SnapRelativeAngle(rel, last_angle);
    last_angle = rel;
    const double a = WrapAngle(rel * 57.29578f, 360.0f);
    const sprite_direction_t direction = DirectionForMode(desc.directions, a);
    mirror = direction.mirror;
    name = FormatAnimationName(pattern, direction.number);
    suffix = 2;
  } else {
    last_angle = rel;
    mirror = WrapAngle(rel * 57.29578f, 360.0f) < 180.0f;
    name = cut_to_limit(pattern);
  }
  SetYaw(yaw);

  if (!pattern.empty()) {
    const bool same = !current_animation.empty() && current_animation.size() == name.size() &&
                      strcasecmp(current_animation.c_str(), name.c_str()) == 0;
    if (!same) {
      // Going from "walk_1" to "walk_2" compares the first four characters, "walk", and so keeps
      // the running time. A plain name has no suffix, so it keeps the time only where the running
      // name begins with the whole new name.
      const size_t stem = name.size() >= suffix ? name.size() - suffix : 0;
      const bool same_stem = !current_animation.empty() && same_prefix_ignoring_case(current_animation, name, stem);
      const double from = same_stem ? sprite->totalTime : start;
      sprite->SetAnimation(name.c_str(), sprite->flags, from);
      current_animation = name;
    }
  }
  sprite->timeCallback = &keep_going_time;
  sprite->timeUser = this;
  sprite->endCallback = &keep_going_end;
  sprite->endUser = this;
  if (mirror) {
    sprite->flags |= ISprite::kMirrorX;
  } else {
    sprite->flags &= ~ISprite::kMirrorX;
  }
  // Advancing comes after the switch, so the step counts for the animation just chosen. At speed 2
  // a step of 0.5 advances it by 1.
  sprite->Advance(t);

  const float s = desc.scale;
  sprite->x = position.x + offset.x;
  sprite->y = position.y + offset.y + desc.height_offset;
  sprite->z = position.z + offset.z;
  sprite->scaleX = scale.x * s;
  sprite->scaleY = scale.y * s;
  sprite->colour = PackObjectColour(color);
  sprite->rotation = rotation.z;
}

void CSpriteObj::Draw(int pass, int group) {
  if ((flags & kVisible) == 0 || !sprite || advance_group(*sprite) != group) return;
  // The packed alpha decides, so an alpha of 0.999 rounds to 255 and counts as opaque.
  if ((sprite->colour >> 24) == 255) {
    sprite->Draw3D(pass);
  } else if (pass == 1) {
    // Translucent sprites draw whole after every opaque object.
    sprite->Draw3D(0);
    sprite->Draw3D(1);
  } else if (pass != 0) {
    // Pass 0 draws nothing for a translucent sprite, because pass 1 draws both of its halves.
    sprite->Draw3D(pass);
  }
}

}  // namespace brannit
