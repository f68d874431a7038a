// Playback: the compiled codes of the animation in play read against elapsed time. A block of
// codes is at most one of each, in this order: end (0xFFFF), delay (0xFFFE d), frame run
// (0xFFFD ... 0xFF01), move (0xFFFC operands). Each run lasts delay x frames; its first frame
// shows as soon as the block is read and the next ones each time another delay has passed.
#include <cmath>
#include <cstring>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_volume.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_script.h"

namespace {

// Set while StartAnimation runs its first step: exactly one block is read, even at dt 0.
bool firstStep = false;

}  // namespace

bool ISprite::StartAnimation(const SpriteAnimation* record, uint32_t newFlags, double startTime) {
  if (data == nullptr || record == nullptr) return false;
  const auto& records = data->animations;
  if (records.empty() || record < records.data() || record >= records.data() + records.size()) {
    return false;  // a record of another file
  }
  animationName = record->name;
  firstCode = record->block + 1 + static_cast<uint32_t>(record->name.size() + 2) / 2;
  blockEnd = record->block + data->Word(record->block) / 2;
  commandCursor = firstCode;
  frameCursor = firstCode;
  stepX = stepY = stepZ = 0;
  totalTime = runDuration = runTime = frameTime = 0;
  stepsPlanned = stepsDone = 0;
  runFrames = 0;
  inRun = false;
  frame = -1;
  delay = kSpriteInitialDelay;
  speed = 1;
  flags = newFlags;
  firstStep = true;
  Advance(startTime);
  firstStep = false;
  return true;
}

int ISprite::Advance(double dt) {
  if (data == nullptr) return 0;
  drawn = false;
  if (firstCode == 0 || !(flags & kPlaying) || (dt == 0 && !firstStep)) return 1;
  const bool first = firstStep;
  const double scaled = speed * dt;
  totalTime += scaled;
  runTime += scaled;
  frameTime += scaled;

  bool newBlock = false;
  // Whether a run with a duration was read since the animation last started over; a whole
  // pass without one would otherwise loop for ever.
  bool timeSinceStart = true;
  while (first || runTime > runDuration) {
    const uint32_t blockStart = commandCursor;
    if (!FinishRun()) return 0;
    ApplyPendingSteps();
    if (dt > 0) {
      runTime -= runDuration;
      frameTime = runTime;
    }
    if (data->Word(commandCursor) == kSpriteCodeEnd) {
      if (endCallback && !endCallback(this, runTime, endUser)) return 0;
      commandCursor = firstCode;
      delay = kSpriteInitialDelay;
      totalTime = runTime;
      runDuration = 0;
      frameTime = runTime;
      if (!(flags & kLoop)) {
        flags &= ~kPlaying;
        return 1;
      }
      if (!timeSinceStart) break;
      timeSinceStart = false;
    }
    if (data->Word(commandCursor) == kSpriteCodeDelay) {
      delay = data->Word(commandCursor + 1);
      commandCursor += 2;
    }
    const bool run = data->Word(commandCursor) == kSpriteCodeRunStart;
    if (run) {
      ReadRunStart();
      newBlock = true;
      if (runDuration > 0) timeSinceStart = true;
    } else {
      inRun = false;
      stepsPlanned = 0;
    }
    if (data->Word(commandCursor) == kSpriteCodeMove) ReadMove(run);
    if (first || commandCursor == blockStart) break;
  }

  if (scaled > 0 && timeCallback && !timeCallback(this, scaled, timeUser)) return 0;

  if (inRun && newBlock && !TakeFrame()) return 0;
  const double frameSeconds = delay * 0.001;
  while (inRun && frameTime > frameSeconds) {
    frameTime -= frameSeconds;
    if (!TakeFrame()) return 0;
  }
  return 1;
}

// 0xFFFD: the frame cursor goes to the first item, the command cursor past 0xFF01.
void ISprite::ReadRunStart() {
  frameCursor = commandCursor + 1;
  uint32_t at = frameCursor;
  int32_t count = 0;
  while (at < blockEnd) {
    const uint16_t word = data->Word(at);
    if (word == kSpriteCodeRunEnd) break;
    if (word == kSpriteCodeEvent || word == kSpriteCodeSound) {
      at += 2;
    } else {
      ++count;
      ++at;
    }
  }
  commandCursor = at + 1;
  runFrames = count;
  runDuration = delay * count * 0.001;
  inRun = true;
  stepsDone = 0;
  stepsPlanned = (stepX != 0 || stepY != 0 || stepZ != 0) ? count : 0;
}

