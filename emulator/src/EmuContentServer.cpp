// The content server and its "content_server" section:
// {"enabled": bool, "routes": [route, ...]} (routes as EmuHttpRoutesFromJson).
// The routes are live: a merge replaces them while the server runs. Whether the
// server runs is decided by Start/StopContentServer, not by a load or merge.
#include "EmuLifecycle.h"
#include "EmuLocalServers.h"
#include "EmuPlaceholders.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <mutex>

namespace veltemu {
namespace {

class ContentServerSection : public EmuSection {
public:
    ContentServerSection() { Apply(EmuDefaultSection("content_server"), EmuApply::Load); }

    const char* Name() const override { return "content_server"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"enabled", "routes"}, error)) {
            return false;
        }
        if (value.isMember("enabled") &&
            !EmuExpectBool(value["enabled"], EmuMemberPath(path, "enabled"), error)) {
            return false;
        }
        return !value.isMember("routes") ||
               EmuHttpRoutesFromJson(value["routes"], EmuMemberPath(path, "routes"), nullptr, error);
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_bEnabled = false;
            m_server.SetRoutes({});
        }
        if (!value.isObject()) {
            return;
        }
        if (value.isMember("enabled")) {
            m_bEnabled = value["enabled"].asBool();
        }
        if (value.isMember("routes")) {
            std::vector<EmuHttpRoute> routes;
            EmuHttpRoutesFromJson(value["routes"], "routes", &routes, nullptr);
            m_server.SetRoutes(std::move(routes));
        }
    }

    void ClearRecords() override { m_server.ClearRecords(); }

    std::vector<std::string> ObserveNames() const override { return {"content_server"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        (*value)["enabled"] = Enabled();
        (*value)["running"] = m_server.Running();
        (*value)["port"] = m_server.Port();
        (*value)["url"] = Url();
        (*value)["connections"] = static_cast<Json::Int64>(m_server.ConnectionCount());
        (*value)["request_count"] = static_cast<Json::Int64>(m_server.RequestCount());
        (*value)["requests"] = Json::Value(Json::arrayValue);
        for (const EmuHttpRequest& request : m_server.Requests()) {
            (*value)["requests"].append(EmuHttpRequestToJson(request));
        }
        return true;
    }

    bool Enabled() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bEnabled;
    }

    std::string Url() const
    {
        const int port = m_server.Port();
        return port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port);
    }

    bool Start(std::string* error)
    {
        std::lock_guard<std::mutex> life(m_lifeMutex);
        if (m_server.Running()) {
            return true;
        }
        static std::once_flag registered;
        std::call_once(registered, [] { EmuRegisterShutdownStep(StopContentServer); });
        if (!m_server.Start(0, error)) {
            return false;
        }
        EmuSetPlaceholder(kEmuContentServerPlaceholder, Url());
        return true;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> life(m_lifeMutex);
        if (!m_server.Running()) {
            return;
        }
        m_server.Stop();
        EmuSetPlaceholder(kEmuContentServerPlaceholder, "");
    }

    const EmuHttpServer& Server() const { return m_server; }

private:
    mutable std::mutex m_mutex;  // guards m_bEnabled
    bool m_bEnabled = false;
    std::mutex m_lifeMutex;      // serialises start and stop
    EmuHttpServer m_server;
};

ContentServerSection& Section()
{
    static auto* section = new ContentServerSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuContentServerSection() { return Section(); }

bool StartLocalServers(std::string* error)
{
    std::string reason;
    if (Section().Enabled() && !Section().Start(&reason)) {
        if (error != nullptr) {
            *error = "content server: " + reason;
        }
        return false;
    }
    return true;
}

bool StartContentServer(std::string* error) { return Section().Start(error); }
void StopContentServer() { Section().Stop(); }
std::string ContentServerUrl() { return Section().Url(); }
const EmuHttpServer& ContentServer() { return Section().Server(); }

}  // namespace veltemu
