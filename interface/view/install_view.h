#pragma once
// Makes every battle's view the real battle view.

namespace velkor::Interface {

void install_battle_view();

}  // namespace velkor::Interface
