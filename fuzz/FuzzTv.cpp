/*
 * Shared setup for the fuzz targets, built around one temporary root folder held in g_root.
 * StartTv creates that folder and loads the fuzz profile into it, and PinRoot writes the same
 * folder into every profile. The exit handler later removes the folder. StartTv and StartMainLoop
 * each run their body under call_once, so every target's initializer may call them. Each input
 * ends with ResetTv, which waits for pending notifications before resetting the TV.
 */
#include "FuzzTv.h"

#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace veltfuzz {

namespace {

// Set inside StartTv and read afterwards by PinRoot and RemoveRoot.
std::string g_root;

// Runs at exit. It shuts the TV down before deleting its folder, and uses the error_code form of
// remove_all so a failed removal cannot throw during exit.
void RemoveRoot()
{
    veltemu::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

Json::Value FuzzProfile()
{
    Json::Value profile(Json::objectValue);
    profile["log"]["recent_lines"] = 100;
    profile["signin"]["delay_ms"] = 0;
    profile["signin"]["terms"]["user_game_tc"] = 1;
    profile["web_apps"]["delay_ms"] = 0;
    // A screen that never answers is given up after one second, not five minutes.
    profile["settings"]["db/velt/launch/signin_wait_seconds"] = 1;
    return profile;
}

void PinRoot(Json::Value* profile)
{
    if (!profile->isObject()) {
        return;
    }
    // A missing "paths" is created here as null and then becomes {"root": g_root}. An object keeps
    // its other members but gets "root" overwritten. A string, number or array is left alone.
    Json::Value& paths = (*profile)["paths"];
    if (paths.isNull() || paths.isObject()) {
        paths["root"] = g_root;
    }
}

bool ParseJson(const uint8_t* data, std::size_t size, Json::Value* value)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* text = reinterpret_cast<const char*>(data);
    try {
        return reader->parse(text, text + size, value, nullptr);
    } catch (const std::exception&) {
        return false;  // nested too deep
    }
}

void StartTv()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // libcurl reads these: loopback goes direct, anything else to a port
        // where nobody listens.
        setenv("no_proxy", "127.0.0.1,localhost,::1", 1);
        setenv("http_proxy", "http://127.0.0.1:9", 1);
        setenv("https_proxy", "http://127.0.0.1:9", 1);
        setenv("all_proxy", "http://127.0.0.1:9", 1);

        // mkdtemp fills in the XXXXXX inside tmpl's own buffer, so afterwards tmpl holds the
        // created folder's path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "velt-fuzz-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            Fail("cannot make a temporary root");
        }
        g_root = tmpl;
        std::atexit(RemoveRoot);

        std::string error;
        if (!veltemu::SetLogFile("/dev/null", &error)) {
            Fail("cannot log: " + error);
        }
        Json::Value profile = FuzzProfile();
        PinRoot(&profile);
        if (!veltemu::LoadProfile(profile, &error)) {
            Fail("fuzz profile refused: " + error);
        }
        if (!veltemu::StartLocalServers(&error)) {
            Fail("cannot start the local servers: " + error);
        }
    });
}

void StartMainLoop()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // The loop runs on the default context, where g_timeout_add and idle sources attach by
        // default. The thread is detached and never joined.
        std::thread([] { g_main_loop_run(g_main_loop_new(nullptr, FALSE)); }).detach();
    });
}

void ResetTv()
{
    // Settings notifications of this input must not land in the next one.
    veltemu::WaitNotificationsIdle(10000);
    veltemu::Reset();
}

}  // namespace veltfuzz
