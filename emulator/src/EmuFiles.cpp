// Platform files the library reads (the service version file, the home-screen
// list, ...) and their "files" section: {"PATH": CONTENT}, PATH relative to the
// TV's root ("opt/usr/apps/dornapps/qix_root/Velt.xml"), CONTENT a text
// written as it stands, any other JSON value written compact, or null (in a
// merge or over the default: the file is removed). Files are written when a
// profile is applied, under the root of that moment. Any thread; guarded by the
// section's mutex.
#include "EmuPaths.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace veltemu {
namespace {

namespace fs = std::filesystem;

bool IsNull(const Json::Value& value) { return value.isNull(); }

// A path that stays inside the root: relative, no "..", no empty name.
bool IsRootedPath(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return false;
    }
    for (const fs::path& part : fs::path(path)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}

std::string Content(const Json::Value& value)
{
    if (value.isString()) {
        return value.asString();
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

class FilesSection : public EmuSection {
public:
    FilesSection() { m_files = EmuOverlayFlat(Json::Value(Json::objectValue), EmuDefaultSection("files"), IsNull); }

    const char* Name() const override { return "files"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path, std::string* error) const override
    {
        if (!EmuExpectObject(value, path, error)) {
            return false;
        }
        for (const std::string& file : value.getMemberNames()) {
            if (!IsRootedPath(file)) {
                *error = EmuMemberPath(path, file) + ": expected a path relative to the root, without \"..\"";
                return false;
            }
        }
        return true;
    }

    Json::Value Overlay(const Json::Value& base, const Json::Value& over) const override
    {
        return EmuOverlayFlat(base.isObject() ? base : Json::Value(Json::objectValue), over, IsNull);
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Json::Value base = mode == EmuApply::Load ? Json::Value(Json::objectValue) : m_files;
        // Files of the previous state that are gone from the new one are removed.
        for (const std::string& file : m_files.getMemberNames()) {
            std::error_code ec;
            fs::remove(ResolvePlatformPath(file), ec);
        }
        m_files = EmuOverlayFlat(base, value.isObject() ? value : Json::Value(), IsNull);
        m_error.clear();
        for (const std::string& file : m_files.getMemberNames()) {
            const fs::path target = ResolvePlatformPath(file);
            std::error_code ec;
            fs::create_directories(target.parent_path(), ec);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out << Content(m_files[file]);
            if (!out.flush()) {
                m_error = "cannot write " + target.string();
            }
        }
    }

    std::vector<std::string> ObserveNames() const override { return {"files"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = Json::Value(Json::objectValue);
        (*value)["files"] = m_files;
        (*value)["error"] = m_error;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    Json::Value m_files = Json::Value(Json::objectValue);
    std::string m_error;
};

}  // namespace

EmuSection& EmuFilesSection()
{
    static auto* section = new FilesSection();  // never destroyed
    return *section;
}

}  // namespace veltemu
