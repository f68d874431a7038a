/*
 * Runs a layer's page list once a frame and writes the results into the plane or sprite. RunPages
 * does the timing for both kinds: it walks the pages in order and hands active ones to an applier,
 * which blends from start values stored in the page to its target. Shake, and for planes scrolling
 * or the texture filter, follow afterwards. A stop or rewind page ends the call early with 0 or 1
 * and skips those stages.
 */
#include "device/sprite/layer_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sprite/frame_anime.h"
#include "device/sprite/scene_layers.h"
#include "vlib/log.h"
#include "vlib/random/random_engine.h"

void (*g_LayerPageVoice)(const char* name) = nullptr;
void (*g_LayerSpriteMoved)(const CSprite* sprite) = nullptr;

namespace {

constexpr double kShakeStep = 0.01666666753590107;  // 1/60 s as the float the clock compares with

float AsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float Lerp(float from, float to, float g) { return from + (to - from) * g; }

bool Skipping() { return g_LayerCommandsSkipping && g_LayerCommandsSkipping(); }

// Every page from `first` on active again; a timed page restarts unless skipping.
void Reactivate(std::vector<AnimePage>& pages, size_t first) {
  for (size_t i = first; i < pages.size(); ++i) {
    pages[i].flags |= 1;
    if (pages[i].duration != 0.0 && !Skipping()) {
      pages[i].started = 0;
      pages[i].elapsed = 0.0;
    }
  }
}

// Type 17 pages are labels: they change nothing when run, and a rewind reactivates the pages after
// the match. An empty or unknown label restarts the whole list.
void Rewind(std::vector<AnimePage>& pages, const std::string& label) {
  if (!label.empty()) {
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].type == 17 && pages[i].text == label) {
        Reactivate(pages, i + 1);
        return;
      }
    }
    LogPrintf("rewind error. is not found label [%s]", label.c_str());
  }
  Reactivate(pages, 0);
}

void PlayPageSound(const AnimePage& page) {
  if (!g_DirectSound || page.text.empty()) return;
  DSSound* sound = nullptr;
  if (FAILED(g_DirectSound->CreateWaveBuffer(page.text.c_str(), &sound, 0, 0, 1.0f)) || !sound) return;
  // The page stores the level raised by 10000, so 10000 gives 0 and 0 gives -10000.
  sound->SetVolume(static_cast<int32_t>(page.value1) - 10000);
  sound->PlayAndDelete();
}

// One offset of a shake: (r mod A) / 100 with A the amplitude in hundredths, signed by a
// further draw.
float ShakeOffset(float amplitude) {
  // Amplitude 2.5 becomes 250, so offsets run from -2.49 to 2.49. An amplitude such as 0.005
  // becomes 0, which the test below keeps out of the modulo.
  const int32_t hundredths = static_cast<int32_t>(std::fabs(amplitude * 100.0f));
  const int32_t r = velkor::draw_uniform_int({0, 2147483647});
  const float offset = hundredths ? static_cast<float>(r % hundredths) / 100.0f : 0.0f;
  return velkor::draw_uniform_int({0, 2147483647}) % 2 == 0 ? -offset : offset;
}

// Advances the shake clock; a shaking layer takes a new offset from its base every 1/60 s.
template <typename Layer, typename Place>
void Shake(Layer& layer, double dt, Place place) {
  layer.shakeClock += dt;
  if ((layer.shakeX == 0.0f && layer.shakeY == 0.0f) || layer.shakeClock < kShakeStep) return;
  const float offsetY = ShakeOffset(layer.shakeY);
  const float offsetX = ShakeOffset(layer.shakeX);
  // One offset per call however many steps have passed: a clock of 0.04 places once, then the loop
  // below leaves about 0.0067 for the next frame.
  place(layer.basePositionX + offsetX, layer.basePositionY + offsetY);
  while (layer.shakeClock > kShakeStep) layer.shakeClock -= kShakeStep;
}

uint32_t LerpColour(uint32_t from, uint32_t to, float g) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t start = static_cast<int32_t>((from >> shift) & 0xFF);
    const int32_t target = static_cast<int32_t>((to >> shift) & 0xFF);
    const auto channel = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(start) + static_cast<float>(target - start) * g));
    result |= (channel & 0xFF) << shift;
  }
  return result;
}

// Only alpha is blended from the start colour; red, green and blue come from the current one, so a
// tint applied earlier in the frame survives. The result keeps eight bits, so targets belong in
// 0..255: 256 would end at 0.
uint32_t LerpAlpha(uint32_t colour, uint32_t startColour, int32_t target, float g) {
  const int32_t start = static_cast<int32_t>(startColour >> 24);
  const int32_t alpha = start + static_cast<int32_t>(static_cast<float>(target - start) * g);
  return (colour & 0x00FFFFFF) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
}