// 0xFFFC: the move is spread over the frames of the run read in the same block.
void ISprite::ReadMove(bool runInBlock) {
  float move[3] = {0, 0, 0};
  if (data->family == SpriteFamily::kSpa) {
    move[0] = static_cast<int16_t>(data->Word(commandCursor + 1));
    move[1] = static_cast<int16_t>(data->Word(commandCursor + 2));
    commandCursor += 3;
  } else {
    for (int k = 0; k < 3; ++k) {
      const uint16_t words[2] = {data->Word(commandCursor + 1 + 2 * k),
                                 data->Word(commandCursor + 2 + 2 * k)};
      std::memcpy(&move[k], words, sizeof move[k]);
    }
    commandCursor += 7;
  }
  stepX = stepY = stepZ = 0;
  stepsPlanned = 0;
  if (!runInBlock || runFrames == 0) return;
  const auto count = static_cast<float>(runFrames);
  stepX = move[0] / count;
  stepY = move[1] / count;
  stepZ = move[2] / count;
  stepsPlanned = (stepX != 0 || stepY != 0 || stepZ != 0) ? runFrames : 0;
}

void ISprite::ApplyOneStep() {
  if (stepsDone >= stepsPlanned) return;
  ++stepsDone;
  if (data->family == SpriteFamily::kSpa) {
    x += (flags & kMirrorX) ? -std::trunc(stepX) : std::trunc(stepX);
    y += (flags & kMirrorY) ? -std::trunc(stepY) : std::trunc(stepY);
  } else {
    scriptX += stepX;
    scriptY += stepY;
    scriptZ += stepZ;
  }
}

// The steps of a run that ended before all its frames were shown, in one sum.
void ISprite::ApplyPendingSteps() {
  const int32_t remaining = stepsPlanned - stepsDone;
  if (remaining > 0) {
    const auto times = static_cast<float>(remaining);
    if (data->family == SpriteFamily::kSpa) {
      const float dx = std::trunc(stepX * times);
      const float dy = std::trunc(stepY * times);
      x += (flags & kMirrorX) ? -dx : dx;
      y += (flags & kMirrorY) ? -dy : dy;
    } else {
      scriptX += stepX * times;
      scriptY += stepY * times;
      scriptZ += stepZ * times;
    }
  }
  stepsPlanned = stepsDone = 0;
}

bool ISprite::FireEvent(int event) {
  if (eventCallback && !eventCallback(this, event, eventUser)) {
    delete this;
    return false;
  }
  return true;
}

// Walks the rest of the run at once: its events fire, its sounds stay silent, its frames show
// in passing and take their move steps.
bool ISprite::FinishRun() {
  while (inRun) {
    const uint16_t word = frameCursor < blockEnd ? data->Word(frameCursor) : kSpriteCodeRunEnd;
    if (word == kSpriteCodeRunEnd) {
      ++frameCursor;
      inRun = false;
    } else if (word == kSpriteCodeEvent) {
      const int event = data->Word(frameCursor + 1);
      frameCursor += 2;
      if (!FireEvent(event)) return false;
    } else if (word == kSpriteCodeSound) {
      frameCursor += 2;
    } else {
      frame = word;
      ++frameCursor;
      ApplyOneStep();
    }
  }
  return true;
}

// The next frame of the run, with the events and sounds written before it.
bool ISprite::TakeFrame() {
  for (;;) {
    const uint16_t word = frameCursor < blockEnd ? data->Word(frameCursor) : kSpriteCodeRunEnd;
    if (word == kSpriteCodeRunEnd) {
      inRun = false;
      return true;
    }
    if (word == kSpriteCodeEvent) {
      const int event = data->Word(frameCursor + 1);
      frameCursor += 2;
      if (!FireEvent(event)) return false;
      continue;
    }
    if (word == kSpriteCodeSound) {
      PlaySound(data->Word(frameCursor + 1));
      frameCursor += 2;
      continue;
    }
    frame = word;
    ++frameCursor;
    ApplyOneStep();
    break;
  }
  if (data->Word(frameCursor) == kSpriteCodeRunEnd) inRun = false;
  return true;
}

void ISprite::PlaySound(int slot) const {
  if (slot < 0 || slot >= soundCount || slot >= kSpriteMaxSounds) return;
  SoundLockGuard lock(g_SoundLock);
  DSSound* sound = data->sounds[slot];
  if (sound == nullptr || g_DirectSound == nullptr || !g_DirectSound->IsLive(sound)) return;
  const int volume = AttenuateVolume(velkor::sound::volume_settings().sound_level()) - 10000;
  sound->SetVolume(volume);  // stores it; the same volume again changes nothing
  if (sound->buffer()) sound->buffer()->Play(0, 0, 0);
}
