/*
 * Converts a was_app_info_s record into a JSON object by walking two tables: text fields located
 * by byte offset and array size, and int fields located by pointer to member. Each entry supplies
 * its own JSON key, so exposing another field means adding one entry; the record's app_platform_id
 * is written under "app_vireo_id" and every other field under its own name.
 */
#include "VELTAppRecord.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Fixed-size text of the record; never reads past the array.
std::string FieldText(const char* field, size_t size)
{
    // strnlen stops at the first NUL or at size: a char[8] holding "abc" gives "abc", eight
    // non-NUL bytes give all eight.
    return std::string(field, strnlen(field, size));
}

struct TextField {
    const char* key;
    size_t offset;
    size_t size;
};

// sizeof through a null pointer is unevaluated, so nothing is dereferenced; it yields the field's
// byte length only because each listed field is an array.
#define VELT_TEXT_FIELD(key, field) \
    {key, offsetof(was_app_info_s, field), sizeof(static_cast<was_app_info_s*>(nullptr)->field)}

const TextField kTextFields[] = {
    VELT_TEXT_FIELD("app_id", app_id),
    VELT_TEXT_FIELD("app_title", app_title),
    VELT_TEXT_FIELD("app_installed_path", app_installed_path),
    VELT_TEXT_FIELD("app_icon_path", app_icon_path),
    VELT_TEXT_FIELD("app_panel_icon_path", app_panel_icon_path),
    VELT_TEXT_FIELD("app_version", app_version),
    VELT_TEXT_FIELD("install_date", install_date),
    VELT_TEXT_FIELD("app_vireo_id", app_platform_id),
    VELT_TEXT_FIELD("app_package_name", app_package_name),
    VELT_TEXT_FIELD("app_widget_category", app_widget_category),
    VELT_TEXT_FIELD("app_runtitle", app_runtitle),
    VELT_TEXT_FIELD("type", type),
    VELT_TEXT_FIELD("app_firstscreen_icon_path", app_firstscreen_icon_path),
    VELT_TEXT_FIELD("gamepad", gamepad),
};

#undef VELT_TEXT_FIELD

struct IntField {
    const char* key;
    int was_app_info_s::*field;
};

// #field makes the key the member's own name, and the member pointer type admits only int members,
// so a field of another type fails to compile.
#define VELT_INT_FIELD(field) {#field, &was_app_info_s::field}

const IntField kIntFields[] = {
    VELT_INT_FIELD(app_size),           VELT_INT_FIELD(use_count),          VELT_INT_FIELD(app_index),
    VELT_INT_FIELD(app_featured),       VELT_INT_FIELD(app_type),           VELT_INT_FIELD(installState),
    VELT_INT_FIELD(is_hidden),          VELT_INT_FIELD(is_support_voice),   VELT_INT_FIELD(is_support_gesture),
    VELT_INT_FIELD(is_network),         VELT_INT_FIELD(is_removable),       VELT_INT_FIELD(is_display),
    VELT_INT_FIELD(is_lock),            VELT_INT_FIELD(is_premium_game),    VELT_INT_FIELD(is_need_login),
    VELT_INT_FIELD(is_need_update),     VELT_INT_FIELD(installed_source_type), VELT_INT_FIELD(is_updated),
    VELT_INT_FIELD(is_ticker),          VELT_INT_FIELD(is_multi_screen2),   VELT_INT_FIELD(is_multi_tasking),
    VELT_INT_FIELD(is_usb_app),         VELT_INT_FIELD(is_age_auth),        VELT_INT_FIELD(app_age_limit),
    VELT_INT_FIELD(use_gamepad),        VELT_INT_FIELD(is_need_uninstall),
};

#undef VELT_INT_FIELD

}  // namespace

Json::Value VELTAppRecordToJson(const was_app_info_s& info)
{
    Json::Value record(Json::objectValue);
    // A byte pointer, so each offsetof value adds in bytes.
    const char* base = reinterpret_cast<const char*>(&info);
    for (const TextField& field : kTextFields) {
        record[field.key] = FieldText(base + field.offset, field.size);
    }
    for (const IntField& field : kIntFields) {
        // Stored as JSON ints after all the text fields.
        record[field.key] = info.*field.field;
    }
    return record;
}

