/*
 * Turns the bytes of an X file into indented text by walking its tree of objects. DumpXFile
 * registers the templates, opens the bytes from memory and hands each top-level object to
 * XFileDumper, which recurses and appends to the caller's string. An object's template GUID
 * selects its wording, and its fields are read through LockedCursor, so data that does not fit the
 * expected layout ends in a "(short data)" note instead of a read past the end. Locked bytes are
 * used only between Lock and Unlock; what outlives them is copied into strings.
 */
#include "tools/data/xfile_dump.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/gfx/xfile/xfile.h"
#include "tools/xfile_writer/figure_templates.h"

namespace {

// Reads the locked data of one object; every read is checked, since a file may declare its own
// template under a known GUID with another layout.
class LockedCursor {
 public:
  // The cursor borrows the bytes, so it must not be used after Unlock. at_ never exceeds size_,
  // which keeps every size_ - at_ below from wrapping.
  LockedCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool U32(uint32_t& v) { return Take(&v, 4); }
  bool U16(uint16_t& v) { return Take(&v, 2); }
  bool F32(float& v) { return Take(&v, 4); }
  // The terminator is searched for within the remaining bytes before the text is copied, so
  // unterminated text is refused and the position stays put. On success the position moves past
  // the zero: "hip" takes 4 bytes.
  bool Text(std::string& text) {
    const void* end = std::memchr(data_ + at_, 0, size_ - at_);
    if (!end) return false;
    text.assign(reinterpret_cast<const char*>(data_ + at_));
    at_ = static_cast<size_t>(static_cast<const uint8_t*>(end) - data_) + 1;
    return true;
  }
  bool Skip(uint64_t bytes) {
    // Comparing with what is left, rather than adding to at_, keeps a huge count from the file
    // from overflowing.
    if (bytes > size_ - at_) return false;
    at_ += bytes;
    return true;
  }

