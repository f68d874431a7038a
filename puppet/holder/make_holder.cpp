/*
 * Builds the holder that matches a figure kind letter and loads its resource by name on the way.
 * The pattern goes to figures and sprites, while the turn flag, load option and owner matter only
 * for models.
 */
#include <memory>

#include "device/sprite/sprite.h"
#include "model/instance/model.h"
#include "puppet/holder/articulated_holder.h"
#include "puppet/holder/holder.h"
#include "puppet/holder/load_puppet_model.h"
#include "puppet/holder/model_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/model_draw_callback.h"

namespace velkor::puppet {

std::unique_ptr<holder_t> make_holder(char letter, const velkor::string_t& name, bool turn, std::int32_t load_option,
                                      std::int32_t pattern, implement_t* owner) {
  switch (letter) {
    case 'A':
      return std::make_unique<articulated_t>(pattern, articulated::CArticulated::Create(name.c_str()));
    case 'M': {
      auto holder = std::make_unique<model_t>(load_puppet_model(name.c_str(), load_option, kPuppetMeshOptions),
                                              load_option, turn);
      // A model that failed to load still yields a holder, so the callback is hooked up only when
      // there is a model.
      if (owner != nullptr && holder->model() != nullptr) {
        holder->model()->passCallback = &model_draw_callback;
        // The owner is stored as a raw pointer, which does not keep it alive for the callback.
        holder->model()->passUserData = owner;
      }
      return holder;
    }
    case 'S':
      return std::make_unique<sprite_t>(pattern, std::unique_ptr<ISprite>(ISprite::Create(name.c_str(), 3)));
    default:
      return std::make_unique<sprite_t>(0, nullptr);
  }
}

}  // namespace velkor::puppet
