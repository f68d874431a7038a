#pragma once
// The effect test scene: a field with its walk collision, one character standing on it, a camera
// following the character and any number of extra field parts, so that models, sprites, motions
// and effects can be looked at in a real field. The user walks the character over the walk
// collision, turns the camera and plays the character's actions.
#include <cstdint>
#include <memory>
#include <string>

#include "model/collision/walker.h"
#include "scene3d/brannit/game_main.h"
#include "scene3d/brannit/object.h"

class CollisionMesh;

namespace brannit {

class CCameraObj;
class CFieldObj;

enum : int32_t { kEffTestFieldId = -1, kEffTestCharacterId = -10, kEffTestCameraId = -20 };

class CEffTest : public CGameMain {
 public:
  explicit CEffTest(std::string name = "EffTest");
  // Empties the object list and the effect list, and lets go of the collision.
  ~CEffTest() override;

  void Update(double dt) override;
  void Draw() override;
  int OnMessage(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // The field (with "<field>wayB" as its walk collision) and the character standing on it, a
  // camera following it, then 30 updates of 1/30 s. False (with a log line) when the field or
  // the character is missing; what was built stays.
  bool Create(const char* field, const char* character);
  // One more field model placed by scale, yaw-pitch-roll (radians) and translation.
  bool AddObject(const char* name, float x, float y, float z, float sx, float sy, float sz, float rx, float ry,
                 float rz);
  // The user's controls of one update.
  void Input(double step);

  int32_t press_x = -1;
  int32_t press_y = -1;
  uint8_t right_latch = 0;
  uint8_t ready = 1;
  uint8_t wait_release = 0;
  double action_timer = 0.0;
  CollisionMesh* collision = nullptr;
  SWalker walker;
  uint8_t resnap = 0;
  std::weak_ptr<CFieldObj> field;
  std::weak_ptr<CObject> character;
  std::weak_ptr<CCameraObj> camera;

 private:
  bool IsTop() const;
  void FollowCharacter();
  void PlayStand(CObject& figure);
  void Leave();
};

// A walker at `position`, on no face yet.
SWalker MakeWalker(const D3DXVECTOR3& position, float radius, float height);

}  // namespace brannit
