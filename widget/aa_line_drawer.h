#pragma once
// An antialiased device line kept across device resets, with the point vector its draws reuse.
#include <vector>

#include "platform/gfx/d3dx/d3dx_line.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/unknown.h"

namespace velkor::widget {

class aa_line_drawer_t {
 public:
  // Creates the line on the current device (none without a device) and registers for resets.
  aa_line_drawer_t();
  ~aa_line_drawer_t();
  aa_line_drawer_t(const aa_line_drawer_t&) = delete;
  aa_line_drawer_t& operator=(const aa_line_drawer_t&) = delete;

  ID3DXLine* line() const { return line_.get(); }

 protected:
  std::vector<D3DXVECTOR2> points_;

 private:
  static void on_reset(int phase, int succeeded, void* data);

  ComPtr<ID3DXLine> line_;
};

}  // namespace velkor::widget
