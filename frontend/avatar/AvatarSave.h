#pragma once
// Saving an avatar: its file under User\AvatarsData (a new avatar takes the lowest free
// number), a copy in the cloud store, the file index, a 128 x 128 JPEG snapshot painted by
// the level loader under User\Avatars, and the "avatar" variable naming that picture.
#include <string>

class AvatarLayers;

// The working file a new avatar is edited in before its first save.
constexpr const char* kNewAvatarPath = "User\\AvatarsData\\avatar.flevel";

// "User\AvatarsData\avatar-00.flevel" for "...\avatar.flevel" when no such file exists,
// else the next free number; any other path is kept.
std::string NumberedAvatarPath(const std::string& path);
// "User\Avatars\<title>.jpg" of an avatar file path.
std::string AvatarSnapshotPath(const std::string& avatarPath);

// Saves the layers under path (numbered first when new; path becomes the saved one). False
// (logged) when the file or its snapshot could not be written: the previous file and
// picture stay as they were, and so do path and the "avatar" variable.
bool SaveAvatar(const AvatarLayers& layers, std::string& path);
