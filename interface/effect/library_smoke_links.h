#pragma once
// Hands the puppets' events the effect library's two smoke puffs.
namespace velkor::Interface {

void install_library_smoke_links();

}  // namespace velkor::Interface
