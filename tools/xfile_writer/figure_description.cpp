/*
 * Turns instruction lines, already split into words, into a figure model in one pass. Each line is
 * chosen by its verb and word count, its words are converted, and the result goes into the figure
 * or into the mesh or set it belongs to. Names are resolved against what earlier lines built, so
 * frames, meshes, materials and sets must come before the lines that use them. Reading stops at
 * the first error, and the figure then keeps what was added up to that point. A final pass looks
 * for empty sets.
 */
#include "tools/xfile_writer/figure_description.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace xfile_writer {
namespace {

class FigureLineReader {
 public:
  FigureLineReader(FigureDescription& figure, std::string& error) : figure_(figure), error_(error) {}

  // A known verb with the wrong word count matches no branch and ends at "not understood", as
  // `mesh body` does with its two words. The line must hold at least one word, since the verb is
  // read first.
  bool Read(const DescriptionLine& line) {
    // The helpers address words by index through this pointer, so it must be set before they run.
    words_ = &line.words;
    number_ = line.number;
    const std::string& verb = line.words[0];
    const size_t count = line.words.size();
    if (verb == "ticks" && count == 2) {
      if (!Whole(1, figure_.ticksPerSecond)) return false;
      return figure_.ticksPerSecond > 0 || Fail("ticks must be positive");
    }
    if (verb == "transform" && count == 10) {
      figure_.hasTransform = true;
      return Reals(1, figure_.transform.data(), 9);
    }
    if (verb == "frame" && (count == 6 || count == 9)) return ReadFrame(count);
    if (verb == "mesh" && count == 3) {
      if (!FindFrame(line.words[2])) return Fail("the mesh hangs in an unknown frame");
      // Becomes the target of the material, part and triangle lines that follow, which use
      // meshes.back().
      figure_.meshes.push_back({line.words[1], line.words[2], {}, {}, {}});
      return true;
    }
    if (verb == "material" && (count == 6 || count == 7)) {
      if (!NeedMesh()) return false;
      FigureMaterial material{line.words[1], {}, count == 7 ? line.words[6] : ""};
      // Parsed before the push, so a bad colour leaves no half-read material behind.
      if (!Reals(2, material.color.data(), 4)) return false;
      figure_.meshes.back().materials.push_back(material);
      return true;
    }
    if (verb == "materialname" && count == 2) {
      if (!NeedMesh()) return false;
      figure_.meshes.back().materialNames.push_back(line.words[1]);
      return true;
    }
    if ((verb == "box" || verb == "cylinder") && count >= 8 && count <= 10) return ReadPart(verb == "cylinder", count);
    if (verb == "triangle" && count == 11) return ReadTriangle();
    if (verb == "set" && count == 2) {
      figure_.sets.push_back({line.words[1], {}, false, 0, {}});
      return true;
    }
    if (verb == "key" && (count == 7 || count == 8)) return ReadKey(count);
    if (verb == "keytable" && count == 3) {
      // Key tables and their entries find their set by name, unlike keys, which go to the newest
      // set.
      FigureSet* set = FindSet(line.words[1]);
      if (!set) return Fail("the key table names an unknown set");
      set->hasKeyTable = true;
      return Whole(2, set->mode);
    }
    if ((verb == "event" && count == 5) || (verb == "sound" && count == 4)) {
      FigureSet* set = FindSet(line.words[1]);
      if (!set || !set->hasKeyTable) return Fail("the entry names a set without a key table");
      FigureKeyEntry entry;
      if (!Whole(2, entry.time)) return false;
      if (verb == "event" && (!Whole(3, entry.kind) || !Whole(4, entry.value))) return false;
      // A sound entry keeps the default kind 0, so an event may not claim it.
      if (verb == "event" && entry.kind == 0) return Fail("kind 0 is a sound key; write it as 'sound'");
      if (verb == "sound" && !Whole(3, entry.value)) return false;
      set->entries.push_back(entry);
      return true;
    }
    return Fail("not understood");
  }

