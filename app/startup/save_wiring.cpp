/*
 * Joins the save engine to the scenario player and the shell. The caller's reset record receives
 * three callbacks into the engine and is otherwise left as it was, so other wiring can fill the
 * rest; the engine's own links are built here and installed last.
 */
#include "app/startup/save_wiring.h"

#include "app/settings/settings.h"
#include "app/window/window_services.h"
#include "save/format/save_body.h"
#include "save/save_engine.h"
#include "script/scenario_reset.h"

void LinkSaveEngine(scenario_reset_links_t& reset) {
  namespace save = velkor::save;
  reset.save_slot_snapshot = [](int slot) { save::WriteSlotSnapshotNow(slot); };
  reset.load_memory_vars = [] { return save::MergeGlobalScriptVars(); };
  reset.saved_header = [] {
    const save::SaveHeader& header = save::OrdinarySaveBody().header;
    // The header's fields are copied into a separate text record, so the scenario side needs no
    // knowledge of the save layout. The sizeof bounds hold only while these fields are arrays, not
    // pointers.
    SavedHeaderText text;
    text.size = header.size;
    text.version = header.version;
    text.product_version = header.ProductVer;
    text.product_name = save::TextField(header.ProductName, sizeof header.ProductName);
    text.caption = save::TextField(header.caption, sizeof header.caption);
    text.filename = save::TextField(header.filename, sizeof header.filename);
    text.label = save::TextField(header.label, sizeof header.label);
    return text;
  };

  save::save_engine_links_t links;
  links.exe_file_version = [](uint32_t& ms, uint32_t& ls) {
    const FixedFileVersion* version = GetExeFileVersion();
    // Without version data the result is false and neither output is written.
    if (version == nullptr) return false;
    ms = version->fileVersionMS;
    ls = version->fileVersionLS;
    return true;
  };
  links.play_load_sound = [] { Services().sound->play_effect("se001"); };
  save::SetSaveEngineLinks(std::move(links));
}
