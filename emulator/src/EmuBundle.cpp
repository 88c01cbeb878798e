/*
 * Implements the platform's bundle C API over a vector of heap-allocated entries, searched
 * linearly by key. Each entry point first asks EmuFailed whether a failure is injected for its
 * function name and returns that code, or NULL for the pointer-returning calls. Otherwise it
 * checks its arguments and works on the entries. Getters hand out pointers into the entry itself,
 * which stay valid until that key is deleted or the bundle is freed. EmuBundleToJson renders the
 * same entries as JSON.
 */
#include "EmuBundle.h"

#include "EmuFailures.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entries live behind pointers so that strings handed out stay where they
// are while other keys come and go.
struct BundleEntry {
    std::string key;
    // BUNDLE_TYPE_STR uses str; BUNDLE_TYPE_STR_ARRAY uses strings and pointers.
    int type = BUNDLE_TYPE_STR;
    std::string str;
    std::vector<std::string> strings;
    std::vector<const char*> pointers;  // into strings, NULL-terminated
};

}  // namespace

struct _bundle_t {
    std::vector<std::unique_ptr<BundleEntry>> entries;  // insertion order

    // Exact key match; the adders reject duplicates, so at most one entry can match.
    BundleEntry* Find(const char* key)
    {
        for (auto& entry : entries) {
            if (entry->key == key) {
                return entry.get();
            }
        }
        return nullptr;
    }
};

using veltemu::EmuFailed;

namespace veltemu {

Json::Value EmuBundleToJson(bundle* b)
{
    if (b == nullptr) {
        return Json::Value();
    }
    Json::Value json(Json::objectValue);
    for (const auto& entry : b->entries) {
        // Any non-string entry is a string array, the only other type the adders create.
        if (entry->type == BUNDLE_TYPE_STR) {
            json[entry->key] = entry->str;
        } else {
            Json::Value array(Json::arrayValue);
            for (const std::string& s : entry->strings) {
                array.append(s);
            }
            json[entry->key] = array;
        }
    }
    return json;
}

}  // namespace veltemu

extern "C" {

bundle* bundle_create(void)
{
    int code = 0;
    // An injected failure makes creation yield NULL instead of a bundle.
    if (EmuFailed(__func__, &code)) {
        return nullptr;
    }
    return new bundle();
}

int bundle_free(bundle* b)
{
    int code = 0;
    // Released even when told to fail, so that an injected failure leaks nothing.
    const bool failed = EmuFailed(__func__, &code);
    if (b == nullptr) {
        // With a NULL bundle, an injected code still takes precedence over INVALID_PARAMETER.
        return failed ? code : BUNDLE_ERROR_INVALID_PARAMETER;
    }
    delete b;
    return failed ? code : BUNDLE_ERROR_NONE;
}

int bundle_add_str(bundle* b, const char* key, const char* str)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // An empty key or a NULL value is rejected; an empty string value is accepted.
    if (b == nullptr || key == nullptr || key[0] == '\0' || str == nullptr) {
        return BUNDLE_ERROR_INVALID_PARAMETER;
    }
    // Adding never overwrites: an existing key of either type gives KEY_EXISTS and leaves the
    // bundle unchanged.
    if (b->Find(key) != nullptr) {
        return BUNDLE_ERROR_KEY_EXISTS;
    }
    auto entry = std::make_unique<BundleEntry>();
    entry->key = key;
    entry->str = str;
    b->entries.push_back(std::move(entry));
    return BUNDLE_ERROR_NONE;
}

