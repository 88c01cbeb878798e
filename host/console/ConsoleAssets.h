// The console's page, its script and its style sheet, built into the host from
// host/console/page/. Any thread; constant.
#ifndef VELT_HOST_CONSOLE_ASSETS_H
#define VELT_HOST_CONSOLE_ASSETS_H

#include <string>

struct ConsoleAsset {
    const char* path;         // "/", "/console.js", "/console.css"
    const char* contentType;
    std::string body;
};

// Null for a path that is none of them.
const ConsoleAsset* FindConsoleAsset(const std::string& path);

#endif