 private:
  // Copies rather than casts, because a number after a text may lie at any alignment. A refused
  // read changes neither the output nor the position: with 2 bytes left, U32 fails and U16 still
  // succeeds.
  bool Take(void* out, size_t bytes) {
    if (bytes > size_ - at_) return false;
    std::memcpy(out, data_ + at_, bytes);
    at_ += bytes;
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Six significant digits, with trailing zeros dropped: 1.0 gives "1" and 0.25 gives "0.25".
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The upper-case digits and the dashes matter, since the dumper compares this text with its GUID
// strings. The result is 36 characters, so it fits with its terminator.
std::string GuidName(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// The first call asks only for the size, which counts the terminator; the second fills the string,
// and the resize drops the final zero. An unnamed object gives an empty string.
std::string NameOf(ID3DXFileData* data) {
  size_t size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size == 0) return {};
  std::string name(size, '\0');
  data->GetName(name.data(), &size);
  name.resize(size - 1);
  return name;
}

// Children that cannot be fetched are left out; the others keep their order.
std::vector<ComPtr<ID3DXFileData>> ChildrenOf(ID3DXFileData* data) {
  std::vector<ComPtr<ID3DXFileData>> children;
  size_t count = 0;
  data->GetChildren(&count);
  for (size_t i = 0; i < count; ++i) {
    ComPtr<ID3DXFileData> child;
    if (SUCCEEDED(data->GetChild(i, child.put()))) children.push_back(child);
  }
  return children;
}

class XFileDumper {
 public:
  explicit XFileDumper(std::string& out) : out_(out) {}

  // The parent is the name of the nearest enclosing frame, not of the direct container: a mesh in
  // frame "hips" gets "hips", and so does anything nested deeper until another frame begins.
  void Object(ID3DXFileData* data, int depth, const std::string& parent) {
    GUID type{};
    data->GetType(&type);
    const std::string kind = GuidName(type);
    const std::string name = NameOf(data);
    size_t size = 0;
    const void* bytes = nullptr;
    data->Lock(&size, &bytes);
    LockedCursor cursor(static_cast<const uint8_t*>(bytes), size);
    const std::vector<std::string> lines = Describe(kind, name, parent, data, cursor, size);
    data->Unlock();
    // A reference is printed as a name in braces and not descended into, so its target's contents
    // are not repeated at each mention. The lines already made for it are dropped.
    if (data->IsReference()) {
      Line(depth, "{" + name + "}");
      return;
    }
    for (const std::string& line : lines) Line(depth, line);
    if (kind == kAnimation) return;  // its keys are written with the line above
    for (auto& child : ChildrenOf(data)) Object(child.get(), depth + 1, kind == kFrame ? name : parent);
  }

 private:
  static constexpr const char* kFrame = "3D82AB46-62DA-11CF-AB39-0020AF71E433";
  static constexpr const char* kAnimation = "3D82AB4F-62DA-11CF-AB39-0020AF71E433";
  static constexpr const char* kTextureFilename = "A42790E1-7810-11CF-8F52-0040333594A3";

  void Line(int depth, const std::string& text) {
    out_ += std::string(static_cast<size_t>(depth) * 2, ' ') + text + "\n";
  }

  using Lines = std::vector<std::string>;

  // Gives none, one or several lines for an object, all printed at the same depth. The cursor
  // starts at the first byte, so the reads in a branch must follow the field order of that
  // template.
  Lines Describe(const std::string& kind, const std::string& name, const std::string& parent,
                       ID3DXFileData* data, LockedCursor& in, size_t size) {
    uint32_t a = 0, b = 0;
    // A frame without a parent shows "-", so the line keeps the same number of words.
    if (kind == kFrame) return {"frame " + name + " " + (parent.empty() ? "-" : parent)};
    if (kind == "F6F23F41-7686-11CF-8F52-0040333594A3") return {"matrix" + Floats(in, 16)};
    if (kind == "3D82AB44-62DA-11CF-AB39-0020AF71E433") {
      // The vertex count is followed by 12 bytes a vertex and then the face count: 100 vertices
      // need 4 + 1200 + 4 bytes. Widening before the multiplication keeps a large count from
      // wrapping to a small skip.
      if (!in.U32(a) || !in.Skip(uint64_t{a} * 12) || !in.U32(b)) return {"mesh " + name + " (short data)"};
      return {"mesh " + name + " " + parent + " vertices " + std::to_string(a) + " faces " + std::to_string(b)};
    }
    if (kind == "3D82AB4D-62DA-11CF-AB39-0020AF71E433") {
      std::string line = "material " + name + Floats(in, 4);
      // The texture's file name is a child object but belongs on the material's line, so it is
      // fetched here.
      for (auto& child : ChildrenOf(data)) {
        GUID childType{};
        child->GetType(&childType);
        if (GuidName(childType) != kTextureFilename) continue;
        size_t textSize = 0;
        const void* text = nullptr;
        child->Lock(&textSize, &text);
        LockedCursor texture(static_cast<const uint8_t*>(text), textSize);
        std::string file;
        if (texture.Text(file)) line += " " + file;
        child->Unlock();
      }
      return {line};
    }
    // Already written with its material; no line is needed when the walk reaches it as a child.
    if (kind == kTextureFilename) return {};
    if (kind == "DC475F64-B932-4F21-95D2-9254B8D0157D") {
      Lines lines;
      std::string text;
      if (!in.U32(a)) return {"materialname (short data)"};
      // The count comes from the file, so the loop also ends at the first text that is not there.
      for (uint32_t i = 0; i < a && in.Text(text); ++i) lines.push_back("materialname " + text);
      return lines;
    }
    if (kind == "3CF169CE-FF7C-44AB-93C0-F78F62D172E2") {
      uint16_t v = 0, f = 0, n = 0;
      if (!in.U16(v) || !in.U16(f) || !in.U16(n)) return {"skin (short data)"};
      return {"skin " + std::to_string(v) + " per vertex, " + std::to_string(f) + " per face, " + std::to_string(n) +
             " bones"};
    }
    if (kind == "6F0D123B-BAD2-4167-A0D0-80224F25FABB") {
      std::string bone;
      if (!in.Text(bone) || !in.U32(a)) return {"bone (short data)"};
      return {"bone " + bone + " weights " + std::to_string(a)};
    }
    if (kind == "9E415A43-7BA6-4A73-8743-B73D47E88476")
      return {in.U32(a) ? "ticks " + std::to_string(a) : "ticks (short data)"};
    if (kind == "3D82AB50-62DA-11CF-AB39-0020AF71E433") return {"set " + name};
    if (kind == kAnimation) return AnimationKeys(data);
    if (kind == "46787183-A277-4CCB-B4FB-FA4ECA5676F6") return KeyTable(in);
    if (kind == "DC2BED6E-02A4-41C5-98E9-A38269DE0459") return {"transform" + Floats(in, 9)};
    // Unknown templates still show their GUID and size, so nothing is passed over silently.
    return {"object " + kind + (name.empty() ? "" : " " + name) + " " + std::to_string(size) + " bytes"};
  }

  // Keeps the numbers read before the data ran out and puts the note after them.
  static std::string Floats(LockedCursor& in, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      float v = 0;
      if (!in.F32(v)) return text + " (short data)";
      text += " " + Number(v);
    }
    return text;
  }

  static Lines AnimationKeys(ID3DXFileData* animation) {
    static const char* const kKeyKinds[] = {"rotation", "scale", "position"};
    std::string frame;
    Lines lines;
    // The reference naming the animated frame may stand after the keys, so it is found in a pass
    // of its own before any key line is built.
    for (auto& child : ChildrenOf(animation))
      if (child->IsReference()) frame = NameOf(child.get());
    for (auto& child : ChildrenOf(animation)) {
      if (child->IsReference()) continue;
      size_t size = 0;
      const void* bytes = nullptr;
      child->Lock(&size, &bytes);
      LockedCursor in(static_cast<const uint8_t*>(bytes), size);
      uint32_t type = 0, keys = 0;
      // The type indexes kKeyKinds, hence the bound; key sets of other types give no lines. Type 2
      // with one key at time 10 and the values 1 2 3 gives "key hips position 10 1 2 3" for the
      // frame "hips".
      if (in.U32(type) && in.U32(keys) && type < 3) {
        for (uint32_t k = 0; k < keys; ++k) {
          uint32_t time = 0, values = 0;
          // Stops at the end of the data, whatever number of keys was declared.
          if (!in.U32(time) || !in.U32(values)) break;
          lines.push_back("key " + frame + " " + kKeyKinds[type] + " " + std::to_string(time) +
                          Floats(in, static_cast<int>(values)));
        }
      }
      child->Unlock();
    }
    // An animation without printable keys still shows which frame it refers to.
    if (lines.empty()) lines.push_back("animation " + frame);
    return lines;
  }

  // Reads a set name, a mode and a count, then triples of time, kind and value. In the set "walk",
  // the triple 12, 0, 3 becomes "sound walk 12 3", while 12, 2, 5 becomes "event walk 12 2 5",
  // since only kind 0 has its own word.
  static Lines KeyTable(LockedCursor& in) {
    std::string set;
    uint32_t mode = 0, count = 0;
    if (!in.Text(set) || !in.U32(mode) || !in.U32(count)) return {"keytable (short data)"};
    Lines lines{"keytable " + set + " " + std::to_string(mode)};
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t time = 0, kind = 0, value = 0;
      if (!in.U32(time) || !in.U32(kind) || !in.U32(value)) {
        lines.push_back("(short data)");
        break;
      }
      lines.push_back(kind == 0 ? "sound " + set + " " + std::to_string(time) + " " + std::to_string(value)
                                   : "event " + set + " " + std::to_string(time) + " " + std::to_string(kind) + " " +
                                         std::to_string(value));
    }
    return lines;
  }

