/*
 * Starts and stops the services the network layer depends on and passes its notices to the player.
 * A flag shared by StartNetworkLibrary and StopNetworkLibrary pairs curl's global set-up with a
 * single clean-up, while the version check runs on every start.
 */
#include "net/NetServices.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "media/SoundManager.h"
#include "net/BackgroundWorkers.h"
#include "net/WebStats.h"

#include <curl/curl.h>
#include <google/protobuf/stubs/common.h>

#include <filesystem>
#include <system_error>

void StartPromoCheck()
{
    std::error_code error;
    // The error_code overload doesn't throw on a file system failure, so start-up goes on without
    // the folder.
    std::filesystem::create_directories(GetUserPath("Ads"), error);
    WebStats& stats = GlobalWebStats();
    stats.LogConfiguration();
    stats.CheckPromo();
}

void StopPromoCheck()
{
    GlobalWebStats().Shutdown();
}

void VerifyProtobufVersion()
{
    try {
        GOOGLE_PROTOBUF_VERIFY_VERSION;
    } catch (const std::exception& error) {
        throw GameException(std::string("Protocol buffer library mismatch: ") + error.what());
    }
}

namespace {

bool httpStarted = false;

} // namespace

void StartNetworkLibrary()
{
    VerifyProtobufVersion();
    if (httpStarted)
        return;
    if (curl_global_init(CURL_GLOBAL_NOTHING) != CURLE_OK)
        throw GameException("Couldn't start the network library");
    // Set only after success, so a failed start can be tried again and a stop after it does
    // nothing.
    httpStarted = true;
}

void StopNetworkLibrary()
{
    if (!httpStarted)
        return;
    // Workers are joined first because libcurl's global clean-up must not run while another thread
    // still uses the library.
    JoinBackgroundWorkers();
    curl_global_cleanup();
    httpStarted = false;
}

namespace {

NetNoticeSink& NoticeSink()
{
    // Built on first use, so a sink can be installed at any point of start-up.
    static NetNoticeSink sink;
    return sink;
}

} // namespace

void SetNetNoticeSink(NetNoticeSink sink) { NoticeSink() = std::move(sink); }

void PostNetNotice(const std::string& text)
{
    if (NoticeSink())
        NoticeSink()(text);
    else
        WriteLog("%s\n", text.c_str());
    soundManager.PlayEffect(12);
}
