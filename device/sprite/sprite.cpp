/*
 * Manages a sprite's life, its shared file data and its copying. Each sprite enters the sprite
 * list when built and leaves it when destroyed. The data is counted: Load and CopyFrom secure the
 * new reference before dropping the old one, and the destructor drops the last one held. Without
 * data, animation lookups answer that nothing was found.
 */
#include "device/sprite/sprite.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "device/sprite/sprite_list.h"

ISprite::ISprite() : serial(sprite_list::NextSerial()) { sprite_list::Enter(this); }

ISprite::~ISprite() {
  ReleaseSpriteData(data);
  sprite_list::Leave(this);
}

ISprite* ISprite::Create(const char* name, uint32_t mipLevels) {
  auto sprite = std::make_unique<ISprite>();
  // On failure the unique_ptr destroys the sprite, which also takes it off the list; on success
  // the caller owns it.
  if (!sprite->Load(name, mipLevels)) return nullptr;
  return sprite.release();
}

bool ISprite::Load(const char* name, uint32_t mipLevels) {
  // Acquired before the old data is released, so reloading the same file does not drop its last
  // reference in between. On failure the sprite stays as it was.
  SpriteData* loaded = AcquireSpriteData(name, mipLevels);
  if (loaded == nullptr) return false;
  if (loaded != data) {
    // Cursors into another file's codes mean nothing here.
    firstCode = 0;
    inRun = false;
  }
  ReleaseSpriteData(data);
  data = loaded;
  soundCount = loaded->soundCount;
  // Drawing settings return to their defaults, but position and rotation are kept.
  scaleX = scaleY = 1;
  cameraPull = 1;
  colour = 0xFFFFFFFF;
  textureFilter = 1;  // point
  ownerDriven = false;
  return true;
}

int ISprite::FindAnimation(const char* name, int length) const {
  return data ? data->FindAnimation(name, length) : -1;
}

const SpriteAnimation* ISprite::GetAnimation(const char* name) const {
  return data ? data->GetAnimation(name) : nullptr;
}

bool ISprite::SetAnimation(const char* name, uint32_t newFlags, double startTime) {
  return StartAnimation(GetAnimation(name), newFlags, startTime);
}

platform::win::RECT ISprite::GetBounds() const {
  // Without data the right and bottom edges lie before the left and top, which marks an empty
  // area.
  return data ? bounds : platform::win::RECT{0, 0, -1, -1};
}

bool ISprite::NeedsFiltering() const {
  // Pixels map one to one only without rotation or scaling and at whole positions; x = 10.5
  // already needs filtering.
  return !(rotation == 0 && scaleX == 1 && scaleY == 1 && std::trunc(x) == x &&
           std::trunc(y) == y);
}

void ISprite::CopyFrom(const ISprite& other) {
  if (&other == this) return;
  // Counted up before the release, so data that both sprites already share cannot reach zero here.
  if (other.data) ++other.data->refCount;
  ReleaseSpriteData(data);
  data = other.data;
  flags = other.flags;
  scriptX = other.scriptX;
  scriptY = other.scriptY;
  scriptZ = other.scriptZ;
  x = other.x;
  y = other.y;
  z = other.z;
  stepX = other.stepX;
  stepY = other.stepY;
  stepZ = other.stepZ;
  stepsPlanned = other.stepsPlanned;
  stepsDone = other.stepsDone;
  rotation = other.rotation;
  pivot = other.pivot;
  totalTime = other.totalTime;
  runDuration = other.runDuration;
  runTime = other.runTime;
  frameTime = other.frameTime;
  frame = other.frame;
  delay = other.delay;
  inRun = other.inRun;
  runFrames = other.runFrames;
  animationName = other.animationName;
  // These cursors stay meaningful in the copy because both sprites now use the same data.
  firstCode = other.firstCode;
  blockEnd = other.blockEnd;
  frameCursor = other.frameCursor;
  commandCursor = other.commandCursor;
  bounds = other.bounds;
  drawn = other.drawn;
  blendMode = other.blendMode;
  scaleX = other.scaleX;
  scaleY = other.scaleY;
  cameraPull = other.cameraPull;
  colour = other.colour;
  brightness = other.brightness;
  speed = other.speed;
  textureFilter = other.textureFilter;
  ownerDriven = other.ownerDriven;
  pixelsPerUnit = other.pixelsPerUnit;
  depthFactor = other.depthFactor;
  soundCount = other.soundCount;
  std::memcpy(userBlock, other.userBlock, sizeof userBlock);
  // Callbacks come with their user values, so the copy reports to the same receivers as the
  // original.
  timeCallback = other.timeCallback;
  timeUser = other.timeUser;
  endCallback = other.endCallback;
  endUser = other.endUser;
  eventCallback = other.eventCallback;
  eventUser = other.eventUser;
  // The copy takes a new serial of its own instead of the other's.
  serial = sprite_list::NextSerial();
}
