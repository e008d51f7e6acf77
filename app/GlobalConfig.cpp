/*
 * Saves and restores the installation's settings as one small XML file below the user folder, and
 * copies that file to the platform's cloud store. Saving writes the local file first; the cloud
 * step then sends the bytes it finds on disk, so the two share the file and not a document in
 * memory. The three readers each load the file again for themselves: one assigns console
 * variables, while the other two return the window rectangle and the screen size to the caller.
 */
#include "app/GlobalConfig.h"

#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SaveFailures.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "platform/steam/Steam.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kConfigFile = "Cache\\Settings\\global_config.xml";
// The platform store keeps plain names: the file's own.
constexpr const char* kCloudName = "global_config.xml";
constexpr const char* kConfigSetAside = "Cache\\Settings\\global_config.damaged.xml";

ConsoleParam g_serverPort("serverPORT", ConsoleParamType::Int, "9877", "the server port for tcp communication");

// Text that does not begin with a number reads as 0, because atoi reports no error.
int ReadInt(xmlNode* root, const char* name)
{
    return std::atoi(XmlNodeText(XmlGetChild(XmlChildren(root), name)).c_str());
}

} // namespace

bool writeGlobalConfig(const GlobalConfigSource& source, bool report)
{
    // The profile's own save has no part in the result, which speaks for the configuration file
    // alone.
    CurrentProfile().Save();
    XmlDocument doc = XmlNewDocument("flimbs-config");
    xmlNode* root = XmlRoot(doc.get());
    const ConsoleParam* profile = ConsoleParam::Find("profile");
    XmlAddChildText(root, "last-profile", profile ? profile->ValueText() : PlayerProfile::kDefaultName);
    // Right and bottom are the outer corner plus the client size, not the outer rectangle's own
    // edges. The reader restores the rectangle as a client area, so storing the outer size would
    // make the window grow by its frame at each start. An outer left of 100 with a client width of
    // 1024 is stored as 100 and 1124.
    XmlAddChildInt(root, "window-right", source.outer.left + source.clientWidth);
    XmlAddChildInt(root, "window-top", source.outer.top);
    XmlAddChildInt(root, "window-left", source.outer.left);
    XmlAddChildInt(root, "window-bottom", source.outer.top + source.clientHeight);
    XmlAddChildInt(root, "res-x", source.screenWidth);
    XmlAddChildInt(root, "res-y", source.screenHeight);
    XmlAddChildText(root, "serverPORT", g_serverPort.ValueText());
    const bool saved = XmlSaveFile(doc.get(), kConfigFile) >= 0;
    if (!saved) {
        WriteLog("ERROR: could not save %s\n", kConfigFile);
        if (report) {
            const std::string path = GetUserPath(kConfigFile);
            // The folder is examined only once a save has failed, to add a cause to the message;
            // an empty reason leaves just the path.
            const std::string reason = FolderWriteProblem(std::filesystem::path(path).parent_path().string());
            ReportSaveFailure(SaveKind::Configuration, "The game's settings could not be saved to " + path +
                                                           (reason.empty() ? "" : ": " + reason) + ".");
        }
    }
    // The cloud copy's failure is logged by itself: the settings are saved here all the same.
    CopyGlobalConfigToCloud();
    return saved;
}

bool CopyGlobalConfigToCloud()
{
    if (!platform::steam::IsInitialised())
        return true;
    // The file as it is on disk: a failed save leaves the old one, which is copied all the same.
    const std::string path = GetUserPath(kConfigFile);
    std::error_code error;
    bool copied = false;
    if (std::filesystem::is_regular_file(path, error)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        // Streaming an empty buffer would set the output's fail bit, because no character was
        // inserted. An empty file therefore skips the copy and is sent as zero bytes instead of
        // counting as a failed read.
        if (in.is_open() && in.peek() != std::ifstream::traits_type::eof())
            bytes << in.rdbuf();
        copied = in.is_open() && !bytes.fail() && platform::steam::FileWrite(kCloudName, bytes.str());
    }
    if (!copied)
        WriteLog("Failed to write %s to cloud\n", kConfigFile);
    return copied;
}

bool readGlobalConfig(std::string* damage)
{
    XmlDocument doc = XmlLoadUserFile(kConfigFile);
    ConsoleParam* profile = ConsoleParam::Find("profile");
    if (!doc) {
        // A file that is there but does not read is set aside, not overwritten by the next save.
        const std::string path = GetUserPath(kConfigFile);
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            const std::string aside = GetUserPath(kConfigSetAside);
            // From here the error code tells of the rename alone, and it chooses which of the two
            // messages is true.
            std::filesystem::rename(path, aside, error);
            const std::string text =
                error ? StringPrintf("The game's configuration %s is damaged; it is left as it is and will be "
                                     "replaced when the settings are saved. The last player was not read: the "
                                     "default profile is used.",
                                     path.c_str())
                      : StringPrintf("The game's configuration %s is damaged; it was set aside as %s. The last "
                                     "player was not read: the default profile is used.",
                                     path.c_str(), aside.c_str());
            WriteLog("ERROR: %s\n", text.c_str());
            if (damage)
                *damage = text;
        }
        if (profile)
            profile->SetFromString(PlayerProfile::kDefaultName);
        return false;
    }
    xmlNode* root = XmlRoot(doc.get());
    if (profile)
        profile->SetFromString(XmlNodeText(XmlGetChild(XmlChildren(root), "last-profile")));
    // The port's present value is handed over as the fallback for a file that has none.
    g_serverPort.SetInt(XmlGetChildInt(root, "serverPORT", g_serverPort.GetInt()));
    return true;
}

WindowPlacement ReadGlobalConfigWindow()
{
    WindowPlacement placement;
    XmlDocument doc = XmlLoadUserFile(kConfigFile);
    xmlNode* root = XmlRoot(doc.get());
    const WindowRect stored{ReadInt(root, "window-left"), ReadInt(root, "window-top"), ReadInt(root, "window-right"),
                            ReadInt(root, "window-bottom")};
    // The rectangle is taken whole or not at all: 10, 10, 90, 600 is only 80 wide and is dropped,
    // as is a window whose left edge is negative because it stood on a monitor left of the main
    // one.
    if (doc && stored.left >= 0 && stored.top >= 0 && stored.right - stored.left >= 100 &&
        stored.bottom - stored.top >= 100) {
        placement.client = stored;
    } else {
        // These are edges as well: 805 - 5 and 605 - 5 give an area of 800 by 600.
        placement.client = WindowRect{5, 5, 805, 605};
        placement.centre = true;
    }
    return placement;
}

DisplayMode ReadGlobalConfigResolution()
{
    XmlDocument doc = XmlLoadUserFile(kConfigFile);
    if (!doc)
        return {};
    xmlNode* root = XmlRoot(doc.get());
    // The numbers are passed on as stored, without a range check.
    return DisplayMode{ReadInt(root, "res-x"), ReadInt(root, "res-y")};
}
