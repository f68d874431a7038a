#pragma once
// Outputs pull mixed blocks from a mixer: the SDL audio device, or a null output that pulls
// at the device's pace from a thread of its own and plays nothing (headless runs still see
// buffers advance, stop and end). Which one a new device opens is a process-wide choice;
// tests may also choose no output at all and render the mixer themselves.
#include <memory>
#include <string>

#include "platform/sound/mixer.h"
#include "platform/sound/sound_codes.h"

namespace platform::sound {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;  // stops pulling before it returns
};

enum class OutputKind {
  System,  // the SDL audio device
  Null,    // no sound; the mixer is pulled in real time by a thread
  Manual,  // nothing pulls; the owner calls Device::render
};

// The kind that new devices and the device list use (System unless a test chose another).
void SetOutputKind(OutputKind kind);
OutputKind GetOutputKind();

// Opens the SDL output named `device` (null: the default device) at 44.1 kHz 16-bit stereo
// and starts pulling `mixer`. Null and DSERR_NODRIVER when no such device opens.
std::unique_ptr<AudioOutput> OpenSdlOutput(const std::string* device, std::shared_ptr<Mixer> mixer,
                                           Result& result);
std::unique_ptr<AudioOutput> OpenNullOutput(std::shared_ptr<Mixer> mixer);

}  // namespace platform::sound
