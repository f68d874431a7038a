/*
 * Serves one fixed GUID and one byte string through the ID3DXFileData interface, with an empty
 * name and no children, and counts Lock and Unlock calls so that a test can check that they
 * balance.
 */
#pragma once
// A data object of an X file with a chosen template and bytes, for the user-data hooks.
#include <string>

#include "platform/gfx/xfile/xfile.h"

namespace model_test {

class FakeFileData final : public ID3DXFileData {
 public:
  FakeFileData(GUID type, std::string bytes) : type_(type), bytes_(std::move(bytes)) {}

  HRESULT GetType(GUID* type) override {
    *type = type_;
    return S_OK;
  }
  HRESULT GetName(char* name, size_t* size) override {
    // A null `name` asks for the size alone; the 1 reported is the terminator of an empty name.
    if (name && *size) name[0] = '\0';
    *size = 1;
    return S_OK;
  }
  HRESULT Lock(size_t* size, const void** data) override {
    ++locks;
    *size = bytes_.size();
    *data = bytes_.data();
    return S_OK;
  }
  HRESULT Unlock() override {
    ++unlocks;
    return S_OK;
  }
  HRESULT GetChildren(size_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetChild(size_t, ID3DXFileData**) override { return D3DXFERR_NOMOREOBJECTS; }
  bool IsReference() override { return false; }

  int locks = 0;
  int unlocks = 0;

 private:
  GUID type_;
  std::string bytes_;
};

}  // namespace model_test
