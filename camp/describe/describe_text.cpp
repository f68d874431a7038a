/*
 * Puts a title on row 1 and a body on row 5 of a new sheet; the id form takes both from one text
 * of category 0 and hands them to the pair form.
 */
#include "camp/describe/describe_text.h"

#include "battle_records/bt_text.h"
#include "camp/panel/balloon_viewer.h"

namespace velkor::camp {

std::shared_ptr<void> describe_text_pair(balloon_viewer_t& viewer, const string_t& title, const string_t& body,
                                         bool title_ruby, bool body_ruby) {
  const balloon_viewer_t::balloon_sheet_t sheet = viewer.begin_sheet();
  viewer.add_left_text(sheet, 1, title, false, title_ruby, 0.0);
  viewer.add_left_text(sheet, 5, body, true, body_ruby, 0.0);
  return sheet.token;
}

std::shared_ptr<void> describe_text_id(balloon_viewer_t& viewer, int32_t id) {
  // Entry 1 of the same text is the body.
  return describe_text_pair(viewer, get_bt_text(0, id), get_bt_text_at(0, id, 1), false, false);
}

}  // namespace velkor::camp
