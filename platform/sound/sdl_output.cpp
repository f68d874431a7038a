/*
 * Opens an SDL audio device whose callback renders the mixer straight into SDL's stream, on a
 * thread that SDL runs. An output is built first and opened second; if opening fails it is
 * dropped, and the destructor undoes just the steps that had succeeded.
 */
#include <SDL.h>

#include <atomic>

#include "platform/sound/audio_output.h"

namespace platform::sound {
namespace {

// Frames per pull: about 23 ms at 44.1 kHz.
constexpr Uint16 kPullFrames = 1024;

class SdlOutput : public AudioOutput {
 public:
  explicit SdlOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

  bool open(const std::string* device) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kMixRate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(kMixChannels);
    wanted.samples = kPullFrames;
    wanted.callback = &SdlOutput::pull;
    // SDL keeps a raw pointer. mixer_ holds the mixer alive, and the destructor closes the device
    // before that member is released.
    wanted.userdata = mixer_.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware plays.
    id_ = SDL_OpenAudioDevice(device ? device->c_str() : nullptr, 0, &wanted, &obtained, 0);
    if (id_ == 0) return false;
    // SDL opens devices paused; the callbacks start here.
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  ~SdlOutput() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running callback
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void pull(void* userdata, Uint8* stream, int length) {
    // A stereo frame takes 4 bytes, so a pull of 1024 frames arrives as a length of 4096.
    static_cast<Mixer*>(userdata)->render(reinterpret_cast<int16_t*>(stream),
                                          static_cast<size_t>(length) / (kMixChannels * sizeof(int16_t)));
  }

  std::shared_ptr<Mixer> mixer_;
  SDL_AudioDeviceID id_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSdlOutput(const std::string* device, std::shared_ptr<Mixer> mixer,
                                           Result& result) {
  auto output = std::make_unique<SdlOutput>(std::move(mixer));
  if (!output->open(device)) {
    result = DSERR_NODRIVER;
    return nullptr;
  }
  result = DS_OK;
  return output;
}

}  // namespace platform::sound
