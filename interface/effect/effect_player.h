#pragma once
// The moment command that plays one effect of the singly table at a list of
// points: each entry is dispatched with its point and scale (or at scale 1 in
// the unscaled form), the white flash and "nothing" ids aside. The muted and
// half-volume kinds lower the two volume settings for the span of the list and
// make the new effects show in this frame before they restore them.
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "interface/command/command.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::Interface {

struct placement_t {
  D3DXVECTOR3 point;
  float scale = 1.0f;
};

enum class play_volume_t { normal, muted, half };

class effect_player_t : public moment_command_t {
 public:
  effect_player_t(implement_t* owner, std::pmr::vector<placement_t> placements, std::int32_t effect_id,
                  play_volume_t volume, bool scaled);

  void execute() override;

  std::pmr::vector<placement_t> placements;
  std::int32_t effect_id;
  play_volume_t volume;
  bool scaled;
};

// The flash of a singly entry: speed 1, 0.3 s fade-out.
void start_singly_flash(implement_t* view);

}  // namespace velkor::Interface
