// The facade's commands that last: moves, vertical moves, figure effects, hugs, speech, waits,
// death and warp.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::speak(where_t& where, std::int32_t, std::int32_t, follow_ups_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>>,
                                               follow_ups_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::swap(where_t& where, std::int32_t, bool, battle::float_point_t,
                                           std::weak_ptr<const void>, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::end_hug(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::begin_hug(where_t& where, std::int32_t, std::int32_t, bool) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::begin_hug_at_once(where_t& where, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::warp(where_t& where, std::int32_t, std::shared_ptr<warp_t>,
                                           std::shared_ptr<const void>) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::run(where_t& where, std::int32_t, std::int32_t, std::int32_t, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::fly(where_t& where, std::int32_t, std::int32_t, std::int32_t, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::blur(where_t& where, std::int32_t, std::weak_ptr<const void>) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::toss(where_t& where, std::int32_t, float, double, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::hiscale(where_t& where, std::int32_t, std::weak_ptr<const void>, float, float) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::launch(where_t& where, std::int32_t, double) { return finished_dummy(where); }
interface_t::command_t view_facade_t::subside(where_t& where, std::int32_t, double) { return finished_dummy(where); }
interface_t::command_t view_facade_t::drop(where_t& where, std::int32_t, double) { return finished_dummy(where); }
interface_t::command_t view_facade_t::stepback(where_t& where, std::int32_t, battle::float_point_t, std::int32_t, float,
                                               double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::move2(where_t& where, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                            double, bool, float) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::recipro(where_t& where, std::int32_t, std::int32_t, std::int32_t,
                                              battle::float_point_t, double, double, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::dynamic(where_t& where, std::int32_t, std::int32_t, std::int32_t, float, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::unit_wait(where_t& where, std::int32_t, std::weak_ptr<const void>) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::dead(where_t& where, std::int32_t, bool) { return finished_dummy(where); }

}  // namespace velkor::Interface
