// One local server and its profile section.
#include "EmuLocalServerSection.h"

#include "EmuLifecycle.h"
#include "EmuPlaceholders.h"
#include "EmuValidate.h"

namespace veltemu {

// Loads the profile defaults for shape.name.
EmuLocalServerSection::EmuLocalServerSection(const EmuLocalServerShape& shape) : m_shape(shape)
{
    Apply(EmuDefaultSection(shape.name), EmuApply::Load);
}

// Passing a null route list makes EmuHttpRoutesFromJson only check the routes.
bool EmuLocalServerSection::Validate(const Json::Value& value, EmuApply, const std::string& path,
                                     std::string* error) const
{
    if (!EmuExpectMembers(value, path, {"enabled", "routes"}, error)) {
        return false;
    }
    if (value.isMember("enabled") && !EmuExpectBool(value["enabled"], EmuMemberPath(path, "enabled"), error)) {
        return false;
    }
    return !value.isMember("routes") ||
           EmuHttpRoutesFromJson(value["routes"], EmuMemberPath(path, "routes"), nullptr, error);
}

// Load disables the server and clears its routes. Routes given here reach a running server at once
// through SetRoutes. enabled is only stored: the server is not started or stopped here.
void EmuLocalServerSection::Apply(const Json::Value& value, EmuApply mode)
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
        // Parsed again without error output, relying on the value having passed Validate.
        EmuHttpRoutesFromJson(value["routes"], "routes", &routes, nullptr);
        m_server.SetRoutes(std::move(routes));
    }
}

// The name is ignored. Each counter is read under its own lock, so values may come from slightly
// different moments.
bool EmuLocalServerSection::Observe(const std::string&, Json::Value* value) const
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

bool EmuLocalServerSection::Enabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnabled;
}

// Empty while the port is 0, that is, while the server is stopped.
std::string EmuLocalServerSection::Url() const
{
    const int port = m_server.Port();
    return port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port);
}

// Does nothing if the server is already running. On the first Start, the shape's stop function is
// registered as a shutdown step; after a successful start, the placeholder is set to the live URL.
bool EmuLocalServerSection::Start(std::string* error)
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (m_server.Running()) {
        return true;
    }
    std::call_once(m_stopRegistered, [this] { EmuRegisterShutdownStep(m_shape.stop); });
    if (!m_server.Start(m_shape.port, error)) {
        return false;
    }
    if (m_shape.placeholder != nullptr) {
        EmuSetPlaceholder(m_shape.placeholder, Url());
    }
    return true;
}

// After the server stops, the placeholder is set back to the empty string.
void EmuLocalServerSection::Stop()
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (!m_server.Running()) {
        return;
    }
    m_server.Stop();
    if (m_shape.placeholder != nullptr) {
        EmuSetPlaceholder(m_shape.placeholder, "");
    }
}

}  // namespace veltemu
