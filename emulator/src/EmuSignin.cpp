// The sign-in service (sso) and its "signin" section:
// {"login_state", "auth_token", "terms": {name: state}, "delay_ms",
//  "sign_in_screen", "terms_screen", "identity": {"answer", "result", "birthday", "identify_url"}}.
// The token is answered whatever the login state says, as the profile sets it.
// Screens and the identity query answer on the TV's "velt-tv-sso" thread after
// delay_ms, with the outcome the profile scripts; a signed-in or agreed outcome
// changes the login or terms state before the closing callback.
// Any thread; guarded by the section's mutex, never held while a callback runs.
#include "EmuAnswers.h"
#include "EmuCallLog.h"
#include "EmuFailures.h"
#include "EmuLifecycle.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <sso.h>

#include <cstring>
#include <mutex>
#include <string>

namespace veltemu {
namespace {

// Delay used when the profile gives no delay_ms.
const int kDefaultDelayMs = 100;
// The term that an agreed terms screen sets to 1.
const char kGameTerms[] = "user_game_tc";

// Accepts a string equal to one of the allowed names; the error lists all of them, as in: expected
// one of "agreed", "cancelled", "no_answer".
bool ExpectOneOf(const Json::Value& value, const std::string& path, std::initializer_list<const char*> allowed,
                 std::string* error)
{
    if (EmuIsString(value)) {
        for (const char* a : allowed) {
            if (value.asString() == a) {
                return true;
            }
        }
    }
    std::string list;
    for (const char* a : allowed) {
        list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
    }
    return EmuInvalid(path, "expected one of " + list, error);
}

bool ExpectStringOrNull(const Json::Value& value, const std::string& path, std::string* error)
{
    // Absent members reach this function as null through get, so leaving a member out is accepted.
    return value.isNull() || EmuExpectString(value, path, error);
}

class SigninSection : public EmuSection {
public:
    SigninSection()
    {
        Apply(EmuDefaultSection("signin"), EmuApply::Load);
        // Registers a step that stops m_answers at shutdown; the lambda captures nothing, so it
        // reaches the section through Section().
        EmuRegisterShutdownStep([] { Section().m_answers.Stop(); });
    }

    static SigninSection& Section()
    {
        static auto* section = new SigninSection();  // never destroyed
        return *section;
    }

    const char* Name() const override { return "signin"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        // Members outside this list are refused.
        if (!EmuExpectMembers(value, path,
                              {"login_state", "auth_token", "terms", "delay_ms", "sign_in_screen", "terms_screen",
                               "identity"},
                              error)) {
            return false;
        }
        if (value.isMember("login_state") &&
            !EmuExpectInt(value["login_state"], EmuMemberPath(path, "login_state"), error)) {
            return false;
        }
        if (!ExpectStringOrNull(value.get("auth_token", Json::Value()), EmuMemberPath(path, "auth_token"), error)) {
            return false;
        }
        // delay_ms is checked with the bounds 0 and 600000.
        if (value.isMember("delay_ms") &&
            !EmuExpectInt(value["delay_ms"], EmuMemberPath(path, "delay_ms"), error, 0, 600000)) {
            return false;
        }
        if (value.isMember("sign_in_screen") &&
            !ExpectOneOf(value["sign_in_screen"], EmuMemberPath(path, "sign_in_screen"),
                         {"signed_in", "cancelled", "no_answer"}, error)) {
            return false;
        }
        if (value.isMember("terms_screen") &&
            !ExpectOneOf(value["terms_screen"], EmuMemberPath(path, "terms_screen"),
                         {"agreed", "cancelled", "no_answer"}, error)) {
            return false;
        }
        if (value.isMember("terms")) {
            const std::string termsPath = EmuMemberPath(path, "terms");
            if (!EmuExpectObject(value["terms"], termsPath, error)) {
                return false;
            }
            for (const std::string& name : value["terms"].getMemberNames()) {
                const Json::Value& term = value["terms"][name];
                // A term may be null; Observe skips null terms and TermState reads them as 0.
                if (!term.isNull() && !EmuExpectInt(term, EmuMemberPath(termsPath, name), error)) {
                    return false;
                }
            }
        }
        if (!value.isMember("identity")) {
            return true;
        }
        const Json::Value& identity = value["identity"];
        const std::string idPath = EmuMemberPath(path, "identity");
        return EmuExpectMembers(identity, idPath, {"answer", "result", "birthday", "identify_url"}, error) &&
               (!identity.isMember("answer") ||
                EmuExpectBool(identity["answer"], EmuMemberPath(idPath, "answer"), error)) &&
               (!identity.isMember("result") ||
                EmuExpectInt(identity["result"], EmuMemberPath(idPath, "result"), error)) &&
               ExpectStringOrNull(identity.get("birthday", Json::Value()), EmuMemberPath(idPath, "birthday"),
                                  error) &&
               ExpectStringOrNull(identity.get("identify_url", Json::Value()),
                                  EmuMemberPath(idPath, "identify_url"), error);
    }

