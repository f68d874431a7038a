// The save/load menu's slot operations: copy, move and delete, with their questions and the
// mode each leads back to.
#include <cstdio>
#include <string>

#include "platform/win/message_box.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_menu.h"
#include "save/menus/toplevel_links.h"
#include "save/slot_maintenance.h"

namespace velkor::save {
namespace {

// Text longer than 1023 bytes is cut there to leave room for the terminator.
std::string QuestionText(const char* format, auto... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The caption may fill its array with no terminating zero, so the count stops at the array's size
// as well.
std::string CaptionOfSlot(const SaveSlotInfo& info) {
  size_t n = 0;
  while (n < sizeof info.header.caption && info.header.caption[n] != 0) ++n;
  return std::string(info.header.caption, n);
}

}  // namespace

// Acts on `slot` according to the current mode. Copy and move take two calls: the first, in a
// source mode, hands the slot to set_mode, and the second, in a destination mode, works from
// source_slot. A `return_mode` of 0 or more is the mode to go to afterwards; a negative one lets
// each operation pick its own next mode.
void save_load_menu_t::apply_operation(int slot, int return_mode) {
  if (drag_slot >= 0) {
    play("se003");
    return;
  }
  std::weak_ptr<toplevel_menu_t> weak_self = weak_from_this();
  const bool from_system = from_system_menu;
  auto exists = [this](int s, SaveSlotInfo& info) { return read_slot_info(s, info) && info.exists; };
  // The box's answer for a declined question.
  auto declined = [weak_self, return_mode] {
    std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
    if (!self) return;
    auto* menu = static_cast<save_load_menu_t*>(self.get());
    // With a negative return_mode the mode is left alone, so declining a deletion keeps the menu
    // in kDeleteSlot, ready for another slot.
    if (return_mode >= 0) menu->set_mode(static_cast<operation_mode>(return_mode), true, -1);
    menu->pending_slot = -1;
    menu->play("se002");
  };
  switch (mode) {
    case kCopySource:
    case kMoveSource: {
      const bool changed = set_mode(mode == kCopySource ? kCopyDestination : kMoveDestination, false, slot);
      play(changed ? "se001" : "se003");
      return;
    }
    case kDeleteSlot: {
      SaveSlotInfo info;
      if (!exists(slot, info)) {
        play("se003");
        return;
      }
      play("se001");
      pending_slot = slot;
      // Slots count from 0 inside and from 1 on screen: slot 4 is shown as 005.
      const std::string text =
          QuestionText("%03d『%s』を\r\n削除します。よろしいですか？", slot + 1, CaptionOfSlot(info).c_str());
      PushMessageBox(from_system, text.c_str(), ToplevelLinks().file_description(), kSilentCancel | platform::win::MB_YESNO,
                     [weak_self, slot, return_mode, declined](int answer) {
                       if (answer != platform::win::IDYES) {
                         declined();
                         return;
                       }
                       // The deletion comes before the menu is looked up, so a confirmed answer is
                       // carried out even if the menu has closed meanwhile; only the sound and the
                       // mode change need the menu.
                       const bool deleted = DeleteSaveSlot(slot);
                       std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
                       if (!self) return;
                       auto* menu = static_cast<save_load_menu_t*>(self.get());
                       menu->play(deleted ? "se001" : "se003");
                       menu->set_mode(static_cast<operation_mode>(return_mode >= 0 ? return_mode : kDeleteSlot), true, -1);
                     });
      return;
    }
    case kCopyDestination:
    case kMoveDestination: {
      const int source = source_slot;
      SaveSlotInfo source_info;
      if (!exists(source, source_info)) {
        play("se003");
        return;
      }
      // Only ordinary slots can be a destination. A slot equal to kOrdinarySlotCount or above ends
      // the operation instead of waiting for another choice.
      if (slot >= kOrdinarySlotCount) {
        set_mode(kNoOperation, true, -1);
        play("se003");
        return;
      }
      // Choosing the source again calls the operation off without touching any save.
      if (slot == source) {
        set_mode(kNoOperation, true, -1);
        play("se001");
        return;
      }
      // Taken by value now, because the answer may come after `mode` has changed.
      const bool copy = mode == kCopyDestination;
      auto run = [weak_self, slot, source, return_mode, copy](int) {
        const bool done = copy ? CopySaveSlot(slot, source) : SwapSaveSlots(slot, source);
        std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
        if (!self) return;
        auto* menu = static_cast<save_load_menu_t*>(self.get());
        if (done) {
          // With return_mode -1 a finished copy goes back to kCopySource, and a finished move to
          // kMoveSource, so the next pair can be chosen at once.
          menu->set_mode(static_cast<operation_mode>(return_mode >= 0 ? return_mode : (copy ? kCopySource : kMoveSource)),
                         true, -1);
          menu->play("se001");
          return;
        }
        // After a failure the source is kept and the destination step is entered again, unless the
        // caller named a mode to return to.
        if (return_mode < 0) {
          menu->set_mode(copy ? kCopyDestination : kMoveDestination, true, source);
        } else {
          menu->set_mode(static_cast<operation_mode>(return_mode), true, -1);
        }
        menu->play("se003");
      };
      SaveSlotInfo destination_info;
      // Only a copy onto an existing save asks first. A move goes through SwapSaveSlots without a
      // question, and so does a copy into an empty slot; `run` ignores its argument, so IDYES
      // merely fills the place.
      if (!copy || !exists(slot, destination_info)) {
        run(platform::win::IDYES);
        return;
      }
      const std::string text = QuestionText("%03d『%s』を\r\n%03d『%s』に\r\n上書きコピーします。よろしいですか？", source + 1,
                                         CaptionOfSlot(source_info).c_str(), slot + 1, CaptionOfSlot(destination_info).c_str());
      play("se001");
      pending_slot = slot;
      PushMessageBox(from_system, text.c_str(), ToplevelLinks().file_description(), kSilentCancel | platform::win::MB_YESNO,
                     [run, declined](int answer) {
                       if (answer == platform::win::IDYES) {
                         run(answer);
                       } else {
                         declined();
                       }
                     });
      return;
    }
    // Any other mode, kNoOperation included, has nothing to do with a slot and only sounds the
    // refusal.
    default:
      play("se003");
      return;
  }
}

}  // namespace velkor::save
