#pragma once
// How the HUD opacity reaches a drawer: the drawer's HUD opacity field is written, then
// update_loss applies it to the widgets that fade with it (never frames or faces).
namespace velkor::Interface {

class has_update_loss_t {
 public:
  virtual void update_loss() = 0;

  double hud_opacity = 1.0;

 protected:
  ~has_update_loss_t() = default;
};

// The HP drawers' side of it.
class base_hp_drawer_t : public has_update_loss_t {
 protected:
  ~base_hp_drawer_t() = default;
};

}  // namespace velkor::Interface
