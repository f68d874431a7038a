/*
 * Runs one thread that renders a block into scratch memory and then waits for the next deadline,
 * until the destructor sets the stop flag, wakes the thread and joins it.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/audio_output.h"

namespace platform::sound {
namespace {

// Pulls 10 ms blocks at the pace of a real device and throws them away.
class NullOutput : public AudioOutput {
 public:
  explicit NullOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {
    thread_ = std::thread([this] { run(); });
  }

  ~NullOutput() override {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    constexpr size_t kFrames = kMixRate / 100;
    std::vector<int16_t> block(kFrames * kMixChannels);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock guard(lock_);
    while (!stopping_) {
      // Rendering runs without the lock, so the destructor can set the flag while a block is being
      // mixed.
      guard.unlock();
      mixer_->render(block.data(), kFrames);
      guard.lock();
      // Counting from the previous deadline, not from the current time, keeps the time spent
      // rendering from adding up as drift.
      next += std::chrono::milliseconds(10);
      wake_.wait_until(guard, next, [this] { return stopping_; });
    }
  }

  std::shared_ptr<Mixer> mixer_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenNullOutput(std::shared_ptr<Mixer> mixer) {
  return std::make_unique<NullOutput>(std::move(mixer));
}

}  // namespace platform::sound
