/*
 * Gives a puppet a face controller if its table entry lists faces, its holder is a model with an
 * object, and the new controller reports a material.
 */
#include <string>

#include "model/instance/model.h"
#include "puppet/face_controller.h"
#include "puppet/holder/model_holder.h"
#include "puppet/implement.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {

void implement_t::make_face_controller(const velkor::string_t& model_name) {
  if (entry == nullptr || !entry->faces) return;
  const auto* figure = dynamic_cast<const model_t*>(main_holder.get());
  if (figure == nullptr || figure->model() == nullptr || figure->model()->object == nullptr) return;
  // The face images lie in the model's own folder.
  const std::string name = model_name.to_std_string();
  // `a\b\c.x` gives the folder `a\b`, without the last backslash; a name with no backslash gives
  // an empty folder.
  const std::size_t folder_end = name.find_last_of('\\');
  const velkor::string_t folder(folder_end == std::string::npos ? std::string() : name.substr(0, folder_end));
  auto faces = std::make_unique<face_controller_t>(folder, *entry->faces, figure->model()->object);
  if (faces->has_material()) face_controller = std::move(faces);
}

}  // namespace velkor::puppet
