/*
 * Joins the reference's location to the file's bare name, so "tex\a.bmp" beside "model\b.x" gives
 * "model\a.bmp".
 */
#include "model/extension/sibling_path.h"

#include "model/extension/contained_path.h"
#include "model/extension/split_path.h"
#include "vlib/log.h"

bool MakeSiblingPath(std::string& out, const char* reference_path, const char* file) {
  const SplitPath reference = SplitPathCp932(reference_path);
  const SplitPath name = SplitPathCp932(file);
  out = reference.drive + reference.folder + name.base + name.extension;
  // The joined path is checked, so a drive in the reference is refused too.
  if (IsContainedPath(out)) return true;
  LogPrintf("%s: %s \"%s\"", "MakeSiblingPath", "the path leaves the program folder.", out.c_str());
  out.clear();
  return false;
}
