#pragma once
// The avatar row of the options menu: the arrows step the "avatar" variable through the
// pictures of User\Avatars, "New" and "Edit" open the avatar editor on the working avatar
// file or on the shown picture's source file.
#include <string>
#include <vector>

class AvatarEditor;
class Button;
class OptionsMenu;
class Primitive;
class PrimContainer;

// The picture after (forward) or before the current one among the listed names, wrapping;
// a current name that is not listed counts as the first. Empty for an empty list. Names
// compare without case.
std::string SteppedAvatarPicture(const std::vector<std::string>& pictures, const std::string& current, bool forward);
// The pictures of User\Avatars as the file manager lists them (plain names that stay in
// the folder).
std::vector<std::string> ListAvatarPictures();

// The row's buttons: the arrows (StepAvatarPicture backward and forward on the button's
// options menu), "New" (the working avatar file) and "Edit" (the shown picture's source).
void PreviousAvatarPicture(Primitive* parent, Button* button);
void NextAvatarPicture(Primitive* parent, Button* button);
void NewAvatarFromOptions(Primitive* parent, Button* button);
void EditAvatarFromOptions(Primitive* parent, Button* button);
// Shows "Edit" exactly when the shown picture has a source file (nothing in reduced mode).
void UpdateAvatarEditButton(PrimContainer* optionsMenu);

// Steps the menu's picture and the "avatar" variable; an empty folder does nothing.
void StepAvatarPicture(OptionsMenu* menu, bool forward);
// The picture's image name with "User\Avatars" -> "User\AvatarsData" and ".jpg" ->
// ".flevel"; empty for a picture outside User\Avatars.
std::string AvatarSourcePath(const std::string& pictureName);
// The image name the menu's picture shows now; empty when none.
std::string DisplayedAvatarFileName(OptionsMenu* menu);
// The player's avatar picture shown again, 106 x 106 design pixels.
void RefreshAvatarPicture(OptionsMenu* menu);
// The editor's close: the options menu shown again with its picture refreshed; false, so
// the editor closes.
bool OnAvatarEditorClosed(PrimContainer* editor);
// Hides the options menu and opens the editor on the file at the front; gives the editor.
AvatarEditor* OpenAvatarEditorFromOptions(OptionsMenu* menu, const std::string& avatarFile);
