/*
 * Keeps the settings and the camera that the ambient scene works from, each in a function-local
 * static made on first call. The setters write straight into these records, and later spawns and
 * view changes read them, so particles already made keep what they started with. A custom area has
 * to be set after SetSceneInfo, which overwrites it for a valid kind.
 */
#include "effect/scene/scene_info.h"

namespace efEffect {

SSceneInfo& GetSceneInfo() {
  static SSceneInfo info;
  return info;
}

SSceneCamera& GetSceneCamera() {
  static SSceneCamera camera;
  return camera;
}

bool IsSceneKind(int32_t type) { return type >= kSceneFlakes && type <= kSceneGreenSparks; }

void SetSceneInfo(int32_t type, const char* textureName, float speed, float size, double rate) {
  SSceneInfo& info = GetSceneInfo();
  info.type = type;
  info.speed = speed;
  info.size = size;
  info.rate = rate;
  // An invalid kind leaves the earlier area in place; fireflies get a height of 40 (20 to -20),
  // the others 100.
  if (IsSceneKind(type)) {
    info.halfWidthX = 50.0f;
    info.halfWidthZ = 50.0f;
    info.top = type == kSceneFireflies ? 20.0f : 50.0f;
    info.bottom = type == kSceneFireflies ? -20.0f : -50.0f;
  }
  if (textureName != nullptr && textureName[0] != '\0' && textureName[0] != '*') {
    info.textureName = textureName;
  } else {
    info.textureName = type == kSceneFireflies ? "firefly" : "ball_02";
  }
}

void SetSceneArea(float halfWidth, float top, float bottom) {
  SSceneInfo& info = GetSceneInfo();
  info.halfWidthX = halfWidth;
  info.halfWidthZ = halfWidth;
  info.top = top;
  info.bottom = bottom;
}

void SetSceneCamera(double duration, float yawDegrees, float pitchDegrees, float rollDegrees) {
  SSceneCamera& camera = GetSceneCamera();
  const float yaw = yawDegrees * kSceneRadiansPerDegree;
  const float pitch = pitchDegrees * kSceneRadiansPerDegree;
  const float roll = rollDegrees * kSceneRadiansPerDegree;
  if (duration != 0.0) {
    // This must run before the targets are overwritten below. A turn to yaw 90 that is interrupted
    // by one to yaw 45 restarts from 90, even if the first was only half done.
    camera.fromYaw = camera.toYaw;
    camera.fromPitch = camera.toPitch;
    camera.fromRoll = camera.toRoll;
  } else {
    camera.fromYaw = yaw;
    camera.fromPitch = pitch;
    camera.fromRoll = roll;
  }
  camera.toYaw = yaw;
  camera.toPitch = pitch;
  camera.toRoll = roll;
  camera.duration = duration;
  camera.elapsed = 0.0;
}

void SetSceneFov(float degrees) { GetSceneCamera().fov = degrees * kSceneRadiansPerDegree; }

}  // namespace efEffect
