#pragma once
// The battle view's handle on a puppet; events and render callbacks pass it back to the view.

namespace velkor::puppet {

class puppet_t {};

}  // namespace velkor::puppet
