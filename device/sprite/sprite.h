#pragma once
// One on-screen instance of a sprite animation file: it shares the file's SpriteData, plays
// one named animation at a time by interpreting its compiled codes against elapsed time, moves
// as the script says, fires script events and sounds, and draws its current frame flat on the
// screen. Every live sprite is in one global list that the frame advances and draws.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "device/sprite/sprite_data.h"
#include "platform/win/types.h"

class ISprite;
struct SpriteScreenRect;

// Each returns 0 to stop processing.
using SpriteTimeCallback = int (*)(ISprite* sprite, double dt, void* user);
using SpriteEndCallback = int (*)(ISprite* sprite, double runTime, void* user);
using SpriteEventCallback = int (*)(ISprite* sprite, int event, void* user);

class ISprite {
 public:
  // Flag bits.
  static constexpr uint32_t kShown = 0x1;  // the frame draws it unless its owner does
  static constexpr uint32_t kMirrorX = 0x2;
  static constexpr uint32_t kMirrorY = 0x4;
  static constexpr uint32_t kPlaying = 0x8;
  static constexpr uint32_t kLoop = 0x10;
  static constexpr uint32_t kUpright3D = 0x400;
  static constexpr uint32_t kLit3D = 0x800;
  static constexpr uint32_t kPointMipFilter = 0x1000;
  static constexpr uint32_t kNoDepthRangeCull3D = 0x10000;
  static constexpr uint32_t kUseZ = 0x20000;           // 2D: draw at z, else at depth 0
  static constexpr uint32_t kExactPosition = 0x40000;  // 2D: add in floating point, truncate once
  static constexpr int kBlendFollowTexture = 5;

  // Enters the global list with a new serial number.
  ISprite();
  // Releases the shared data and leaves the global list.
  virtual ~ISprite();
  ISprite(const ISprite&) = delete;
  ISprite& operator=(const ISprite&) = delete;

  // A new sprite with the file loaded, or null. The caller owns it and destroys it with delete,
  // unless an event callback returned 0, which destroys it from inside Advance.
  static ISprite* Create(const char* name, uint32_t mipLevels);
  bool Load(const char* name, uint32_t mipLevels);

  // Index of the animation named `name` (any letter case; `length` -1 = NUL-terminated), -1
  // when absent or without data.
  int FindAnimation(const char* name, int length = -1) const;
  const SpriteAnimation* GetAnimation(const char* name) const;
  bool SetAnimation(const char* name, uint32_t newFlags, double startTime);
  // Starts `record` (of this sprite's data) with `newFlags`, then advances by `startTime`.
  bool StartAnimation(const SpriteAnimation* record, uint32_t newFlags, double startTime);
  // dt in seconds. 0 without data, when a callback stopped processing or when the sprite
  // destroyed itself; else 1.
  int Advance(double dt);
  // Draws the current frame; with `setBlend` the blend factors are set per cell.
  void Draw(bool setBlend);
  // In the 3D scene (sprite_3d.cpp): one blend pass of the current frame's cells, and the screen
  // rectangles of that pass's cells with the largest depth among them.
  void Draw3D(int pass);
  float GetScreenRects3D(int pass, std::vector<SpriteScreenRect>& rects) const;
  // The rectangle of the last Draw; (0, 0, -1, -1) without data.
  platform::win::RECT GetBounds() const;
  // False only without rotation, at scale 1 and at whole-pixel positions.
  bool NeedsFiltering() const;
  // Takes over the whole play state of `other`, sharing its data, with a new serial number.
  void CopyFrom(const ISprite& other);

  SpriteData* data = nullptr;
  uint32_t flags = 0;
  float scriptX = 0, scriptY = 0, scriptZ = 0;  // where SPX moves accumulate
  float x = 0, y = 0, z = 0;                    // set by the owner; SPA moves add whole pixels
  float stepX = 0, stepY = 0, stepZ = 0;
  int32_t stepsPlanned = 0;
  int32_t stepsDone = 0;
  float rotation = 0;  // about the screen axis, radians
  float pivot = std::numeric_limits<float>::quiet_NaN();  // NaN: the quad's vertical centre
  double totalTime = 0;
  double runDuration = 0;
  double runTime = 0;
  double frameTime = 0;
  int32_t frame = 0;
  uint16_t delay = 0;  // milliseconds per frame
  bool inRun = false;
  int32_t runFrames = 0;  // frame numbers of the run read last
  std::string animationName;
  // Word indices into data->script; firstCode 0 means no animation.
  uint32_t firstCode = 0;
  uint32_t blockEnd = 0;
  uint32_t frameCursor = 0;
  uint32_t commandCursor = 0;
  platform::win::RECT bounds{0, 0, -1, -1};
  bool drawn = false;
  int32_t blendMode = kBlendFollowTexture;
  float scaleX = 0, scaleY = 0;
  float cameraPull = 0;
  uint32_t colour = 0;  // ARGB
  float brightness = 1;
  float speed = 0;
  uint32_t textureFilter = 0;  // 0 leaves the device's filters alone
  bool ownerDriven = false;    // its owner advances and draws it
  float pixelsPerUnit = 64;
  float depthFactor = 1;
  int32_t soundCount = 0;
  uint8_t userBlock[256] = {};
  SpriteTimeCallback timeCallback = nullptr;
  void* timeUser = nullptr;
  SpriteEndCallback endCallback = nullptr;
  void* endUser = nullptr;
  SpriteEventCallback eventCallback = nullptr;
  void* eventUser = nullptr;
  uint32_t serial = 0;

 private:
  // Each returns false when an event callback destroyed the sprite.
  bool FinishRun();
  bool TakeFrame();
  bool FireEvent(int event);
  void ReadRunStart();
  void ReadMove(bool runInBlock);
  void ApplyOneStep();
  void ApplyPendingSteps();
  void PlaySound(int slot) const;
};

// Advances every listed sprite not driven by its owner; with dt 0 only clears the drawn marks.
// Sprites made during the pass wait for the next one; sprites destroyed during it are skipped.
void AdvanceAllSprites(double dt);
// Draws, with blending, every listed sprite that is shown, has data, is not driven by its owner
// and was not drawn yet in this frame.
void DrawUnownedSprites();
// The number of live sprites.
size_t LiveSpriteCount();
