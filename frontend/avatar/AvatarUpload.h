#pragma once
// Sends an avatar's JPEG snapshot to the community web site: a multipart post to
// "<site>/package/upload3" with the fields "username", "password" (the digest the profile
// stores), "extra" (MD5 of the user name's MD5 and a salt) and the file part "upload".
// Only an account the statistics service accepted may upload. Blocks until the transfer
// ends; the outcome is shown in a message box and returned.
#include <functional>
#include <string>

struct AvatarUploadRequest {
    std::string siteUrl;        // the site's base address; empty: no upload
    std::string userName;       // the site account
    std::string passwordDigest; // as stored, sent unchanged
    // Game path of the snapshot ("User\Avatars\<name>.jpg").
    std::string snapshotPath;
    // Runs once the account is known to be valid, before anything is sent: saves the avatar
    // and may name the snapshot it wrote (a new avatar learns its number only then); false
    // stops the upload (the save reported its own failure).
    std::function<bool(std::string& snapshotPath)> saveAvatar;
    long timeoutSeconds = 20; // the whole transfer
};

// The message box shown: "Success", "Failed" or "Error" with its text; empty when the save
// stopped the upload.
struct AvatarUploadStatus {
    std::string title;
    std::string text;
};

// The "extra" field for a user name.
std::string AvatarUploadDigest(const std::string& userName);

// A request for the avatar file from the console variables "username" and "password" and
// the site address the game was built with.
AvatarUploadRequest AvatarUploadFromSettings(const std::string& avatarDataPath);

AvatarUploadStatus UploadAvatar(const AvatarUploadRequest& request);
