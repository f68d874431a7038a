#pragma once
// Installs the sight code into the rules' hooks and the top node's turn logic.

namespace velkor::battle::sight {

void install_sight();

}  // namespace velkor::battle::sight
