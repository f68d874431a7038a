#pragma once
// The puppet object. Its records of the puppet table are declared here and defined in table/.

namespace velkor::puppet {

class implement_t {
 public:
  struct shared_t;
  struct table_entry_t;
  struct anime_inf_t;
  struct anime_source_t;
  struct locus_default_t;
  struct locus_param_t;
  struct face_table_t;
  struct face_animation_t;
  struct face_frame_t;
};

}  // namespace velkor::puppet
