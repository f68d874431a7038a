/*
 * Packs three matrix pointers and a copy of three words into a shared record; the matrices must
 * outlive its use.
 */
#include "camp/draw/raw_camera.h"

namespace velkor::camp {

std::shared_ptr<raw_camera_view_t> make_raw_camera(const D3DXMATRIX* first, const D3DXMATRIX* second,
                                                   const D3DXMATRIX* third, const std::array<uint32_t, 3>& record) {
  auto made = std::make_shared<raw_camera_view_t>();
  made->matrices = {first, second, third};
  made->words = record;
  return made;
}

}  // namespace velkor::camp
