// A virtual TV with a loopback HTTP server of the test's own, and the
// server's address published for key paths under "api".
#ifndef VELT_TESTS_NET_TEST_SUPPORT_H
#define VELT_TESTS_NET_TEST_SUPPORT_H

#include <EmuHttpServer.h>

#include <string>
#include <vector>

#include "TvTestSupport.h"

namespace velttest {

class NetTest : public TvTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the server's routes with one route answering reply on path (prefix match).
    void Route(const std::string& path, const veltemu::EmuHttpReply& reply, const std::string& method = "");
    std::string BaseUrl() const;
    // Ids unique across the whole test program, since the engines outlive tests.
    static std::string UniqueId(const std::string& stem);

    veltemu::EmuHttpServer m_server;
};

}  // namespace velttest

#endif
