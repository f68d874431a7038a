#pragma once
// What a parsed X file holds: its templates by name, and its data objects with their data laid
// out in template member order. Nodes are owned by the document; children point at nodes of the
// same document, so references (which may point anywhere, even upwards) need no ownership.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/xfile/xfile.h"

namespace platform::xfile {

struct XTemplateMember {
  std::string type;
  std::string name;
  // Each dimension is a fixed count or the name of an earlier member of the same template.
  struct Dimension {
    uint32_t count = 0;
    std::string member;
  };
  std::vector<Dimension> dimensions;
  bool isArray = false;
};

struct XTemplate {
  std::string name;
  GUID guid{};
  std::vector<XTemplateMember> members;
};

using XTemplateSet = std::map<std::string, XTemplate>;

struct XDataNode {
  GUID type{};
  GUID id{};
  bool hasId = false;
  std::string name;
  std::vector<uint8_t> data;
  struct Child {
    const XDataNode* node;
    bool reference;
  };
  std::vector<Child> children;
};

struct XDocument {
  std::vector<std::unique_ptr<XDataNode>> nodes;
  std::vector<const XDataNode*> topLevel;
};

// Reads a whole file; templates it declares are added to `templates`. False with the reason in
// `error` when anything in it is out of range or malformed; `document` is then left empty.
bool ParseXFile(std::span<const uint8_t> file, XTemplateSet& templates, XDocument& document, std::string& error);

}  // namespace platform::xfile
