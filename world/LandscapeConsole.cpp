// The landscape's console variables and commands, and "god", "demigod" and "loadquick",
// which the world reads first.
#include "app/ConsoleParam.h"
#include "app/GameClock.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "world/GameHooks.h"
#include "world/Landscape.h"

#include <iterator>

namespace {

// Ties console names to landscape operations. The ConsoleParam objects at the end bind each name
// to its type, default and, for most of them, a handler that receives the parameter and reads its
// value from there. Handlers that need the landscape fetch it through Land(), which logs a message
// and returns null when there is none, and they then do nothing more.
Landscape* Land()
{
    Landscape* land = GameLandscape();
    if (!land)
        WriteLog("There is no landscape\n");
    return land;
}

// "god" and "demigod": 1 turns the mode on; anything else turns it off.
void GodMode(ConsoleParam& self)
{
    // Both names share this handler, so the message takes its wording from the parameter itself.
    if (self.GetInt() == 1) {
        WriteLog("%s mode ON\n", self.Name().c_str());
    } else {
        WriteLog("%s mode OFF\n", self.Name().c_str());
        // A value such as 5 would still pass the non-zero test that the pointer code makes on
        // "god", so it is put back to the default.
        self.ResetToDefault();
    }
}

// Remembers that Brush has switched on, so the reset happens once per switch-on and not at every
// later value.
bool brushOn = false;

void Brush(ConsoleParam& self)
{
    // The text must be exactly "1"; "01" has the same number but does not turn the brush on.
    if (self.GetString() == "1" && self.GetInt() > 0) {
        brushOn = true;
        WriteLog("Brush ON\n");
    } else if (brushOn) {
        brushOn = false;
        self.ResetToDefault();
    }
}

// The FlimbMaster's recordings by difficulty: easy, medium, hard.
const char* const kBattleNames[] = {"", "-m", "-h"};

void BattleSave(ConsoleParam& self)
{
    const int pick = self.GetInt();
    // The value indexes kBattleNames directly, so both ends are checked first. The cast keeps the
    // comparison signed.
    if (pick < 0 || pick >= static_cast<int>(std::size(kBattleNames))) {
        WriteLog("battlesave: no battle name %d\n", pick);
        return;
    }
    // Value 1 on a level named X gives Level\Battles\fm_X-m.flimbs.
    const std::string path =
        StringPrintf("Level\\Battles\\fm_%s%s.flimbs", SessionLevelName().c_str(), kBattleNames[pick]);
    SavePlayback(path, 1);
}

void ChecksumLevel(ConsoleParam&)
{
    if (Landscape* land = Land()) {
        // There is no newline here, so the next text logged continues this line.
        WriteLog("Level ");
        land->Checksum();
    }
}

void ChecksumBlocks(ConsoleParam&)
{
    if (Landscape* land = Land())
        land->LogBlockChecksums();
}

void CheckSymmetry(ConsoleParam&)
{
    if (Landscape* land = Land())
        land->CheckSymmetry();
}

void LandStart(ConsoleParam&)
{
    if (Landscape* land = Land()) {
        land->landTimer.start = gameClock.Now();
        land->landTimer.duration = 30;
    }
}

void LandStop(ConsoleParam&)
{
    // Only the start is cleared; the duration stays as landStart set it.
    if (Landscape* land = Land())
        land->landTimer.start = 0;
}

void DumpBlock(ConsoleParam& self)
{
    // The number goes through unchecked because Landscape::DumpBlock rejects negative and
    // out-of-range blocks itself.
    if (Landscape* land = Land())
        land->DumpBlock(self.GetInt());
}

// "gen": a generated landscape, the value's low byte as the offset of its stamps.
void Generate(ConsoleParam& self)
{
    // The mask keeps the offset within 0 to 255: 300 becomes 44 and -1 becomes 255.
    if (Landscape* land = Land())
        land->Generate(self.GetInt() & 0xFF);
}

using Type = ConsoleParamType;

ConsoleParam g_gen("gen", Type::Int, "0", "autogenerate landscape", Generate);
// Without a handler, setting this value runs no code in this file; the same goes for
// "houseprotection" and "loadquick".
ConsoleParam g_startProtection("startprotection", Type::Int, "0", "protections to start");
ConsoleParam g_houseProtection("houseprotection", Type::Int, "0", "protection for end");
ConsoleParam g_brush("brush", Type::Int, "0", "turns on/off brush", Brush);
ConsoleParam g_god("god", Type::Int, "0", "god mode", GodMode);
ConsoleParam g_demigod("demigod", Type::Int, "0", "editor god mode", GodMode);
ConsoleParam g_battleSave("battlesave", Type::Int, "0", "", BattleSave);
ConsoleParam g_checkSymmetry("checksymmetry", Type::Command, "", "", CheckSymmetry);
ConsoleParam g_checksumLevel("checksumlevel", Type::Command, "", "", ChecksumLevel);
ConsoleParam g_checksumBlock("checksumblock", Type::Command, "", "", ChecksumBlocks);
ConsoleParam g_landStart("landStart", Type::Command, "", "command description", LandStart);
ConsoleParam g_landStop("landStop", Type::Command, "", "command description", LandStop);
// An Int and not a Command, because the handler needs the block number as its value.
ConsoleParam g_dumpBlock("dumpblock", Type::Int, "0", "", DumpBlock);
ConsoleParam g_loadQuick("loadquick", Type::Int, "0", "");

} // namespace
