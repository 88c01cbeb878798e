// System information and system settings: read-only tables of typed values by
// key, one JSON object per value kind ("string", "int", "custom_bool", ...).
// Numeric keys are written as decimal strings. In string maps null is a value:
// the call succeeds and hands over no string. Any thread; guarded by the
// section's mutex.
#ifndef VELT_EMULATOR_EMU_SYSTEM_TABLE_H
#define VELT_EMULATOR_EMU_SYSTEM_TABLE_H

#include "EmuSection.h"

#include <mutex>
#include <string>
#include <vector>

namespace veltemu {

enum class EmuTableKind { String, Int, Bool };

struct EmuTableMap {
    const char* name;  // "custom_string"
    EmuTableKind kind;
    bool numericKeys;
};

class EmuTableSection : public EmuSection {
public:
    EmuTableSection(const char* name, std::vector<EmuTableMap> maps);

    const char* Name() const override { return m_name; }
    bool Validate(const Json::Value& value, EmuApply mode, const std::string& path,
                  std::string* error) const override;
    void Apply(const Json::Value& value, EmuApply mode) override;
    std::vector<std::string> ObserveNames() const override { return {m_name}; }
    bool Observe(const std::string& name, Json::Value* value) const override;

    // 0, or -22 when the key is missing or value is NULL. A string that is
    // present but null leaves *value NULL; others are malloc'ed copies.
    int GetString(const char* map, const std::string& key, char** value) const;
    int GetInt(const char* map, const std::string& key, int* value) const;
    int GetBool(const char* map, const std::string& key, bool* value) const;

private:
    bool Find(const char* map, const std::string& key, Json::Value* found) const;

    const char* const m_name;
    const std::vector<EmuTableMap> m_maps;
    mutable std::mutex m_mutex;
    Json::Value m_table;
};

}  // namespace veltemu

#endif