 private:
  // Returns false so that callers can write `return Fail(...)` or `condition || Fail(...)`.
  bool Fail(const char* what) {
    error_ = std::to_string(number_) + ": " + what;
    return false;
  }
  bool Real(size_t index, float& value) {
    const std::string& word = (*words_)[index];
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(word.c_str(), &end);
    // The `*end` test rejects leftovers as in `1.5x`, errno catches overflow such as 1e999, and
    // isfinite rejects the words inf and nan, which strtod accepts.
    if (word.empty() || errno != 0 || *end != '\0' || !std::isfinite(parsed)) return Fail("expected a number");
    value = static_cast<float>(parsed);
    return true;
  }
  bool Reals(size_t first, float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!Real(first + i, values[i])) return false;
    return true;
  }
  bool Whole(size_t index, uint32_t& value) {
    const std::string& word = (*words_)[index];
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(word.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the value, so -18446744073709551615 would come back
    // as 1; the sign test stops that.
    if (word.empty() || word[0] == '-' || errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull)
      return Fail("expected a whole number of 32 bits");
    value = static_cast<uint32_t>(parsed);
    return true;
  }
  bool NeedMesh() { return !figure_.meshes.empty() || Fail("no mesh yet"); }
  const FigureFrame* FindFrame(const std::string& name) const {
    for (const FigureFrame& frame : figure_.frames)
      if (frame.name == name) return &frame;
    return nullptr;
  }
  // The result points into the vector, so it is valid only until another set is added. With
  // duplicate names the first match wins.
  FigureSet* FindSet(const std::string& name) {
    for (FigureSet& set : figure_.sets)
      if (set.name == name) return &set;
    return nullptr;
  }

  bool ReadFrame(size_t count) {
    FigureFrame frame{(*words_)[1], (*words_)[2] == "-" ? "" : (*words_)[2], {}, {}};
    if (FindFrame(frame.name)) return Fail("the frame is named twice");
    // The frame is not in the list yet, so it cannot be its own parent. Parents therefore precede
    // their children, which rules out cycles.
    if (!frame.parent.empty() && !FindFrame(frame.parent)) return Fail("the parent frame is unknown");
    if (!Reals(3, frame.translation.data(), 3)) return false;
    if (count == 9 && !Reals(6, frame.rotation.data(), 3)) return false;
    figure_.frames.push_back(frame);
    return true;
  }

  bool ReadPart(bool cylinder, size_t count) {
    if (!NeedMesh()) return false;
    FigurePart part;
    part.cylinder = cylinder;
    if (!Reals(1, part.center.data(), 3) || !Reals(4, part.size.data(), 3) || !Whole(7, part.material)) return false;
    FigureMesh& mesh = figure_.meshes.back();
    // Counts the materials declared so far in this mesh: with two, the indexes 0 and 1 are
    // accepted.
    if (part.material >= mesh.materials.size()) return Fail("the part's material is not declared yet");
    // For a cylinder size[2] is the side count, read as a float; 12.5 fails the floor test.
    if (cylinder && (part.size[2] < 3 || part.size[2] > 64 || part.size[2] != std::floor(part.size[2])))
      return Fail("a cylinder has 3..64 sides");
    if (count >= 9) part.bone = (*words_)[8];
    if (count == 10) part.topBone = (*words_)[9];
    // Omitted bones stay empty and pass.
    for (const std::string* bone : {&part.bone, &part.topBone})
      if (!bone->empty() && !FindFrame(*bone)) return Fail("the bone names an unknown frame");
    mesh.parts.push_back(part);
    return true;
  }

  bool ReadTriangle() {
    if (!NeedMesh()) return false;
    FigurePart part;
    part.triangle = true;
    if (!Reals(1, part.corners.data(), 9) || !Whole(10, part.material)) return false;
    FigureMesh& mesh = figure_.meshes.back();
    if (part.material >= mesh.materials.size()) return Fail("the part's material is not declared yet");
    mesh.parts.push_back(part);
    return true;
  }

  bool ReadKey(size_t count) {
    if (figure_.sets.empty()) return Fail("no set yet");
    FigureKey key;
    key.frame = (*words_)[1];
    if (!FindFrame(key.frame)) return Fail("the key names an unknown frame");
    const std::string& kind = (*words_)[2];
    if (kind == "rotation" && count == 8) key.type = 0;
    else if (kind == "scale" && count == 7) key.type = 1;
    else if (kind == "position" && count == 7) key.type = 2;
    else return Fail("a key is rotation TIME W X Y Z, or scale or position TIME X Y Z");
    if (!Whole(3, key.time)) return false;
    // Words 0 to 3 are the verb, frame, kind and time: 8 words leave 4 values, 7 leave 3.
    key.values.resize(count - 4);
    if (!Reals(4, key.values.data(), key.values.size())) return false;
    figure_.sets.back().keys.push_back(key);
    return true;
  }

  FigureDescription& figure_;
  std::string& error_;
  const std::vector<std::string>* words_ = nullptr;
  int number_ = 0;
};

}  // namespace

bool ReadFigureDescription(const std::vector<DescriptionLine>& lines, FigureDescription& figure, std::string& error) {
  FigureLineReader reader(figure, error);
  for (const DescriptionLine& line : lines)
    if (!reader.Read(line)) return false;
  // Waits until the end because keys and key tables come after their set line. The message names
  // the set instead of a line number.
  for (const FigureSet& set : figure.sets)
    if (set.keys.empty() && !set.hasKeyTable) {
      error = "set " + set.name + " has no keys";
      return false;
    }
  return true;
}

}  // namespace xfile_writer
