#pragma once
// What scripts set for the ambient particle scene: the kind of particles with their speed, size,
// rate, texture and spawn area, and the scene's own camera. Both records outlive the scene.
#include <cstdint>
#include <string>

namespace efEffect {

inline constexpr float kSceneRadiansPerDegree = 0.017453292f;
inline constexpr float kSceneDefaultFov = 1.0471976f;  // 60 degrees

enum SceneKind : int32_t {
  kSceneFlakes = 0,
  kSceneFireflies = 1,
  kSceneStreaks = 2,
  kSceneBlueSparks = 3,
  kSceneGreenSparks = 4,
  kSceneNone = 5,  // any other kind spawns nothing
};

struct SSceneInfo {
  int32_t type = kSceneNone;
  float speed = 0.0f;
  float size = 0.0f;
  double rate = 0.0;
  std::string textureName;
  float halfWidthX = 0.0f;
  float top = 0.0f;
  float halfWidthZ = 0.0f;
  float bottom = 0.0f;
};

struct SSceneCamera {
  float fromYaw = 0.0f, fromPitch = 0.0f, fromRoll = 0.0f;
  float toYaw = 0.0f, toPitch = 0.0f, toRoll = 0.0f;
  double duration = 0.0;
  double elapsed = 0.0;
  float fov = 0.0f;  // 0: kSceneDefaultFov
};

SSceneInfo& GetSceneInfo();
SSceneCamera& GetSceneCamera();

bool IsSceneKind(int32_t type);

// Kinds 0 to 4 also reset the area; a null, empty or "*"-led name picks the kind's own texture.
void SetSceneInfo(int32_t type, const char* textureName, float speed, float size, double rate);
void SetSceneArea(float halfWidth, float top, float bottom);
// A duration of 0 turns the camera at once; otherwise it turns from the last target orientation.
void SetSceneCamera(double duration, float yawDegrees, float pitchDegrees, float rollDegrees);
void SetSceneFov(float degrees);

}  // namespace efEffect
