/*
 * Holds one JSON object per named map and answers typed lookups from it. Validate checks a profile
 * object against the map list given at construction: every member must name a known map,
 * numeric-key maps need canonical decimal keys, custom maps need non-empty names, and each value
 * must fit its map's kind. Apply replaces the whole table on Load and overlays onto it otherwise.
 * Find copies one entry out under the mutex, and GetString, GetInt and GetBool convert that copy
 * into the caller's out-parameter.
 */
#include "EmuSystemTable.h"

#include "EmuValidate.h"

#include <cstdlib>
#include <cstring>

namespace veltemu {
namespace {

// Answered both for a missing entry and for a null output pointer.
const int kInvalidParameter = -22;

// Accepts up to ten characters, an optional leading minus and then digits only. The final round
// trip rejects non-canonical spellings: "007" becomes 7 and then "7", and "-0" becomes "0". Either
// way the key would never equal the std::to_string form used by lookups.
bool IsDecimalKey(const std::string& key)
{
    if (key.empty() || key.size() > 10) {
        return false;
    }
    std::size_t digits = key[0] == '-' ? 1 : 0;
    if (digits == key.size()) {
        return false;
    }
    for (std::size_t i = digits; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return false;
        }
    }
    return key == std::to_string(std::atoll(key.c_str()));  // canonical, as lookups spell it
}

bool ValidValue(const Json::Value& value, EmuTableKind kind, const std::string& path,
                std::string* error)
{
    switch (kind) {
    case EmuTableKind::String:
        return value.isNull() || EmuIsString(value) ||
               EmuInvalid(path, "expected a string or null", error);
    case EmuTableKind::Int:
        return EmuExpectInt(value, path, error);
    case EmuTableKind::Bool:
        return EmuExpectBool(value, path, error);
    }
    // Reached only for a kind outside the three enumerators.
    return false;
}

}  // namespace

EmuTableSection::EmuTableSection(const char* name, std::vector<EmuTableMap> maps)
    : m_name(name), m_maps(std::move(maps))
{
    Apply(EmuDefaultSection(name), EmuApply::Load);
}

bool EmuTableSection::Validate(const Json::Value& value, EmuApply, const std::string& path,
                               std::string* error) const
{
    if (!EmuExpectObject(value, path, error)) {
        return false;
    }
    for (const std::string& mapName : value.getMemberNames()) {
        const std::string mapPath = EmuMemberPath(path, mapName);
        const EmuTableMap* map = nullptr;
        // Scans every map without stopping early. With distinct names this leaves the single
        // match, or nullptr when none matches.
        for (const EmuTableMap& m : m_maps) {
            map = mapName == m.name ? &m : map;
        }
        if (map == nullptr) {
            return EmuInvalid(mapPath, "unknown member", error);
        }
        const Json::Value& entries = value[mapName];
        if (!EmuExpectObject(entries, mapPath, error)) {
            return false;
        }
        for (const std::string& key : entries.getMemberNames()) {
            const std::string keyPath = EmuMemberPath(mapPath, key);
            if (map->numericKeys && !IsDecimalKey(key)) {
                return EmuInvalid(keyPath, "expected a decimal key such as \"292\"", error);
            }
            if (!map->numericKeys && key.empty()) {
                return EmuInvalid(keyPath, "empty key name", error);
            }
            if (!ValidValue(entries[key], map->kind, keyPath, error)) {
                return false;
            }
        }
    }
    return true;
}

void EmuTableSection::Apply(const Json::Value& value, EmuApply mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (mode == EmuApply::Load) {
        // A non-object on Load leaves an empty table, so every lookup then misses.
        m_table = value.isObject() ? value : Json::Value(Json::objectValue);
    } else {
        m_table = EmuOverlay(m_table, value);
    }
}

bool EmuTableSection::Observe(const std::string&, Json::Value* value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *value = m_table;
    return true;
}

bool EmuTableSection::Find(const char* map, const std::string& key, Json::Value* found) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Fails when the map member is absent or is not an object, so a malformed table reads as
    // missing entries.
    const Json::Value* entries = m_table.find(map, map + std::strlen(map));
    if (entries == nullptr || !entries->isObject()) {
        return false;
    }
    const Json::Value* entry = entries->find(key.data(), key.data() + key.size());
    if (entry == nullptr) {
        return false;
    }
    *found = *entry;
    return true;
}

int EmuTableSection::GetString(const char* map, const std::string& key, char** value) const
{
    Json::Value found;
    if (value == nullptr || !Find(map, key, &found)) {
        return kInvalidParameter;
    }
    *value = found.isNull() ? nullptr : strdup(found.asCString());
    return 0;
}

int EmuTableSection::GetInt(const char* map, const std::string& key, int* value) const
{
    Json::Value found;
    if (value == nullptr || !Find(map, key, &found)) {
        return kInvalidParameter;
    }
    *value = found.asInt();
    return 0;
}

int EmuTableSection::GetBool(const char* map, const std::string& key, bool* value) const
{
    Json::Value found;
    if (value == nullptr || !Find(map, key, &found)) {
        return kInvalidParameter;
    }
    *value = found.asBool();
    return 0;
}

}  // namespace veltemu
