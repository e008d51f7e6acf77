/*
 * Posts an avatar's snapshot and the account's details as one multipart form and tells the player
 * how it went. UploadAvatar checks the account first, then runs the optional save, then looks for
 * the snapshot file and the site address, so each of these failures returns before the post. Every
 * outcome except a stopped save goes through Shown, which opens the message box and hands the same
 * text back.
 */
#include "frontend/avatar/AvatarUpload.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/Md5.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "frontend/avatar/AvatarSave.h"
#include "gui/MessageBox.h"
#include "net/FormPost.h"
#include "net/PackageUpload.h"
#include "net/WebStats.h"

#include <filesystem>

namespace {

constexpr const char* kExtraSalt = "tr7ka";

std::string SettingText(const char* name)
{
    // A console variable that does not exist reads as an empty string, so a missing user name ends
    // at the account check in UploadAvatar.
    const ConsoleParam* variable = ConsoleParam::Find(name);
    return variable ? variable->GetString() : std::string();
}

AvatarUploadStatus Shown(const char* title, const char* text)
{
    // The title is returned untranslated, so callers can compare it with "Success", while the text
    // is already translated.
    AvatarUploadStatus status{title, TranslateText(text)};
    ShowMessageBox(TranslateText(title), status.text, {}, true);
    return status;
}

} // namespace

std::string AvatarUploadDigest(const std::string& userName)
{
    return Md5String(Md5String(userName) + kExtraSalt);
}

AvatarUploadRequest AvatarUploadFromSettings(const std::string& avatarDataPath)
{
    AvatarUploadRequest request;
    request.siteUrl = PackageSiteUrl();
    request.userName = SettingText("username");
    request.passwordDigest = SettingText("password");
    request.snapshotPath = AvatarSnapshotPath(avatarDataPath);
    return request;
}

AvatarUploadStatus UploadAvatar(const AvatarUploadRequest& request)
{
    if (request.userName.empty() || !GlobalWebStats().IsAccountValid(request.userName, request.passwordDigest))
        return Shown("Error", "You must first enter a valid username and password in the options menu.");
    // A copy, because the save may replace the path and the request is const.
    std::string snapshotPath = request.snapshotPath;
    if (request.saveAvatar && !request.saveAvatar(snapshotPath))
        return {};
    const std::string host = GetUserPath(snapshotPath);
    // With an error_code the file query reports failure instead of throwing; a failed query counts
    // as no file.
    std::error_code error;
    if (snapshotPath.empty() || !std::filesystem::is_regular_file(host, error))
        return Shown("Error", "You must first create the avatar.");
    if (request.siteUrl.empty()) {
        WriteLog("Avatar upload: no site address was built in; nothing is sent\n");
        return Shown("Failed", "Error uploading avatar.");
    }

    const FormFields fields = {{"username", request.userName},
                               {"password", request.passwordDigest},
                               {"extra", AvatarUploadDigest(request.userName)}};
    HttpTransferOptions options;
    options.totalTimeoutSeconds = request.timeoutSeconds;
    options.fileField = "upload";
    options.fileHostPath = host;
    options.refusal = "Avatar upload refused";
    // The site's answer is collected (within the size limit) and not read.
    std::string answer;
    if (!PostForm(answer, request.siteUrl + "/package/upload3", fields, options))
        return Shown("Failed", "Error uploading avatar.");
    WriteLog("Avatar upload: sent %s\n", snapshotPath.c_str());
    return Shown("Success", "Avatar uploaded!");
}
