// Profiles: validation, load (laid over the built-in default), merge, reset,
// and the observation names of every section. Any thread; load, merge and
// reset are serialised by the profile mutex (taken before any section's).
#include "EmuSection.h"
#include "EmuValidate.h"
#include "VirtualTV.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace veltemu {

// The built-in default profile as JSON text of the given length, parsed once by DefaultProfile.
extern const unsigned char kEmuDefaultProfile[];
extern const std::size_t kEmuDefaultProfileSize;

namespace {

bool ParseJson(const std::string& text, Json::Value* value, std::string* error)
{
    Json::CharReaderBuilder builder;
    // Duplicate keys are rejected, so a profile cannot name a member twice and have one of the two
    // silently win.
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), value, &errors)) {
        *error = errors;
        return false;
    }
    return true;
}

EmuSection* FindSection(const std::string& name)
{
    for (EmuSection* section : EmuSections()) {
        // Recording-only sections have no name and never match, so a member named after them is
        // unknown.
        if (section->Name() != nullptr && name == section->Name()) {
            return section;
        }
    }
    return nullptr;
}

// The top level must be an object; "base" is allowed only when loading and only as "default" or
// "empty"; every other member must name a section and pass that section's Validate, with the
// member name as the error path. The first failure stops the check.
bool ValidateProfile(const Json::Value& profile, EmuApply mode, std::string* error)
{
    if (!EmuExpectObject(profile, "", error)) {
        return false;
    }
    for (const std::string& name : profile.getMemberNames()) {
        if (name == "base") {
            if (mode == EmuApply::Merge) {
                return EmuInvalid(name, "only a loaded profile names its base", error);
            }
            const Json::Value& base = profile[name];
            if (!EmuIsString(base) || (base.asString() != "default" && base.asString() != "empty")) {
                return EmuInvalid(name, "expected \"default\" or \"empty\"", error);
            }
            continue;
        }
        EmuSection* section = FindSection(name);
        if (section == nullptr) {
            return EmuInvalid(name, "unknown member", error);
        }
        if (!section->Validate(profile[name], mode, name, error)) {
            return false;
        }
    }
    return true;
}

// The profile laid over the default (or over nothing for "base": "empty").
Json::Value Compose(const Json::Value& profile)
{
    // A missing "base" means "default"; with "empty", each section's value is overlaid onto null
    // instead of the default's member.
    const bool empty = profile.get("base", "default").asString() == "empty";
    const Json::Value& base = empty ? Json::Value::nullSingleton() : DefaultProfile();
    Json::Value composed(Json::objectValue);
    for (EmuSection* section : EmuSections()) {
        const char* name = section->Name();
        if (name == nullptr) {
            continue;
        }
        // A section found in neither the profile nor the base is left out, and "base" itself is
        // never copied, so the composed profile holds only section members.
        const Json::Value& under = base.isObject() ? base[name] : Json::Value::nullSingleton();
        if (profile.isMember(name)) {
            composed[name] = section->Overlay(under, profile[name]);
        } else if (!under.isNull()) {
            composed[name] = under;
        }
    }
    return composed;
}

struct ProfileState {
    std::mutex mutex;
    // Starts as the default profile composed over nothing extra, so Reset before any load returns
    // every section to the defaults.
    Json::Value loaded = Compose(Json::Value(Json::objectValue));
};

ProfileState& State()
{
    static auto* state = new ProfileState();  // never destroyed
    return *state;
}

// Caller holds the profile mutex.
void ApplyLoaded(const Json::Value& loaded)
{
    // Every section's records are cleared, including nameless ones; a named section absent from
    // the profile is loaded with null.
    for (EmuSection* section : EmuSections()) {
        if (section->Name() != nullptr) {
            section->Apply(loaded.get(section->Name(), Json::Value()), EmuApply::Load);
        }
        section->ClearRecords();
    }
}

}  // namespace

const Json::Value& DefaultProfile()
{
    // Parsed once on first use and never freed, so references handed out stay valid.
    static const Json::Value* profile = [] {
        auto* value = new Json::Value();
        std::string error;
        const std::string text(reinterpret_cast<const char*>(kEmuDefaultProfile), kEmuDefaultProfileSize);
        if (!ParseJson(text, value, &error)) {
            // A broken built-in profile is a build defect; say so loudly.
            std::fprintf(stderr, "velt-platform-emu: default profile is not JSON: %s\n", error.c_str());
            std::abort();
        }
        return value;
    }();
    return *profile;
}

const Json::Value& EmuDefaultSection(const char* name)
{
    // find returns null for a missing member, which becomes the shared null value.
    const Json::Value* section = DefaultProfile().find(name, name + std::strlen(name));
    return section != nullptr ? *section : Json::Value::nullSingleton();
}

bool LoadProfile(const Json::Value& profile, std::string* error)
{
    std::string ignored;
    std::string* err = error != nullptr ? error : &ignored;
    if (!ValidateProfile(profile, EmuApply::Load, err)) {
        return false;
    }
    Json::Value composed = Compose(profile);
    // The composition is checked again because Apply needs a valid value, and overlaying two valid
    // sections does not by itself guarantee a valid result.
    if (!ValidateProfile(composed, EmuApply::Load, err)) {
        return false;
    }
    ProfileState& state = State();
    // The mutex is taken only after both checks, which read nothing but the default profile and
    // section validators.
    std::lock_guard<std::mutex> lock(state.mutex);
    ApplyLoaded(composed);
    // Remembered so that Reset can apply the same composed profile again.
    state.loaded = composed;
    return true;
}

bool LoadProfileFile(const std::string& path, std::string* error)
{
    std::string ignored;
    std::string* err = error != nullptr ? error : &ignored;
    std::ifstream file(path);
    if (!file) {
        *err = path + ": cannot read the profile";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    Json::Value profile;
    std::string parseError;
    if (!ParseJson(text.str(), &profile, &parseError)) {
        *err = path + ": not JSON: " + parseError;
        return false;
    }
    return LoadProfile(profile, err);
}

bool MergeProfile(const Json::Value& partial, std::string* error)
{
    // Only the members named in partial are applied, in Merge mode; records are kept and the
    // loaded profile is not updated, so a later Reset discards every merge.
    if (!ValidateProfile(partial, EmuApply::Merge, error)) {
        return false;
    }
    ProfileState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (EmuSection* section : EmuSections()) {
        if (section->Name() != nullptr && partial.isMember(section->Name())) {
            section->Apply(partial[section->Name()], EmuApply::Merge);
        }
    }
    return true;
}

void Reset()
{
    ProfileState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Reapplies the last loaded profile and clears all records.
    ApplyLoaded(state.loaded);
}

bool Observe(const std::string& what, Json::Value* value)
{
    Json::Value result;
    // "profile" answers the composed profile last loaded, not the live state after merges.
    if (what == "profile") {
        ProfileState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        result = state.loaded;
    } else {
        bool found = false;
        for (EmuSection* section : EmuSections()) {
            for (const std::string& name : section->ObserveNames()) {
                if (name == what) {
                    // When several sections list the same name, the result of the last one asked
                    // decides found.
                    found = section->Observe(what, &result);
                }
            }
        }
        if (!found) {
            return false;
        }
    }
    // A null value makes the call a check that the name is observable.
    if (value != nullptr) {
        *value = std::move(result);
    }
    return true;
}

std::vector<std::string> ObservableNames()
{
    // "profile" comes first, then each section's names in registry order; duplicates are kept.
    std::vector<std::string> names{"profile"};
    for (EmuSection* section : EmuSections()) {
        for (const std::string& name : section->ObserveNames()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace veltemu
