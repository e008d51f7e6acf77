#pragma once
// The picture shown for a player's own avatar: the avatar's file when it can be read, else
// the plain default avatar.
#include <string>

constexpr const char* kDefaultAvatarPicture = "Graphics\\Avatar\\default-avatar.png";

// path: the avatar picture's game path ("User\Avatars\<name>.jpg"). A file that is missing or
// cannot be read gives kDefaultAvatarPicture, with a log line for one that exists.
std::string ShownAvatarPicture(const std::string& path);
