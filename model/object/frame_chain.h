#pragma once
// Walks of frame trees visit a sibling chain in a loop and then the chain's children, the last
// frame's first, so that only the nesting of frames deepens the stack. A chain is kept on one
// stack per thread that every walk reuses: a nested walk pushes above its caller's chain and
// gives the room back when it ends, so a steady walk allocates nothing.
#include <cstddef>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

class FrameChain {
 public:
  FrameChain() : stack_(ThreadStack()), base_(stack_.size()) {}
  ~FrameChain() { stack_.resize(base_); }
  FrameChain(const FrameChain&) = delete;
  FrameChain& operator=(const FrameChain&) = delete;

  void Push(D3DXFRAME* frame) { stack_.push_back(frame); }
  size_t Count() const { return stack_.size() - base_; }
  D3DXFRAME* At(size_t index) const { return stack_[base_ + index]; }

 private:
  static std::vector<D3DXFRAME*>& ThreadStack() {
    thread_local std::vector<D3DXFRAME*> stack;
    return stack;
  }

  std::vector<D3DXFRAME*>& stack_;
  size_t base_;
};
