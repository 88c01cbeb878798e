/*
 * Implements the TuneTest helpers. UseTv turns a TvShape into system string settings and an
 * operator configuration marked available, lays any extra JSON over that and loads it. TvCalls and
 * Launches filter the observed TV-service calls and app launches by call name or app id, keeping
 * their order.
 */
#include "TuneTestSupport.h"

namespace velttest {

namespace {

// Lays b over a: objects member by member, anything else replaced.
void Overlay(Json::Value& a, const Json::Value& b)
{
    // Example: a = {x: {y: 1, z: 2}}, b = {x: {y: 3}, w: 4} gives {x: {y: 3, z: 2}, w: 4}. A
    // non-object in b, including null or an array, replaces a's member whole.
    for (const std::string& name : b.getMemberNames()) {
        if (a[name].isObject() && b[name].isObject()) {
            Overlay(a[name], b[name]);
        } else {
            a[name] = b[name];
        }
    }
}

}  // namespace

void TuneTest::UseTv(const TvShape& shape, const Json::Value& extra)
{
    Json::Value profile;
    Json::Value& strings = profile["system_settings"]["string"];
    strings["10036"] = shape.country;
    strings["10060"] = shape.ipControl;
    strings["10061"] = shape.selectedMvpd;
    Json::Value& config = profile["content_server_client"]["remote_content_mso"]["configuration"]["config"];
    config["source"] = shape.source;
    config["strDeviceType"] = shape.deviceType;
    // Fixed modes: a test must overlay the configuration to make the aerial tuner change the TV
    // mode.
    config["antennaMode"] = 1;
    config["serviceMode"] = 0;
    // Readable by default; extra can set this to false to make the configuration unreadable.
    profile["content_server_client"]["remote_content_mso"]["available"] = true;
    Overlay(profile, extra);
    LoadProfile(profile);
}

Json::Value TuneTest::TvCalls(const std::string& call)
{
    Json::Value calls(Json::arrayValue);
    for (const Json::Value& record : Observe("tv_service_calls")) {
        if (record["call"].asString() == call) {
            calls.append(record);
        }
    }
    // Through text, so that service ids compare equal to the plain numbers of the tests.
    return ParseJson(calls.toStyledString());
}

Json::Value TuneTest::Launches(const std::string& appId)
{
    Json::Value launches(Json::arrayValue);
    for (const Json::Value& launch : Observe("launches")) {
        if (launch["appid"].asString() == appId) {
            launches.append(launch);
        }
    }
    return launches;
}

}  // namespace velttest
