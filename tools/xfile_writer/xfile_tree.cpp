/*
 * Appends typed values to an object. Each call returns the object itself so that calls can be
 * chained, and the order of the calls is the order in the file.
 */
#include "tools/xfile_writer/xfile_tree.h"

namespace xfile_writer {

XObject& XObject::Dword(uint32_t v) {
  values.push_back({XValue::Kind::Dword, v, 0, {}});
  return *this;
}
XObject& XObject::Word(uint32_t v) {
  values.push_back({XValue::Kind::Word, v, 0, {}});
  return *this;
}
XObject& XObject::Float(float v) {
  values.push_back({XValue::Kind::Float, 0, v, {}});
  return *this;
}
XObject& XObject::String(std::string v) {
  values.push_back({XValue::Kind::String, 0, 0, std::move(v)});
  return *this;
}

}  // namespace xfile_writer
