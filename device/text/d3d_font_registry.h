#pragma once
// The process-wide font state kept under the font lock: every live D3DFont, weak references to
// the live shared objects, the default icon sheet and the shared objects the widget layer keeps
// by integer id.
#include <map>
#include <memory>
#include <vector>

#include "device/text/d3d_font.h"
#include "platform/sync/recursive_lock.h"

platform::sync::RecursiveLock& FontLock();
std::vector<D3DFont*>& FontList();
std::vector<std::weak_ptr<D3DFont::SSharedObject>>& SharedFontObjects();
std::shared_ptr<D3DFont_UserIcon>& DefaultIconSheet();
std::map<int, std::shared_ptr<D3DFont::SSharedObject>>& SharedFontObjectsById();
