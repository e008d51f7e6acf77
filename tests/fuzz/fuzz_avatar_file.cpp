// Avatar files come from disk and from other players: the bytes go through the avatar
// reader into fresh layers (gzip or plain), and what was read is written back.
#include "FuzzHome.h"
#include "FuzzStart.h"
#include "app/MemoryFileManager.h"
#include "frontend/avatar/AvatarFile.h"
#include "frontend/avatar/AvatarLayers.h"
#include "media/DXManager.h"

#include <cstdint>

namespace {

const char* const kAvatarPath = "User\\AvatarsData\\fuzz.flevel";

struct Harness {
    Harness()
    {
        UseTemporaryHome();
        DiscardLog();
        DXManager::GetDevice();
        StartOnSourceData(startup);
    }
    GameStartup startup;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.startup.MemoryFiles()->AddFile(kAvatarPath, data, size);
    AvatarLayers layers;
    if (LoadAvatarFile(kAvatarPath, layers))
        BuildAvatarDocument(layers);
    return 0;
}
