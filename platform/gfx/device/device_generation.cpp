/*
 * Keeps the process-wide generation counter, and empties the vertex and index buffer pools
 * whenever it advances so that no pooled buffer crosses generations.
 */
#include "platform/gfx/device/device_generation.h"

#include <atomic>

#include "platform/gfx/resources/recycled_buffer_pool.h"

namespace platform::gfx {
namespace {

std::atomic<uint64_t> generation{0};

}  // namespace

uint64_t DeviceGeneration() { return generation.load(std::memory_order_acquire); }

void AdvanceDeviceGeneration() {
  generation.fetch_add(1, std::memory_order_acq_rel);
  VertexBufferPool().Clear();
  IndexBufferPool().Clear();
}

}  // namespace platform::gfx