    // Load starts from an empty state, which discards changes made by earlier sign-ins; Merge
    // overlays onto the current state and keeps them.
    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_state = Json::Value(Json::objectValue);
        }
        if (value.isObject()) {
            m_state = EmuOverlay(m_state, value);
        }
    }

    void ClearRecords() override
    {
        // Pending answers are cancelled before m_mutex is taken, because the queued steps take
        // m_mutex themselves.
        m_answers.Cancel();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screens.Clear();
        m_queries.Clear();
        m_events.Clear();
    }

    std::vector<std::string> ObserveNames() const override
    {
        return {"signin", "sso_screens", "sso_identity_queries", "sso_events"};
    }

    bool Observe(const std::string& name, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (name == "signin") {
            (*value)["login_state"] = LoginStateLocked();
            (*value)["terms"] = Json::Value(Json::objectValue);
            const Json::Value& terms = m_state.get("terms", Json::Value());
            for (const std::string& term : terms.getMemberNames()) {
                if (!terms[term].isNull()) {
                    (*value)["terms"][term] = terms[term];
                }
            }
        } else if (name == "sso_screens") {
            *value = m_screens.ToJson();
        } else if (name == "sso_identity_queries") {
            *value = m_queries.ToJson();
        } else {
            *value = m_events.ToJson();
        }
        return true;
    }

    int LoginState(int* state) const
    {
        if (state == nullptr) {
            return SSO_ERROR_FAILED;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        *state = LoginStateLocked();
        return SSO_ERROR_NONE;
    }

    int AuthToken(char** token) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Json::Value& value = m_state.get("auth_token", Json::Value());
        // A missing or null token fails, as does a null out pointer.
        if (token == nullptr || !EmuIsString(value)) {
            return SSO_ERROR_FAILED;
        }
        *token = strdup(value.asCString());
        return SSO_ERROR_NONE;
    }

    int TermState(const char* term, int* state) const
    {
        if (term == nullptr || state == nullptr) {
            return SSO_ERROR_FAILED;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        const Json::Value& value = m_state.get("terms", Json::Value()).get(term, Json::Value());
        *state = value.isNull() ? 0 : value.asInt();
        return SSO_ERROR_NONE;
    }

    int Show(int screen, int option, const char* caller, sso_show_cb cb, void* userData, bool failed, int failure)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value record;
        record["screen"] = screen;
        record["option"] = option;
        record["caller_id"] = caller != nullptr ? caller : "";
        // An injected failure wins; otherwise only the sign-in and game terms screens are
        // accepted, and any other screen answers SSO_ERROR_FAILED. Every call is recorded either
        // way.
        int result = failed ? failure : SSO_ERROR_NONE;
        if (!failed && screen != SSO_SCREEN_SIGN_IN && screen != SSO_SCREEN_GAME_TERMS) {
            result = SSO_ERROR_FAILED;
        }
        const bool signIn = screen == SSO_SCREEN_SIGN_IN;
        // The default outcome is signed_in for the sign-in screen and agreed for the terms screen.
        const std::string outcome =
            m_state.get(signIn ? "sign_in_screen" : "terms_screen", signIn ? "signed_in" : "agreed").asString();
        record["result"] = result;
        if (result == SSO_ERROR_NONE) {
            record["outcome"] = outcome;
        }
        m_screens.Add(record);
        if (result != SSO_ERROR_NONE) {
            return result;
        }
        // With "cancelled", a sign-in posts a SHOWING callback with SSO_RESULT_OK, then a CLOSED
        // callback with SSO_RESULT_CANCELED and no state change; with "no_answer" only the SHOWING
        // callback is posted.
        std::vector<std::function<void()>> steps;
        steps.push_back([=] { ShowAnswer(cb, userData, screen, SSO_RESULT_OK, SSO_POPUP_STATE_SHOWING); });
        if (outcome != "no_answer") {
            const bool done = outcome == "signed_in" || outcome == "agreed";
            steps.push_back([=] {
                if (done) {
                    // Complete runs before the closing callback, so the callback already sees the
                    // new login or terms state.
                    Complete(signIn);
                }
                ShowAnswer(cb, userData, screen, done ? SSO_RESULT_OK : SSO_RESULT_CANCELED, SSO_POPUP_STATE_CLOSED);
            });
        }
        // Posted while m_mutex is held; the steps run later on the answer thread, where Complete
        // and Record take the lock themselves.
        m_answers.Post(DelayLocked(), std::move(steps));
        return result;
    }

