// The section of one local server (content server, operator box):
// {"enabled": bool, "routes": [route, ...]} (routes as EmuHttpRoutesFromJson).
// The routes are live: a merge replaces them while the server runs. Whether the
// server runs is decided by Start/Stop, never by a load or merge.
// Any thread; enabled is guarded by the section's mutex, start and stop are
// serialised by a second one.
#ifndef VELT_EMULATOR_EMU_LOCAL_SERVER_SECTION_H
#define VELT_EMULATOR_EMU_LOCAL_SERVER_SECTION_H

#include "EmuHttpServer.h"
#include "EmuSection.h"

#include <mutex>
#include <string>

namespace veltemu {

struct EmuLocalServerShape {
    const char* name;         // profile member and observation name
    int port;                 // the port it listens on; 0: a free one
    const char* placeholder;  // set to the server's URL while it runs; may be nullptr
    void (*stop)();           // the server's stop function, run by Shutdown
};

class EmuLocalServerSection : public EmuSection {
public:
    explicit EmuLocalServerSection(const EmuLocalServerShape& shape);

    const char* Name() const override { return m_shape.name; }
    bool Validate(const Json::Value& value, EmuApply mode, const std::string& path,
                  std::string* error) const override;
    void Apply(const Json::Value& value, EmuApply mode) override;
    void ClearRecords() override { m_server.ClearRecords(); }
    std::vector<std::string> ObserveNames() const override { return {m_shape.name}; }
    bool Observe(const std::string& name, Json::Value* value) const override;

    bool Enabled() const;
    // "http://127.0.0.1:PORT", or empty while stopped.
    std::string Url() const;
    // True when it runs already.
    bool Start(std::string* error);
    void Stop();
    const EmuHttpServer& Server() const { return m_server; }

private:
    const EmuLocalServerShape m_shape;
    mutable std::mutex m_mutex;  // guards m_bEnabled
    bool m_bEnabled = false;
    std::mutex m_lifeMutex;      // serialises start and stop
    std::once_flag m_stopRegistered;
    EmuHttpServer m_server;
};

}  // namespace veltemu

#endif