int bundle_add_str_array(bundle* b, const char* key, const char** str_array, const int len)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // A len of 0 with a NULL array is accepted and stores an empty array.
    if (b == nullptr || key == nullptr || key[0] == '\0' || len < 0 ||
        (len > 0 && str_array == nullptr)) {
        return BUNDLE_ERROR_INVALID_PARAMETER;
    }
    // Every element is checked before anything is stored, so one NULL element leaves the bundle
    // unchanged.
    for (int i = 0; i < len; ++i) {
        if (str_array[i] == nullptr) {
            return BUNDLE_ERROR_INVALID_PARAMETER;
        }
    }
    if (b->Find(key) != nullptr) {
        return BUNDLE_ERROR_KEY_EXISTS;
    }
    auto entry = std::make_unique<BundleEntry>();
    entry->key = key;
    entry->type = BUNDLE_TYPE_STR_ARRAY;
    entry->strings.assign(str_array, str_array + len);
    // Pointers are taken only after strings is complete, so no later growth moves the characters.
    // For example, {"a","b"} gives pointers {a, b, NULL} of size 3, while len reports 2.
    for (const std::string& s : entry->strings) {
        entry->pointers.push_back(s.c_str());
    }
    entry->pointers.push_back(nullptr);
    b->entries.push_back(std::move(entry));
    return BUNDLE_ERROR_NONE;
}

int bundle_get_str(bundle* b, const char* key, char** str)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    if (b == nullptr || key == nullptr || str == nullptr) {
        return BUNDLE_ERROR_INVALID_PARAMETER;
    }
    BundleEntry* entry = b->Find(key);
    if (entry == nullptr) {
        return BUNDLE_ERROR_KEY_NOT_AVAILABLE;
    }
    // A string-array key read as a string gives INVALID_PARAMETER, not KEY_NOT_AVAILABLE.
    if (entry->type != BUNDLE_TYPE_STR) {
        return BUNDLE_ERROR_INVALID_PARAMETER;
    }
    *str = entry->str.data();
    return BUNDLE_ERROR_NONE;
}

const char** bundle_get_str_array(bundle* b, const char* key, int* len)
{
    int code = 0;
    // *len is zeroed first, so every failing path, including an injected failure, reports length 0
    // together with NULL.
    if (len != nullptr) {
        *len = 0;
    }
    if (EmuFailed(__func__, &code) || b == nullptr || key == nullptr) {
        return nullptr;
    }
    BundleEntry* entry = b->Find(key);
    if (entry == nullptr || entry->type != BUNDLE_TYPE_STR_ARRAY) {
        return nullptr;
    }
    if (len != nullptr) {
        *len = static_cast<int>(entry->strings.size());
    }
    // The NULL-terminated pointer array owned by the entry; it has the same lifetime as a string
    // from bundle_get_str.
    return entry->pointers.data();
}

int bundle_get_type(bundle* b, const char* key)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        // An injected failure returns its code where a type is expected.
        return code;
    }
    if (b == nullptr || key == nullptr) {
        return BUNDLE_TYPE_NONE;
    }
    BundleEntry* entry = b->Find(key);
    return entry != nullptr ? entry->type : BUNDLE_TYPE_NONE;
}

int bundle_get_count(bundle* b)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // A NULL bundle counts as empty.
    return b != nullptr ? static_cast<int>(b->entries.size()) : 0;
}

int bundle_del(bundle* b, const char* key)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    if (b == nullptr || key == nullptr) {
        return BUNDLE_ERROR_INVALID_PARAMETER;
    }
    for (auto it = b->entries.begin(); it != b->entries.end(); ++it) {
        if ((*it)->key == key) {
            // Erasing destroys the entry, so strings handed out for this key end with it, while
            // those of other keys stay where they are.
            b->entries.erase(it);
            return BUNDLE_ERROR_NONE;
        }
    }
    return BUNDLE_ERROR_KEY_NOT_AVAILABLE;
}

void bundle_foreach(bundle* b, bundle_iterator_t iter, void* user_data)
{
    int code = 0;
    if (EmuFailed(__func__, &code) || b == nullptr || iter == nullptr) {
        return;
    }
    // By index, so a callback that adds or deletes keys cannot invalidate the
    // walk (added keys are visited too; a deletion may skip the next key).
    for (std::size_t i = 0; i < b->entries.size(); ++i) {
        const BundleEntry& entry = *b->entries[i];
        // A string entry passes its C string, and an array entry passes its NULL-terminated
        // pointer array.
        const void* kv = entry.type == BUNDLE_TYPE_STR ? static_cast<const void*>(entry.str.c_str())
                                                       : static_cast<const void*>(entry.pointers.data());
        iter(entry.key.c_str(), entry.type, kv, user_data);
    }
}

}  // extern "C"
