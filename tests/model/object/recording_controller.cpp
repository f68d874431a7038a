/*
 * Wrapping takes one reference on the real controller, and the destructor gives it back.
 */
#include "tests/model/object/recording_controller.h"

namespace model_test {

RecordingController* RecordingController::Wrap(ID3DXAnimationController* real) {
  real->AddRef();
  return new RecordingController(real);
}

RecordingController::~RecordingController() { real_->Release(); }

}  // namespace model_test