// What a page does to a plane layer; false when it ends the run (stop or rewind), with the
// run's result in `result`.
struct PlaneApplier {
  CLayer& layer;
  bool timedMove = false;

  void Place(float x, float y) {
    layer.position.x = x;
    layer.position.y = y;
    layer.positionDirty = false;
    layer.flags |= D3DPlane::kMoved;
  }

  bool Apply(AnimePage& page, float g, bool capture, std::vector<AnimePage>& pages, int& result) {
    const float x = AsFloat(page.value1), y = AsFloat(page.value2);
    switch (page.type) {
      case 1:
        if (capture) page.start1 = Bits(layer.pivot.x), page.start2 = Bits(layer.pivot.y);
        layer.pivot.x = Lerp(AsFloat(page.start1), x, g);
        layer.pivot.y = Lerp(AsFloat(page.start2), y, g);
        // An untimed pivot change also shifts the layer: pivot x from 10 to 30 at baseScale 2 adds
        // 40 to x. Base and drawn position shift alike, so a shake offset in progress is kept.
        if (page.duration == 0.0) {
          const float moveX = (x - AsFloat(page.start1)) * layer.baseScale;
          const float moveY = (y - AsFloat(page.start2)) * layer.baseScale;
          layer.basePositionX += moveX;
          layer.basePositionY += moveY;
          Place(layer.position.x + moveX, layer.position.y + moveY);
        }
        layer.flags |= D3DPlane::kMoved;
        break;
      case 2:
      case 3: {
        if (capture) page.start1 = Bits(layer.position.x), page.start2 = Bits(layer.position.y);
        const float sx = AsFloat(page.start1), sy = AsFloat(page.start2);
        // Type 2 goes to the target, type 3 by it: from 100 with x 50, g 0.5 gives 75 or 125.
        const float nx = page.type == 2 ? Lerp(sx, x, g) : sx + x * g;
        const float ny = page.type == 2 ? Lerp(sy, y, g) : sy + y * g;
        layer.basePositionX = nx;
        layer.basePositionY = ny;
        Place(nx, ny);
        if (page.duration != 0.0) timedMove = true;
        break;
      }
      case 4:
        if (capture) page.start1 = layer.colour;
        layer.colour = LerpAlpha(layer.colour, page.start1, static_cast<int32_t>(page.value1), g);
        layer.flags |= D3DPlane::kRealpha;
        break;
      case 5:
        // Pages give scale relative to baseScale: at baseScale 2 a page value of 1.5 ends at scale
        // 3. The start is divided by it so that both ends are in the same unit.
        if (capture) page.start1 = Bits(layer.scale.x / layer.baseScale), page.start2 = Bits(layer.scale.y / layer.baseScale);
        layer.scale.x = Lerp(AsFloat(page.start1), x, g) * layer.baseScale;
        layer.scale.y = Lerp(AsFloat(page.start2), y, g) * layer.baseScale;
        layer.flags |= D3DPlane::kMoved;
        break;
      case 6:
        if (capture) page.start1 = Bits(layer.angle * 57.295776f);
        layer.angle = Lerp(AsFloat(page.start1), x, g) * 0.017453292f;
        layer.flags |= D3DPlane::kMoved;
        break;
      case 8:
        if (capture) page.start1 = Bits(layer.shakeX), page.start2 = Bits(layer.shakeY);
        layer.shakeX = Lerp(AsFloat(page.start1), x, g);
        layer.shakeY = Lerp(AsFloat(page.start2), y, g);
        // With no amplitude left Shake places nothing more, so the layer must be put back on its
        // base here or it would stay at the last offset.
        if (layer.shakeX == 0.0f && layer.shakeY == 0.0f) Place(layer.basePositionX, layer.basePositionY);
        break;
      case 9:
        SetBlend(static_cast<int32_t>(page.value1), static_cast<int32_t>(page.value2));
        break;
      case 10:
        result = 0;
        return false;
      case 12:
        // The pass ends after a rewind and the reactivated pages run from the next call, so a
        // looping list of untimed pages can't hang the frame.
        Rewind(pages, page.text);
        result = 1;
        return false;
      case 13:
        if (LayerEntry* entry = FindLayerEntryByPlane(&layer)) entry->priority = static_cast<int32_t>(page.value1);
        break;
      case 14:
        if (capture) page.start1 = Bits(layer.scrollU), page.start2 = Bits(layer.scrollV);
        layer.scrollU = Lerp(AsFloat(page.start1), x, g);
        layer.scrollV = Lerp(AsFloat(page.start2), y, g);
        break;
      case 15:
        // Cue pages should be untimed: Apply runs on each frame a page is active, so a timed one
        // would start its sound again every frame.
        PlayPageSound(page);
        break;
      case 16:
        if (capture) page.start1 = layer.colour;
        // The blend covers all four channels, so a tint later in the list replaces the alpha a
        // fade set in the same frame.
        layer.colour = LerpColour(page.start1, page.value1, g);
        layer.flags |= D3DPlane::kRecolour;
        break;
      case 18:
        if (g_LayerPageVoice) g_LayerPageVoice(page.text.c_str());
        break;
      default:
        break;
    }
    return true;
  }