  // Borrowed from the caller, and must outlive the dumper.
  std::string& out_;
};

}  // namespace

// Appends to out without clearing it.
bool DumpXFile(const std::vector<uint8_t>& file, const char* name, std::string& out) {
  ComPtr<ID3DXFile> reader;
  D3DXFileCreate(reader.put());
  // Templates must be registered before the enumeration object is created, because the reader
  // needs them to parse objects whose templates the file does not declare.
  reader->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  const char* const ownTemplate = xfile_writer::kMeshMaterialNameTemplate;
  // The size leaves out the literal's final zero. This works only while the template is a
  // character array; for a pointer, sizeof would give the pointer's size.
  reader->RegisterTemplates(ownTemplate, sizeof xfile_writer::kMeshMaterialNameTemplate - 1);
  ComPtr<ID3DXFileEnumObject> top;
  D3DXF_FILELOADMEMORY memory{file.data(), file.size(), name};
  if (FAILED(reader->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, top.put()))) return false;
  XFileDumper dumper(out);
  size_t count = 0;
  top->GetChildren(&count);
  for (size_t i = 0; i < count; ++i) {
    ComPtr<ID3DXFileData> data;
    if (SUCCEEDED(top->GetChild(i, data.put()))) dumper.Object(data.get(), 0, "");
  }
  return true;
}
