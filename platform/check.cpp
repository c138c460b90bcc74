// The assertion of the program and the layer: report the failed expression, then stop.
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
ASSERTHANDLER g_handler = nullptr;

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
}  // namespace

void SetAssertHandler(ASSERTHANDLER handler) { g_handler = handler; }

void PlatformAssertFailed(const char* expr, const char* file, int line) {
    char message[512];
    std::snprintf(message, sizeof message, "Assertion failed: %s, file %s, line %d", expr,
                  BaseName(file), line);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    if (g_handler) g_handler(message);
    std::abort();
}