    int Identify(sso_identify_user_info_cb cb, void* userData, bool failed, int failure)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy, so a profile change made after this call leaves the queued answer unchanged.
        const Json::Value identity = m_state.get("identity", Json::Value(Json::objectValue));
        Json::Value record;
        // A null callback fails, unless a failure is injected.
        int result = failed ? failure : (cb == nullptr ? SSO_ERROR_FAILED : SSO_ERROR_NONE);
        record["result"] = result;
        const bool answer = identity.get("answer", true).asBool();
        if (result == SSO_ERROR_NONE) {
            record["answered"] = answer;
        }
        m_queries.Add(record);
        // With "answer": false the query is recorded and returns success, but no callback ever
        // comes.
        if (result != SSO_ERROR_NONE || !answer) {
            return result;
        }
        m_answers.Post(DelayLocked(), {[=] { IdentifyAnswer(cb, userData, identity); }});
        return result;
    }

private:
    // Reads SSO_LOGIN_STATE_LOGGED_OUT when the profile has no login_state.
    int LoginStateLocked() const { return m_state.get("login_state", SSO_LOGIN_STATE_LOGGED_OUT).asInt(); }

    int DelayLocked() const { return m_state.get("delay_ms", kDefaultDelayMs).asInt(); }

    // Runs on the answer thread and takes m_mutex itself.
    void Complete(bool signIn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (signIn) {
            m_state["login_state"] = SSO_LOGIN_STATE_LOGGED_IN;
        } else {
            m_state["terms"][kGameTerms] = 1;
        }
    }

    void Record(Json::Value event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.Add(std::move(event));
    }

    // The event is recorded and the lock released before the callback runs, so the callback may
    // call back into this service.
    void ShowAnswer(sso_show_cb cb, void* userData, int screen, int result, sso_popup_state state)
    {
        Json::Value event;
        event["callback"] = "show";
        event["screen"] = screen;
        event["result"] = result;
        event["state"] = static_cast<int>(state);
        Record(event);
        if (cb != nullptr) {
            cb(userData, result, state);
        }
    }

    void IdentifyAnswer(sso_identify_user_info_cb cb, void* userData, const Json::Value& identity)
    {
        // Writable copies: the callback takes char*, and must not reach the profile's strings.
        const Json::Value& birthday = identity.get("birthday", Json::Value());
        const Json::Value& url = identity.get("identify_url", Json::Value());
        std::string birthdayText = birthday.isNull() ? "" : birthday.asString();
        std::string urlText = url.isNull() ? "" : url.asString();
        // The answer's result comes from the profile, SSO_ERROR_NONE by default, and is separate
        // from the call's own return value.
        const int result = identity.get("result", SSO_ERROR_NONE).asInt();
        Json::Value event;
        event["callback"] = "identify";
        event["result"] = result;
        event["birthday"] = birthday;
        event["identify_url"] = url;
        Record(event);
        // A null string in the profile passes a null pointer; an empty string passes a pointer to
        // an empty, terminated buffer.
        cb(userData, result, birthday.isNull() ? nullptr : &birthdayText[0], url.isNull() ? nullptr : &urlText[0]);
    }

    mutable std::mutex m_mutex;
    Json::Value m_state = Json::Value(Json::objectValue);
    EmuCallLog m_screens;
    EmuCallLog m_queries;
    EmuCallLog m_events;
    EmuAnswers m_answers{"velt-tv-sso"};
};

SigninSection& Section() { return SigninSection::Section(); }

}  // namespace

EmuSection& EmuSigninSection() { return Section(); }

}  // namespace veltemu

extern "C" {

int sso_get_login_state(int* state)
{
    int code = 0;
    // An injected failure returns its code at once, without touching the section or recording
    // anything.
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

int sso_show(int screen, int option, const char* caller_id, sso_show_cb cb, void* user_data)
{
    int code = 0;
    // sso_show and the identity query pass the injected failure on to the section, so these calls
    // are still recorded.
    bool failed = veltemu::EmuFailed(__func__, &code);
    return veltemu::Section().Show(screen, option, caller_id, cb, user_data, failed, code);
}

int sso_get_term_state(const char* term, int* state)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().TermState(term, state);
}

int sso_identify_current_user_info(sso_identify_user_info_cb cb, void* user_data)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    return veltemu::Section().Identify(cb, user_data, failed, code);
}

}  // extern "C"
