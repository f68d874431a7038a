/*
 * Writes one log line with the text of an HRESULT; the longer overload swaps a null path for a
 * placeholder before %s sees it.
 */
#include "model/object/model_log.h"

#include "vlib/log.h"
#include "vlib/text/error_text.h"

void LogModelFailure(const char* operation, HRESULT result) {
  LogPrintf("%s: %s", operation, GetErrorText(static_cast<uint32_t>(result)));
}

void LogModelFailure(const char* operation, HRESULT result, const char* path) {
  LogPrintf("%s: %s \"%s\"", operation, GetErrorText(static_cast<uint32_t>(result)),
            path ? path : "(NULL)");
}
