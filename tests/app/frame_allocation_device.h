// Wraps the game's frame device for the allocation tests: every call goes on to the real device,
// and each present() ends a frame, whose allocations on this thread are handed to on_frame().
#pragma once

#include "app/frame/frame_driver.h"
#include "tests/support/counting/allocation_counter.h"

class FrameAllocationDevice : public FrameDevice {
 public:
  explicit FrameAllocationDevice(FrameDevice* inner) : inner_(inner) {}

  bool exists() override { return inner_->exists(); }
  int32_t test_cooperative_level() override { return inner_->test_cooperative_level(); }
  int32_t begin_scene() override { return inner_->begin_scene(); }
  int32_t end_scene() override { return inner_->end_scene(); }
  void clear_to_black() override { inner_->clear_to_black(); }
  void set_overlay_states() override { inner_->set_overlay_states(); }
  void reset() override { inner_->reset(); }
  int32_t set_dialog_box_mode(bool on) override { return inner_->set_dialog_box_mode(on); }
  void lock() override { inner_->lock(); }
  void unlock() override { inner_->unlock(); }

  int32_t present() final {
    const int32_t result = inner_->present();
    const long frame = test_support::ThreadAllocations() - mark_;
    on_frame(frame);
    mark_ = test_support::ThreadAllocations();
    return result;
  }

 protected:
  virtual void on_frame(long allocations) = 0;

 private:
  FrameDevice* inner_;
  long mark_ = 0;
};
