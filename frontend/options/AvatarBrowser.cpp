/*
 * Steps the player's avatar through the picture folder and hands pictures over to the avatar
 * editor. A step reads the current name from the profile, finds its neighbour in a fresh folder
 * listing, writes the "avatar" variable and reloads the menu's image. Editing goes the other way:
 * the image's own name is turned into a source path, and the editor opens on it while the options
 * menu is hidden. The editor's close handler brings the menu back. Whatever changes the picture
 * ends in UpdateAvatarEditButton, so "Edit" follows what is shown.
 */
#include "frontend/options/AvatarBrowser.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "frontend/avatar/AvatarEditor.h"
#include "frontend/avatar/AvatarSave.h"
#include "frontend/options/OptionsMenu.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/AnimSurface.h"
#include "media/AvatarPicture.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace {

constexpr float kAvatarPictureSide = 106.0f;

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file-name part of a game path ('\' or '/').
std::string FileNamePart(const std::string& path)
{
    // Backslashes are turned first because std::filesystem on POSIX systems splits at '/' alone;
    // "User\Avatars\bob.jpg" gives "bob.jpg".
    return std::filesystem::path(ReplaceAll(path, "\\", "/")).filename().string();
}

bool IsPlainPictureName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// Loads a picture into the widget keeping its size.
void ShowPicture(ScreenImage* image, const std::string& path)
{
    if (!image)
        return;
    // Read before the load and set again after it, so a picture of other dimensions leaves the
    // row's layout as it was.
    const FloatPoint size = image->GetSizeVirtual();
    image->SetImage(path);
    image->SetSize(size.x, size.y);
}

} // namespace

std::string SteppedAvatarPicture(const std::vector<std::string>& pictures, const std::string& current, bool forward)
{
    if (pictures.empty())
        return std::string();
    const auto found = std::find_if(pictures.begin(), pictures.end(),
                                    [&](const std::string& name) { return SameNameNoCase(name, current); });
    // A name that is not listed counts as index 0, so forward then gives the second picture and
    // backward the last.
    const size_t index = found == pictures.end() ? 0 : static_cast<size_t>(found - pictures.begin());
    const size_t count = pictures.size();
    // The count is added before subtracting because the index is unsigned: with 3 pictures, back
    // from 0 is (0 + 2) % 3 = 2. A single picture steps to itself.
    return pictures[forward ? (index + 1) % count : (index + count - 1) % count];
}

std::vector<std::string> ListAvatarPictures()
{
    std::vector<std::string> listed, names;
    // Without a file manager the list stays empty, which the callers treat like an empty folder.
    if (fileManager)
        fileManager->ListFiles("User\\Avatars\\*.jpg", listed, -1);
    for (const std::string& entry : listed) {
        const std::string name = FileNamePart(entry);
        if (IsPlainPictureName(name))
            names.push_back(name);
    }
    return names;
}

void StepAvatarPicture(OptionsMenu* menu, bool forward)
{
    if (!menu)
        return;
    const std::string current = FileNamePart(CurrentProfile().AvatarPath());
    const std::string next = SteppedAvatarPicture(ListAvatarPictures(), current, forward);
    if (next.empty())
        return;
    // The variable takes the bare file name; the folder is put in front only for the image below.
    if (ConsoleParam* avatar = ConsoleParam::Find("avatar"))
        avatar->SetFromString(next);
    ShowPicture(menu->AvatarImage(), "User\\Avatars\\" + next);
    UpdateAvatarEditButton(menu);
}

std::string AvatarSourcePath(const std::string& pictureName)
{
    // "User\Avatars\bob.jpg" becomes "User\AvatarsData\bob.flevel"; a name that is not a .jpg
    // keeps its ending and is turned away by the check below.
    std::string source = ReplaceAll(ReplaceAll(pictureName, "User\\Avatars", "User\\AvatarsData"), ".jpg", ".flevel");
    // Only a picture of User\Avatars has a source (not the empty frame shown without one).
    if (FindNoCase(source, "User\\AvatarsData\\") != 0 || !EndsWithNoCase(source, ".flevel"))
        return std::string();
    return source;
}

std::string DisplayedAvatarFileName(OptionsMenu* menu)
{
    ScreenImage* image = menu ? menu->AvatarImage() : nullptr;
    if (!image)
        return std::string();
    // The path given to the widget comes first; the surface's name serves only when that path is
    // empty.
    if (!image->ImagePath().empty())
        return image->ImagePath();
    const AnimSurface* surface = image->Image();
    const char* name = surface ? surface->GetName() : nullptr;
    return name ? std::string(name) : std::string();
}

void RefreshAvatarPicture(OptionsMenu* menu)
{
    ScreenImage* image = menu ? menu->AvatarImage() : nullptr;
    if (!image)
        return;
    image->SetImage(ShownAvatarPicture(CurrentProfile().AvatarPath()));
    image->SetSize(DesignUnitsX(kAvatarPictureSide), DesignUnitsY(kAvatarPictureSide));
    UpdateAvatarEditButton(menu);
}

bool OnAvatarEditorClosed(PrimContainer*)
{
    // The menu is looked up by name instead of being remembered, so one that went away while the
    // editor was open is simply skipped.
    if (auto* menu = dynamic_cast<OptionsMenu*>(FindOpenWindow(OptionsMenu::kName))) {
        menu->visible = 1;
        RefreshAvatarPicture(menu);
    }
    return false;
}

AvatarEditor* OpenAvatarEditorFromOptions(OptionsMenu* menu, const std::string& avatarFile)
{
    if (menu)
        menu->visible = 0;
    auto* editor = new AvatarEditor;
    editor->hAlign = kAlignHCentre;
    editor->vAlign = kAlignVCentre;
    editor->SetPosition(500.0f, 500.0f);
    editor->closeHandler = OnAvatarEditorClosed;
    editor->LoadAvatarFile(avatarFile);
    OpenWindow(editor, true);
    return editor;
}

void PreviousAvatarPicture(Primitive*, Button* button)
{
    StepAvatarPicture(OptionsMenuOf(button), false);
}

void NextAvatarPicture(Primitive*, Button* button)
{
    StepAvatarPicture(OptionsMenuOf(button), true);
}

void NewAvatarFromOptions(Primitive*, Button* button)
{
    OpenAvatarEditorFromOptions(OptionsMenuOf(button), kNewAvatarPath);
}

void EditAvatarFromOptions(Primitive*, Button* button)
{
    OptionsMenu* menu = OptionsMenuOf(button);
    const std::string source = AvatarSourcePath(DisplayedAvatarFileName(menu));
    // An empty source would mean opening the editor on no file, so the menu stays visible and only
    // the log tells of it.
    if (source.empty()) {
        WriteLog("Avatar: the shown picture has no source file\n");
        return;
    }
    OpenAvatarEditorFromOptions(menu, source);
}

void UpdateAvatarEditButton(PrimContainer* optionsMenu)
{
    auto* menu = dynamic_cast<OptionsMenu*>(optionsMenu);
    // In reduced mode the menu has no "Edit" button, and the call ends here.
    if (!menu || !menu->AvatarEditButton())
        return;
    const std::string source = AvatarSourcePath(DisplayedAvatarFileName(menu));
    menu->AvatarEditButton()->visible = !source.empty() && fileManager && fileManager->Exists(source, -1) ? 1 : 0;
}
