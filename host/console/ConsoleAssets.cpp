/*
 * Looks up the console's three built-in files by exact request path. The table is built once, on
 * the first call, by copying each embedded byte array into a string.
 */
#include "ConsoleAssets.h"

#include <cstddef>

namespace veltconsole {
extern const unsigned char kConsoleHtml[];
extern const std::size_t kConsoleHtmlSize;
extern const unsigned char kConsoleJs[];
extern const std::size_t kConsoleJsSize;
extern const unsigned char kConsoleCss[];
extern const std::size_t kConsoleCssSize;
}  // namespace veltconsole

namespace {

std::string Bytes(const unsigned char* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

const ConsoleAsset* FindConsoleAsset(const std::string& path)
{
    using namespace veltconsole;
    // A function-local static is initialized once even with concurrent first calls, so the
    // returned pointers stay valid for the program's life.
    static const ConsoleAsset kAssets[] = {
        {"/", "text/html; charset=utf-8", Bytes(kConsoleHtml, kConsoleHtmlSize)},
        {"/console.js", "text/javascript; charset=utf-8", Bytes(kConsoleJs, kConsoleJsSize)},
        {"/console.css", "text/css; charset=utf-8", Bytes(kConsoleCss, kConsoleCssSize)},
    };
    for (const ConsoleAsset& asset : kAssets) {
        // The match is exact: "/index.html" or "/console.js/" gives null.
        if (path == asset.path) {
            return &asset;
        }
    }
    return nullptr;
}
