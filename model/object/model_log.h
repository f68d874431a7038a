#pragma once
// The failure lines of the model code: "operation: error" and, where a file or name belongs to
// the failure, "operation: error "path"" ("(NULL)" without one).
#include "platform/gfx/d3d9/hresult.h"

void LogModelFailure(const char* operation, HRESULT result);
void LogModelFailure(const char* operation, HRESULT result, const char* path);
