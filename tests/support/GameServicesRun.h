#pragma once
// What the end-to-end runs against the reference game-services server share:
// two stand-in accounts who are friends, the `facebook` section of the desktop
// host's settings for either, and pocko-server started on a free loopback port
// with a fresh SQLite file and a profiles file describing the same accounts.
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../desktop/PockoRun.h"

namespace services_test {

namespace fs = std::filesystem;

// Bounds of the server's start and of its stop after SIGTERM.
constexpr int SERVER_START_SECONDS = 30;
constexpr int SERVER_STOP_SECONDS = 15;

const char* const APP_ID = "app-e2e";

struct Account {
    const char* id;
    const char* name;
    const char* email;
    const char* token;
};

// The tokens appear only here and in the files the tests write.
const Account ADA = {"2001", "Ada", "ada@example.org", "ada-secret-token-5d1f"};
const Account BO = {"2002", "Bo", "bo@example.org", "bo-secret-token-8c2e"};

// How many frames the host's stand-in login and each page of its friend list
// take; without them the host's own defaults hold.
struct HostFrames {
    int login;
    int page;
};

// The `facebook` section of the host's settings for `who`, friends with `other`.
inline std::string facebookSection(const Account& who, const Account& other, bool loggedIn,
                                   const HostFrames* frames = nullptr)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("logged_in");
    out.Bool(loggedIn);
    if (frames) {
        out.Key("login_frames");
        out.Int(frames->login);
        out.Key("page_frames");
        out.Int(frames->page);
    }
    out.Key("id");
    out.String(who.id);
    out.Key("name");
    out.String(who.name);
    out.Key("email");
    out.String(who.email);
    out.Key("token");
    out.String(who.token);
    out.Key("app_id");
    out.String(APP_ID);
    out.Key("friends");
    out.StartArray();
    out.StartObject();
    out.Key("id");
    out.String(other.id);
    out.Key("name");
    out.String(other.name);
    out.Key("picture");
    out.String("");
    out.EndObject();
    out.EndArray();
    out.EndObject();
    return buffer.GetString();
}

// pocko-server with its files (server.sqlite, profiles.json, server.log) in
// a directory the test owns.
struct LoopbackServer {
    // Writes the profiles file (ADA and BO in the host's own shape, `frames`
    // as in the host's settings) and starts the server, waiting until it
    // names its port. A failure is fatal to the test.
    void start(const fs::path& where, const HostFrames* frames = nullptr)
    {
        dir = where;
        std::ofstream(dir / "profiles.json") << "{\"profiles\": [{\"facebook\": " << facebookSection(ADA, BO, true, frames)
                                             << "}, {\"facebook\": " << facebookSection(BO, ADA, true, frames) << "}]}";
        pid = pocko_test::startProgram({POCKO_SERVER_BIN, "--port", "0", "--db",
                                        "sqlite:" + (dir / "server.sqlite").string(), "--profiles",
                                        (dir / "profiles.json").string()},
                                       environ, (dir / "server.log").string());
        ASSERT_GT(pid, 0);
        const std::string listening = "listening on http://127.0.0.1:";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SERVER_START_SECONDS);
        while (port == 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string text = log();
            const std::size_t at = text.find(listening);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                port = std::atoi(text.c_str() + at + listening.size());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_GT(port, 0) << "pocko-server named no port within " << SERVER_START_SECONDS << " s:\n" << log();
    }

    // Ends a started server; it must exit cleanly on SIGTERM.
    void stop()
    {
        if (pid > 0) {
            EXPECT_EQ(pocko_test::stopProgram(pid, SERVER_STOP_SECONDS), 0) << log();
        }
        pid = -1;
    }

    std::string log() const { return pocko_test::readFile(dir / "server.log"); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    fs::path dir;
    pid_t pid = -1;
    int port = 0;
};

} // namespace services_test
