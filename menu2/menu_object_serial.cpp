/*
 * Hands out rising serials and counts live objects; each take needs one release, or numbering
 * never restarts.
 */
#include "menu2/menu_object_serial.h"

namespace menu2 {
namespace {

int g_serial = 0;
int g_live = 0;

}  // namespace

int TakeMenuObjectSerial() {
  ++g_live;
  return ++g_serial;
}

void ReleaseMenuObjectSerial() {
  if (--g_live == 0) g_serial = 0;
}

int LiveMenuObjectCount() { return g_live; }

}  // namespace menu2
