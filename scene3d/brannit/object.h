#pragma once
// The scene objects of the effect test scene: a common base with a transform, a colour, a time
// scale, an id, target ids and state flags, and the process-wide list that owns every object.
#include <cstdint>
#include <memory>
#include <vector>

namespace brannit {

struct float3 {
  float x, y, z;
};

struct float4 {
  float x, y, z, w;
};

enum : int32_t { kSpriteObject = 2, kModelObject = 3, kFieldObject = 5, kCameraObject = 6 };

// What an object is initialised from.
struct SObjectDesc {
  uint32_t reserved[2] = {0, 0};
  int32_t kind = 0;
  char name[64] = {};
  char sub_name[32] = {};
  int32_t directions = 0;  // the sprite direction mode
  float scale = 1.0f;      // uniform
  float radius = 0.0f;
  float shadow_height = 0.0f;
  float height_offset = 0.0f;  // added to the drawn height of sprites and models
  float height = 0.0f;
};

class CObject {
 public:
  enum : uint8_t { kActive = 1, kVisible = 2, kDiscard = 4 };

  CObject() = default;
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual void Unload();
  virtual bool Load(const char* name);
  virtual float3 GetBounds();
  virtual void SetPosition(float x, float y, float z);
  virtual void SetPosition(const float3& p);
  virtual void SetOffset(float x, float y, float z);
  virtual void SetOffset(const float3& p);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScale(const float3& s);
  virtual void SetCenter(float x, float y, float z);
  virtual void SetCenter(const float3& c);
  // Note the order: stored as (pitch, yaw, roll).
  virtual void SetRotation(float yaw, float pitch, float roll);
  virtual void SetRotation(const float3& pitch_yaw_roll);
  virtual void SetColor(float r, float g, float b, float a);
  virtual void SetColor(const float4* rgba);
  virtual const float3* GetPosition();
  virtual const float3* GetOffset();
  virtual const float3* GetScale();
  virtual const float3* GetCenter();
  virtual const float3* GetRotation();
  virtual const float4* GetColor();
  virtual void SetYaw(float yaw);
  // One of the eight yaws 0, pi/4, ... 7pi/4; any index wraps into 0..7.
  virtual void SetDirection(int direction);
  virtual float GetYaw();
  virtual int GetDirection();
  virtual void ResetAnimation();
  virtual void PlayAnimation(const char* name, bool loop, double start);
  virtual double GetAnimationLength(const char* name);
  virtual bool HasAnimation(const char* name);
  virtual void SetSpeed(double speed);
  virtual double GetSpeed();
  virtual void Update(double dt);
  virtual void Draw(int pass, int group);
  // The field renderer's shadow layer; draws nothing.
  virtual void DrawShadow();
  virtual void SaveState();
  virtual void RestoreState();

  void Init(const SObjectDesc& source);

  SObjectDesc desc;
  int32_t id = 0;
  std::vector<int32_t> targets;
  uint8_t flags = kActive | kVisible;
  float3 position{0.0f, 0.0f, 0.0f};
  float3 offset{0.0f, 0.0f, 0.0f};
  float3 scale{1.0f, 1.0f, 1.0f};
  float3 center{0.0f, 0.0f, 0.0f};
  float3 rotation{0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
  float4 color{1.0f, 1.0f, 1.0f, 1.0f};
  double speed = 1.0;
};

// Every live scene object, in insertion order; the only strong owner.
std::vector<std::shared_ptr<CObject>>& ObjectList();

std::shared_ptr<CObject> FindObject(const CObject* object);
std::shared_ptr<CObject> FindObjectById(int id);
// A sprite (kind 2) or model (kind 3) object loaded from `name`, listed; empty for other kinds
// or when loading fails.
std::shared_ptr<CObject> CreateObject(int kind, const char* name);
std::shared_ptr<CObject> CreateCamera();

// 0..7, direction 0 at yaw 0 and each next one pi/4 further.
int DirectionFromYaw(float yaw);
// a wrapped into [0, m), computed in double.
float WrapAngle(float a, float m);

}  // namespace brannit
