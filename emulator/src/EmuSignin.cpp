// The sign-in service (sso) and its "signin" section:
// {"login_state": int, "auth_token": string or null (no token)}.
// The token is answered whatever the login state says, as the profile sets it.
// Any thread; guarded by the section's mutex.
#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <sso.h>

#include <cstring>
#include <mutex>

namespace veltemu {
namespace {

class SigninSection : public EmuSection {
public:
    SigninSection() { Apply(EmuDefaultSection("signin"), EmuApply::Load); }

    const char* Name() const override { return "signin"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"login_state", "auth_token"}, error)) {
            return false;
        }
        if (value.isMember("login_state") &&
            !EmuExpectInt(value["login_state"], EmuMemberPath(path, "login_state"), error)) {
            return false;
        }
        const Json::Value& token = value.get("auth_token", Json::Value());
        return token.isNull() || EmuExpectString(token, EmuMemberPath(path, "auth_token"), error);
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_state = Json::Value(Json::objectValue);
        }
        if (value.isObject()) {
            for (const std::string& name : value.getMemberNames()) {
                m_state[name] = value[name];
            }
        }
    }

    int LoginState(int* state) const
    {
        if (state == nullptr) {
            return SSO_ERROR_FAILED;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        *state = m_state.get("login_state", SSO_LOGIN_STATE_LOGGED_OUT).asInt();
        return SSO_ERROR_NONE;
    }

    int AuthToken(char** token) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Json::Value& value = m_state.get("auth_token", Json::Value());
        if (token == nullptr || !EmuIsString(value)) {
            return SSO_ERROR_FAILED;
        }
        *token = strdup(value.asCString());
        return SSO_ERROR_NONE;
    }

private:
    mutable std::mutex m_mutex;
    Json::Value m_state = Json::Value(Json::objectValue);
};

SigninSection& Section()
{
    static auto* section = new SigninSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuSigninSection() { return Section(); }

}  // namespace veltemu

extern "C" {

int sso_get_login_state(int* state)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().LoginState(state);
}

int sso_get_auth_token(char** token)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().AuthToken(token);
}

}  // extern "C"
