#pragma once
// One OpenGL sampler object per texture stage, bound to its unit for the context's life and
// kept in step with the device's sampler states before each draw.
#include <array>
#include <cstdint>

#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/state/gl_state_values.h"
#include "platform/gfx/state/render_state_table.h"

namespace platform::gfx {

class GlSamplers {
 public:
  static constexpr uint32_t kStages = 8;

  explicit GlSamplers(const GlApi& gl);  // the owning context must be current
  ~GlSamplers();                         // likewise
  GlSamplers(const GlSamplers&) = delete;
  GlSamplers& operator=(const GlSamplers&) = delete;

  // Forgets the objects without deleting them, for a context that cannot be made current.
  void Abandon() { samplers_.fill(0); }

  void Update(const DeviceStates& states);
  // What stage `stage` samples with now (for tests and diagnostics).
  const GlSamplerParameters& applied(uint32_t stage) const { return applied_[stage]; }

 private:
  void Apply(uint32_t stage, const GlSamplerParameters& wanted);

  const GlApi& gl_;
  std::array<GLuint, kStages> samplers_{};
  std::array<GlSamplerParameters, kStages> applied_{};
  float anisotropyLimit_ = 1.0f;  // 1 where the driver offers no anisotropic filtering
  uint64_t generation_ = 0;
  bool known_ = false;
};

}  // namespace platform::gfx
