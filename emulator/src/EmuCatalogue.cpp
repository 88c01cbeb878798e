// Message catalogues and the "catalogue" section: {"velt": bool, "dov": bool,
// "languages": [names]}. The pop-up texts of text domain "rerivudo" (English,
// compiled from emulator/locale/rerivudo.en.po at build time and built into
// this library) are written under the root at load, merge and reset:
//   velt: ROOT/usr/apps/org.vireo.rerivudo/res/locale/<lang>/LC_MESSAGES/rerivudo.mo
//   dov:  ROOT/opt/share/DOV/empVelt_res/res/locale/<lang>/LC_MESSAGES/rerivudo.mo
// A place switched off is removed again (the files the TV wrote, and their
// folders up to "locale" when empty), so that the library finds no folder.
// bindtextdomain/dgettext are the C library's own. Any thread; guarded by the
// section's mutex.
#include "EmuPaths.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace veltemu {

extern const unsigned char kEmuCatalogueMo[];
extern const std::size_t kEmuCatalogueMoSize;

namespace {

namespace fs = std::filesystem;

const char kVeltLocale[] = "/usr/apps/org.vireo.rerivudo/res/locale";
const char kDovLocale[] = "/opt/share/DOV/empVelt_res/res/locale";
const char kFile[] = "rerivudo.mo";

bool ValidLanguage(const std::string& name)
{
    if (name.empty() || name.size() > 32 || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '@')) {
            return false;
        }
    }
    return true;
}

class CatalogueSection : public EmuSection {
public:
    // The constructor only takes the default: files are written when a profile
    // is applied, under that profile's root.
    CatalogueSection() { SetState(EmuDefaultSection("catalogue"), EmuApply::Load); }

    const char* Name() const override { return "catalogue"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"velt", "dov", "languages"}, error)) {
            return false;
        }
        for (const char* place : {"velt", "dov"}) {
            if (value.isMember(place) && !EmuExpectBool(value[place], EmuMemberPath(path, place), error)) {
                return false;
            }
        }
        if (!value.isMember("languages")) {
            return true;
        }
        const Json::Value& languages = value["languages"];
        const std::string languagesPath = EmuMemberPath(path, "languages");
        if (languages.type() != Json::arrayValue) {
            return EmuInvalid(languagesPath, "expected an array", error);
        }
        for (Json::ArrayIndex i = 0; i < languages.size(); ++i) {
            const std::string itemPath = EmuIndexPath(languagesPath, i);
            if (!EmuExpectString(languages[i], itemPath, error)) {
                return false;
            }
            if (!ValidLanguage(languages[i].asString())) {
                return EmuInvalid(itemPath, "expected a locale name such as \"en\" or \"en_US\"", error);
            }
        }
        return true;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        SetState(value, mode);
        std::lock_guard<std::mutex> lock(m_mutex);
        Install();
    }

    std::vector<std::string> ObserveNames() const override { return {"catalogue"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = Json::Value(Json::objectValue);
        (*value)["installed"] = Json::Value(Json::arrayValue);
        for (const std::string& file : m_written) {
            (*value)["installed"].append(file);
        }
        (*value)["error"] = m_error;
        return true;
    }

private:
    void SetState(const Json::Value& value, EmuApply mode)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_velt = true;
            m_dov = false;
            m_languages = {"en"};
        }
        if (!value.isObject()) {
            return;
        }
        m_velt = value.get("velt", m_velt).asBool();
        m_dov = value.get("dov", m_dov).asBool();
        if (value.isMember("languages")) {
            m_languages.clear();
            for (const Json::Value& language : value["languages"]) {
                m_languages.push_back(language.asString());
            }
        }
    }

    // Caller holds the mutex. Removes what the TV wrote before, then writes
    // what the state asks for under the current root.
    void Install()
    {
        for (const std::string& file : m_written) {
            RemoveWithFolders(file);
        }
        m_written.clear();
        m_error.clear();
        for (const char* place : {kVeltLocale, kDovLocale}) {
            if ((place == kVeltLocale && !m_velt) || (place == kDovLocale && !m_dov)) {
                continue;
            }
            for (const std::string& language : m_languages) {
                fs::path folder = fs::path(ResolvePlatformPath(place)) / language / "LC_MESSAGES";
                std::error_code ec;
                fs::create_directories(folder, ec);
                std::ofstream out(folder / kFile, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(kEmuCatalogueMo),
                          static_cast<std::streamsize>(kEmuCatalogueMoSize));
                if (!out.flush()) {
                    m_error = "cannot write " + (folder / kFile).string();
                    continue;
                }
                m_written.insert((folder / kFile).string());
            }
        }
    }

    // The file, then LC_MESSAGES, <lang> and "locale" while they are empty.
    static void RemoveWithFolders(const std::string& file)
    {
        std::error_code ec;
        fs::remove(file, ec);
        fs::path folder = fs::path(file).parent_path();
        for (int i = 0; i < 3 && !folder.empty(); ++i) {
            if (!fs::remove(folder, ec)) {  // fails on a folder that is not empty
                return;
            }
            folder = folder.parent_path();
        }
    }

    mutable std::mutex m_mutex;
    bool m_velt = true;
    bool m_dov = false;
    std::vector<std::string> m_languages{"en"};
    std::set<std::string> m_written;
    std::string m_error;
};

CatalogueSection& Section()
{
    static auto* section = new CatalogueSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuCatalogueSection() { return Section(); }

}  // namespace veltemu
