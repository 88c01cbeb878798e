// Application storage and its "storage" section: {"free_bytes", "total_bytes"}.
// The library measures tzplatform_mkpath(TZ_USER_HOME, "apps_rw") with the C
// library's statvfs; the TV defines statvfs (and statvfs64) itself, so that for
// that folder (and below it) the profile's figures answer, while every other
// path goes to the C library's own through dlsym(RTLD_NEXT). Without figures the
// real file system of the folder (created under the root at load) answers.
// Any thread; guarded by the section's mutex.
#undef _FILE_OFFSET_BITS  // statvfs must stay statvfs here, not a redirect to statvfs64
#include "EmuFailures.h"
#include "EmuPaths.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <dlfcn.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace veltemu {
namespace {

const long long kBlockSize = 4096;
const char kAppsRw[] = "/opt/usr/home/owner/apps_rw";  // TZ_USER_HOME + "apps_rw"

struct Figures {
    bool given = false;
    unsigned long long freeBytes = 0;
    unsigned long long totalBytes = 0;
};

bool ExpectBytes(const Json::Value& value, const std::string& path, std::string* error)
{
    if (value.isNull()) {
        return true;
    }
    if (!EmuExpectInt(value, path, error, 0, LLONG_MAX)) {
        return false;
    }
    if (value.asLargestInt() % kBlockSize != 0) {
        return EmuInvalid(path, "expected a multiple of 4096 (the block size)", error);
    }
    return true;
}

class StorageSection : public EmuSection {
public:
    StorageSection() { SetFigures(EmuDefaultSection("storage"), EmuApply::Load); }

    const char* Name() const override { return "storage"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"free_bytes", "total_bytes"}, error) ||
            !ExpectBytes(value.get("free_bytes", Json::Value()), EmuMemberPath(path, "free_bytes"), error) ||
            !ExpectBytes(value.get("total_bytes", Json::Value()), EmuMemberPath(path, "total_bytes"), error)) {
            return false;
        }
        const Json::Value& free = value.get("free_bytes", Json::Value());
        const Json::Value& total = value.get("total_bytes", Json::Value());
        if (!free.isNull() && !total.isNull() && free.asLargestInt() > total.asLargestInt()) {
            return EmuInvalid(EmuMemberPath(path, "free_bytes"), "more than total_bytes", error);
        }
        return true;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        SetFigures(value, mode);
        std::error_code ec;
        std::filesystem::create_directories(ResolvePlatformPath(kAppsRw), ec);
    }

    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queries = 0;
    }

    std::vector<std::string> ObserveNames() const override { return {"storage"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (*value)["path"] = ResolvePlatformPath(kAppsRw);
        (*value)["free_bytes"] = m_state.get("free_bytes", Json::Value());
        (*value)["total_bytes"] = m_state.get("total_bytes", Json::Value());
        (*value)["queries"] = m_queries;
        return true;
    }

    // True when path is the apps_rw folder or below it; counts the query.
    bool Owns(const char* path)
    {
        const std::string folder = ResolvePlatformPath(kAppsRw);
        std::size_t n = folder.size();
        if (std::strncmp(path, folder.c_str(), n) != 0 || (path[n] != '\0' && path[n] != '/')) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_queries;
        return true;
    }

    Figures Current() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Figures figures;
        const Json::Value& free = m_state.get("free_bytes", Json::Value());
        const Json::Value& total = m_state.get("total_bytes", Json::Value());
        if (!free.isNull() && !total.isNull()) {
            figures.given = true;
            figures.totalBytes = total.asLargestUInt();
            // A merge may leave free above total; the disk cannot.
            figures.freeBytes = std::min<unsigned long long>(free.asLargestUInt(), figures.totalBytes);
        }
        return figures;
    }

private:
    void SetFigures(const Json::Value& value, EmuApply mode)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_state = Json::Value(Json::objectValue);
        }
        if (value.isObject()) {
            m_state = EmuOverlay(m_state, value);
        }
    }

    mutable std::mutex m_mutex;
    Json::Value m_state = Json::Value(Json::objectValue);
    int m_queries = 0;
};

StorageSection& Section()
{
    static auto* section = new StorageSection();  // never destroyed
    return *section;
}

template <typename Buf>
int Answer(const Figures& figures, Buf* buf)
{
    std::memset(buf, 0, sizeof(*buf));
    buf->f_bsize = kBlockSize;
    buf->f_frsize = kBlockSize;
    buf->f_blocks = figures.totalBytes / kBlockSize;
    buf->f_bfree = figures.freeBytes / kBlockSize;
    buf->f_bavail = figures.freeBytes / kBlockSize;
    buf->f_files = 1u << 20;
    buf->f_ffree = 1u << 19;
    buf->f_favail = 1u << 19;
    buf->f_namemax = 255;
    return 0;
}

// The TV's answer for its own folder; false: ask the C library.
template <typename Buf>
bool Interposed(const char* path, Buf* buf, int* result)
{
    if (path == nullptr || buf == nullptr || !Section().Owns(path)) {
        return false;
    }
    int code = 0;
    if (EmuFailed("statvfs", &code)) {
        errno = EIO;
        *result = -1;
        return true;
    }
    Figures figures = Section().Current();
    if (!figures.given) {
        return false;
    }
    *result = Answer(figures, buf);
    return true;
}

template <typename Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

EmuSection& EmuStorageSection() { return Section(); }

}  // namespace veltemu

extern "C" {

int statvfs(const char* path, struct statvfs* buf) noexcept
{
    int result = 0;
    if (veltemu::Interposed(path, buf, &result)) {
        return result;
    }
    using Fn = int (*)(const char*, struct statvfs*);
    static const Fn next = veltemu::Next<Fn>("statvfs");
    if (next == nullptr || next == &statvfs) {
        errno = ENOSYS;
        return -1;
    }
    return next(path, buf);
}

int statvfs64(const char* path, struct statvfs64* buf) noexcept
{
    int result = 0;
    if (veltemu::Interposed(path, buf, &result)) {
        return result;
    }
    using Fn = int (*)(const char*, struct statvfs64*);
    static const Fn next = veltemu::Next<Fn>("statvfs64");
    if (next == nullptr || next == &statvfs64) {
        errno = ENOSYS;
        return -1;
    }
    return next(path, buf);
}

}  // extern "C"
