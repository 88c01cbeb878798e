// The "paths" section ({"root": folder}) and tzplatform_mkpath.
#include "EmuPaths.h"

#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <tzplatform_config.h>

#include <cstring>
#include <filesystem>
#include <mutex>

namespace veltemu {
namespace {

// Root used by a Load whose value has no "root" member, including a null section; the folder is
// created on first read, not here.
const char kDefaultRoot[] = "/tmp/velt-tv";

// Owns the root folder that every emulated platform path is placed under; the constructor loads
// the default profile's "paths" member, so a root exists before any profile is loaded.
class PathsSection : public EmuSection {
public:
    PathsSection() { Apply(EmuDefaultSection("paths"), EmuApply::Load); }

    const char* Name() const override { return "paths"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"root"}, error)) {
            return false;
        }
        const std::string rootPath = EmuMemberPath(path, "root");
        if (value.isMember("root")) {
            const Json::Value& root = value["root"];
            if (!EmuExpectString(root, rootPath, error)) {
                return false;
            }
            // Only absolute folders pass; "/" passes too, and Apply then turns it into an empty
            // root.
            if (root.asString().empty() || root.asString()[0] != '/') {
                return EmuInvalid(rootPath, "expected an absolute folder", error);
            }
        }
        return true;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::string root = kDefaultRoot;
        // In Load mode a missing "root" means the default; in Merge mode it means no change, so
        // the early return keeps the current root and its created flag.
        if (value.isObject() && value.isMember("root")) {
            root = value["root"].asString();
        } else if (mode == EmuApply::Merge) {
            return;
        }
        // Trailing slashes are trimmed but never the last character: "/tmp/x//" becomes "/tmp/x",
        // and "/" stays "/" until the check below.
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        if (root == "/") {
            root.clear();  // paths then resolve to themselves
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_root = root;
        // Cleared so that the next Root() call creates the new folder.
        m_created = false;
    }

    std::vector<std::string> ObserveNames() const override { return {"paths"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        (*value)["root"] = Root();
        return true;
    }

    // Creates the folder lazily on the first read after each Apply. Errors are swallowed through
    // the error_code and the flag is set anyway, so a failed creation is not retried until the
    // next Apply. An empty root never creates anything.
    std::string Root() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_created && !m_root.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(m_root, ec);
            m_created = true;
        }
        return m_root;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_root;
    mutable bool m_created = false;
};

PathsSection& Section()
{
    static auto* section = new PathsSection();
    return *section;
}

struct PlatformFolder {
    int id;
    const char* folder;
};

// Maps each supported tzplatform id to its folder on the device; TZ_SYS_ROOT maps to "", which
// resolves to the root itself.
const PlatformFolder kFolders[] = {
    {TZ_SYS_HOME, "/opt/usr/home"},
    {TZ_SYS_ROOT, ""},
    {TZ_SYS_RO_APP, "/usr/apps"},
    {TZ_SYS_RW_APP, "/opt/usr/apps"},
    {TZ_USER_HOME, "/opt/usr/home/owner"},
};

}  // namespace

EmuSection& EmuPathsSection() { return Section(); }

std::string EmuRootFolder() { return Section().Root(); }

// Prefixes the root, adding a slash only for a relative path: with root "/tmp/velt-tv",
// "/usr/apps" gives "/tmp/velt-tv/usr/apps" and "a" gives "/tmp/velt-tv/a"; with an empty root,
// "/usr/apps" stays as it is.
std::string ResolvePlatformPath(const std::string& platformPath)
{
    std::string resolved = Section().Root();
    if (platformPath.empty()) {
        return resolved;
    }
    if (platformPath[0] != '/') {
        resolved += '/';
    }
    return resolved + platformPath;
}

}  // namespace veltemu

extern "C" const char* tzplatform_mkpath(enum tzplatform_variable id, const char* path)
{
    int code = 0;
    // An injected failure returns nullptr before any lookup.
    if (veltemu::EmuFailed(__func__, &code)) {
        return nullptr;
    }
    const char* folder = nullptr;
    for (const auto& entry : veltemu::kFolders) {
        if (entry.id == static_cast<int>(id)) {
            folder = entry.folder;
        }
    }
    // An id missing from kFolders also yields nullptr.
    if (folder == nullptr) {
        return nullptr;
    }
    std::string joined = veltemu::ResolvePlatformPath(folder);
    // Leading slashes in path are dropped so exactly one separates it from the folder:
    // TZ_SYS_RO_APP with "//x" gives root + "/usr/apps/x".
    if (path != nullptr && path[0] != '\0') {
        while (*path == '/') {
            ++path;
        }
        joined += '/';
        joined += path;
    }
    // A plain array: it outlives the thread's other thread-locals, so a call
    // from a static destructor is still safe. Longer paths are not valid paths.
    thread_local char buffer[4096];
    // The copy needs room for the terminator, so at most 4095 characters are returned.
    if (joined.size() >= sizeof(buffer)) {
        return nullptr;
    }
    std::memcpy(buffer, joined.c_str(), joined.size() + 1);
    // The pointer stays valid only until the next call on the same thread overwrites the buffer.
    return buffer;
}
