// Map-generation scripts: game.js run in an isolated QuickJS instance builds a map.
#pragma once

#include "lib/vxmap/map.h"

#include <quickjs/quickjs.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VxMap
{

// fileBuffer: the script followed by one zero byte. Returns the generated map, null on any failure.
std::shared_ptr<Map> runMapScript(const std::vector<char> &fileBuffer, const std::string &scriptPath, uint32_t seed,
                                  bool preview, LoggingProtocol *logger);

bool QuickJS_GetArrayLength(JSContext *ctx, JSValueConst value, uint64_t &length);

// Receives the engine's leak reports while a run's runtime is released; logs them to that run's logger.
void QJSRuntimeFree_LeakHandler_Warning(const char *description);

} // namespace VxMap