  // Mode -1 sets the mosaic size and keeps the blend factors; 0 to 4 pick a row of the table, and
  // other values change nothing.
  void SetBlend(int32_t mode, int32_t mosaic) {
    static constexpr D3DBLEND kBlends[5][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                               {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                               {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                               {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                                               {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR}};
    if (mode == -1) layer.mosaicSize = mosaic;
    if (mode < 0 || mode > 4) return;
    layer.srcBlend = kBlends[mode][0];
    layer.destBlend = kBlends[mode][1];
  }
};

// Applies pages to a sprite by the same contract as PlaneApplier. Types 1, 6 and 14 have no case
// here and do nothing; type 11, which sets a named animation, is handled only here.
struct SpriteApplier {
  CSprite& sprite;
  bool timedMove = false;

  void Place(float x, float y) {
    sprite.x = x;
    sprite.y = y;
  }

  bool Apply(AnimePage& page, float g, bool capture, std::vector<AnimePage>& pages, int& result) {
    const float x = AsFloat(page.value1), y = AsFloat(page.value2);
    switch (page.type) {
      case 2:
      case 3: {
        if (capture) page.start1 = Bits(sprite.x), page.start2 = Bits(sprite.y);
        const float sx = AsFloat(page.start1), sy = AsFloat(page.start2);
        sprite.basePositionX = page.type == 2 ? Lerp(sx, x, g) : sx + x * g;
        sprite.basePositionY = page.type == 2 ? Lerp(sy, y, g) : sy + y * g;
        Place(sprite.basePositionX, sprite.basePositionY);
        if (g_LayerSpriteMoved) g_LayerSpriteMoved(&sprite);
        break;
      }
      case 4:
        if (capture) page.start1 = sprite.colour;
        sprite.colour = LerpAlpha(sprite.colour, page.start1, static_cast<int32_t>(page.value1), g);
        break;
      case 5:
        if (capture) page.start1 = Bits(sprite.scaleX), page.start2 = Bits(sprite.scaleY);
        // The captured start is the sprite's own scale, used as it is; only the target is
        // multiplied by the screen scale, so at screen scale 2 a page value of 1.5 ends at 3.
        sprite.scaleX = Lerp(AsFloat(page.start1), x * g_SceneScreenScale, g);
        sprite.scaleY = Lerp(AsFloat(page.start2), y * g_SceneScreenScale, g);
        break;
      case 8:
        if (capture) {
          page.start1 = Bits(sprite.shakeX), page.start2 = Bits(sprite.shakeY);
          sprite.basePositionX = sprite.x;
          sprite.basePositionY = sprite.y;
        }
        sprite.shakeX = Lerp(AsFloat(page.start1), x, g);
        sprite.shakeY = Lerp(AsFloat(page.start2), y, g);
        if (sprite.shakeX == 0.0f && sprite.shakeY == 0.0f) Place(sprite.basePositionX, sprite.basePositionY);
        break;
      case 9:
        sprite.blendMode = static_cast<int32_t>(page.value1);
        break;
      case 10:
        result = 0;
        return false;
      case 11:
        sprite.SetAnimation(page.text.c_str(), page.value1 ? 0x19u : 0x09u, 0.0);
        break;
      case 12:
        Rewind(pages, page.text);
        result = 1;
        return false;
      case 13:
        if (LayerEntry* entry = FindLayerEntry(sprite.name.c_str())) entry->priority = static_cast<int32_t>(page.value1);
        break;
      case 15:
        PlayPageSound(page);
        break;
      case 16:
        if (capture) page.start1 = sprite.colour;
        sprite.colour = LerpColour(page.start1, page.value1, g);
        break;
      case 18:
        if (g_LayerPageVoice) g_LayerPageVoice(page.text.c_str());
        break;
      default:
        break;
    }
    return true;
  }
};

// The shared timing: pages in order, a running barrier holds the rest, a barrier finishing in
// this step hands its leftover time on. Answers -1 when the whole list ran, else the result.
template <typename Applier>
int RunPages(std::vector<AnimePage>& pages, double dt, Applier& applier) {
  bool anyActive = false;
  for (size_t i = 0; i < pages.size(); ++i) {
    AnimePage& page = pages[i];
    // Read before the bit is cleared below, so a page finishing now still gets one last Apply at g
    // 1.
    const bool wasActive = (page.flags & 1) != 0;
    const float g = page.Progress(dt);
    // Start values are taken on the step that starts the clock (g 0) and for untimed pages. When
    // started is still 0 after Progress, skipping finished the page before its clock ran, and its
    // start must be captured too.
    const bool capture = page.duration == 0.0 || g == 0.0f || page.started == 0;
    if (wasActive) {
      if (g == 1.0f) page.flags &= ~1;
      int result = 1;
      if (!applier.Apply(page, g, capture, pages, result)) return result;
    }
    if (page.flags & 1) anyActive = true;
    // A barrier of 0.5 s that ends with elapsed at 0.55 leaves 0.05 for the next page. Skipping
    // can end it with elapsed below the duration, hence the floor of 0.
    if (page.flags & 2) {
      // The barrier holds the later pages and the list is kept, yet -1 lets the caller go on to
      // shake and scroll.
      if (page.flags & 1) return -1;
      // A barrier finished in an earlier frame passes the whole step on.
      if (wasActive) dt = std::max(0.0, page.elapsed - page.duration);
    }
  }
  // Finished pages stay until all are done, since a rewind may need them again.
  if (!anyActive) pages.clear();
  return -1;
}

void Scroll(CLayer& layer, double dt) {
  // The two texture floats start at byte 20, so a vertex needs at least 28 bytes.
  if (layer.vertices.empty() || layer.stride < 28) return;
  const size_t count = layer.vertices.size() / layer.stride;
  float minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (size_t i = 0; i < count; ++i) {
    float* uv = reinterpret_cast<float*>(layer.vertices.data() + i * layer.stride + 20);
    uv[0] += static_cast<float>(layer.scrollU * dt);
    uv[1] += static_cast<float>(layer.scrollV * dt);
    minU = i ? std::min(minU, uv[0]) : uv[0];
    maxU = i ? std::max(maxU, uv[0]) : uv[0];
    minV = i ? std::min(minV, uv[1]) : uv[1];
    maxV = i ? std::max(maxV, uv[1]) : uv[1];
  }
  // Once the whole quad lies beyond 1 or -1, a whole number is taken off: u from 1.2 to 2.2 shifts
  // by 1 and becomes 0.2 to 1.2. A repeating texture looks the same, and the floats don't grow
  // without end.
  const float shiftU = (maxU < -1.0f || minU > 1.0f) ? std::trunc(maxU < -1.0f ? maxU : minU) : 0.0f;
  const float shiftV = (maxV < -1.0f || minV > 1.0f) ? std::trunc(maxV < -1.0f ? maxV : minV) : 0.0f;
  for (size_t i = 0; i < count; ++i) {
    float* uv = reinterpret_cast<float*>(layer.vertices.data() + i * layer.stride + 20);
    uv[0] -= shiftU;
    uv[1] -= shiftV;
  }
  if (layer.vertexBuffer) layer.Transform(true);
}

}  // namespace

int RunLayerPages(CLayer& layer, double dt) {
  StepFrameAnime(layer, dt);
  PlaneApplier applier{layer};
  const int result = RunPages(layer.pages, dt, applier);
  if (result >= 0) return result;
  Shake(layer, dt, [&](float x, float y) { applier.Place(x, y); });
  if (layer.scrollU != 0.0f || layer.scrollV != 0.0f) {
    Scroll(layer, dt);
  } else {
    // Point sampling needs an unscaled, unrotated layer with a whole-number pivot; otherwise, or
    // on a frame with a timed move, its last one included, linear is used. While scrolling the
    // filter is left as it was.
    const bool exact = !applier.timedMove && g_SceneScreenScale == 1.0f && layer.scale.x == 1.0f &&
                       layer.scale.y == 1.0f && layer.angle == 0.0f && layer.pivot.x == std::trunc(layer.pivot.x) &&
                       layer.pivot.y == std::trunc(layer.pivot.y);
    layer.filter = exact ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  }
  return 1;
}

int RunSpritePages(CSprite& sprite, double dt) {
  SpriteApplier applier{sprite};
  const int result = RunPages(sprite.pages, dt, applier);
  if (result >= 0) return result;
  Shake(sprite, dt, [&](float x, float y) { applier.Place(x, y); });
  return 1;
}
