/*
 * Lets the player build an avatar from stacked picture layers, then save or publish it. A tab
 * chooses the current layer, the part list shows the pictures for that layer and colour, and a
 * click on one puts it on the layer. Arrow pad and keyboard both end in ApplyKey, which changes
 * the offsets, rotation and scale kept in layers_. Draw reads layers_ afresh each frame, so a
 * change shows without further notice. The controls must be built before a category is selected,
 * since selecting one refills the list.
 */
#include "frontend/avatar/AvatarEditor.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "editor/FlimbGroupPicker.h"
#include "editor/ThumbnailViewer.h"
#include "frontend/avatar/AvatarFile.h"
#include "frontend/avatar/AvatarSave.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/RectControl.h"
#include "gui/StretchGraphicButton.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "media/KBManager.h"
#include "net/WebStats.h"
#include "world/AnimationSpec.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kAvatarGuiFolder = "Graphics\\Avatar\\Gui";
constexpr float kPreviewSide = 300.0f;
constexpr float kPadWidth = 300.0f;
constexpr float kPadHeight = 140.0f;
// Turns the layers' rotation from degrees into radians in Draw.
constexpr float kAvatarPiDraw = 3.1415927f;
// DirectInput key codes. The right Ctrl is the left one plus 128 (29 + 128 = 157), while the two
// Shift keys have unrelated codes, so each side is asked for separately.
constexpr int kDikEscape = 1;
constexpr int kDikLeftControl = 29, kDikRightControl = 157, kDikLeftShift = 42, kDikRightShift = 54;

// Indexed by layer, in the order Draw paints them: the background lies at the bottom and the mouth
// on top. Reordering a row here without the layer constants would put a part on the wrong layer.
const char* const kStartParts[kAvatarLayerCount] = {
    "Backgrounds\\background_grey.png", "Antennas\\antenna_down_blue.png", "Body\\body_chubby_blue.png",
    "Hair\\hair_bushy_blue.png",        "Eyes\\eyes_crossed_blue.png",    "Mouth\\mouth_smirk_blue.png",
};

// Same index as the layers. Each word is both the tab control's name, which Tab looks up, and part
// of its icon's file name, so a change here needs a matching "tab-....png".
const char* const kTabNames[kAvatarLayerCount] = {"background", "antenna", "body", "hair", "eyes", "mouth"};

// One button of the arrow pad: its position is in design units within the pad, and `key` is the
// key code it stands in for, so click and key press take the same path.
struct PadButton {
    const char* image;
    float x, y;
    int key;
    const char* tip;
};

constexpr PadButton kPadButtons[] = {
    {"ctrl-up.png", 56, 10, kAvatarKeyUp, "Move Up: UP Arrow"},
    {"ctrl-down.png", 56, 69, kAvatarKeyDown, "Move Down: Down Arrow"},
    {"ctrl-left.png", 15, 41, kAvatarKeyLeft, "Move Left: Left Arrow"},
    {"ctrl-right.png", 86, 44, kAvatarKeyRight, "Move Right: Right Arrow"},
    {"ctrl-rot-ccw.png", 145, 12, kAvatarKeyPeriod, "Rotate Left: PERIOD"},
    {"ctrl-rot-cw.png", 142, 68, kAvatarKeyComma, "Rotate Right: COMMA"},
    {"ctrl-sizeup.png", 218, 11, kAvatarKeyEquals, "Scale Up: EQUALS"},
    {"ctrl-sizedown.png", 218, 67, kAvatarKeyMinus, "Scale Down: MINUS"},
};

// Places a control given in design units. Unless both width and height are positive the control
// keeps its present size.
void PlaceDesign(Primitive* control, float x, float y, float w, float h)
{
    control->SetPosition(DesignUnitsX(x), DesignUnitsY(y));
    if (w > 0.0f && h > 0.0f)
        control->SetSize(DesignUnitsX(w), DesignUnitsY(h));
}

// A button's click handler gets no modifier state, so the keyboard is asked at the moment of the
// click.
bool HeldEither(int left, int right)
{
    return kbManager.IsButtonDown(left) || kbManager.IsButtonDown(right);
}

// A variable that does not exist reads as an empty text.
std::string ConsoleText(const char* name)
{
    const ConsoleParam* variable = ConsoleParam::Find(name);
    return variable ? variable->ValueText() : std::string();
}

} // namespace

const char* const* AvatarStartParts()
{
    return kStartParts;
}

AvatarTab::AvatarTab(int category, std::function<void(int)> onPicked)
    : category_(category), onPicked_(std::move(onPicked))
{
    SetName(kTabNames[category]);
    icon_ = ImageCache::GetImage(StringPrintf("%s\\tab-%s.png", kAvatarGuiFolder, kTabNames[category]));
    backing_ = ImageCache::GetImage(StringPrintf("%s\\tab-tab.png", kAvatarGuiFolder));
    // With the hotspot in the middle, Draw can place the icon by the tab's centre whatever its
    // size.
    if (icon_)
        icon_->SetHotspot(icon_->imageWidth / 2, icon_->imageHeight / 2);
    ScaleSurfaceToScreen(icon_);
    ScaleSurfaceToScreen(backing_);
    notifyOnToggle = 0;
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    SetSize(w, h);
}

AvatarTab::~AvatarTab()
{
    // Gives back the two images the constructor took from the cache.
    ImageCache::ReleaseImage(icon_);
    ImageCache::ReleaseImage(backing_);
}

// The size follows the backing image less 7 pixels of height: a 64x48 image gives 64x41 before the
// conversion to virtual units and the UI scale. Without an image 48x41 is used, and the height
// never falls below 1 pixel.
bool AvatarTab::GetSize(float* width, float* height)
{
    const float u = GetUiScale();
    const int w = backing_ ? backing_->imageWidth : 48;
    const int h = backing_ ? std::max(1, backing_->imageHeight - 7) : 41;
    *width = ToVirtualX(static_cast<float>(w)) * u;
    *height = ToVirtualY(static_cast<float>(h)) * u;
    return true;
}

// Claims each phase of a click inside the tab but acts only on the press, and only while
// unchecked. Pressing the current tab again therefore neither unchecks it nor refills the list;
// the other tabs are unchecked by SelectCategory through the callback.
Primitive* AvatarTab::OnLeftButton(int x, int y, int phase)
{
    if (!PointInRect(x, y))
        return nullptr;
    if (phase == kPhaseDown && !checked) {
        SetChecked(true, true, false);
        if (onPicked_)
            onPicked_(category_);
    }
    return this;
}

void AvatarTab::Draw()
{
    if (!visible)
        return;
    // Adding the hotspot back makes the image's top left corner land on the tab's corner.
    if (checked && backing_)
        backing_->Draw(rect.left + static_cast<float>(backing_->hotspotX), rect.top + static_cast<float>(backing_->hotspotY));
    if (icon_)
        icon_->Draw((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
}

AvatarEditor::AvatarEditor()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    SetTitle(TranslateText("Avatar Editor").c_str());
    draggable = 1;
    for (int layer = 0; layer < kAvatarLayerCount; ++layer)
        layers_.SetImage(layer, std::string("Graphics\\Avatar\\") + kStartParts[layer]);
    ResetLayers();
    uploadHook = UploadAvatar;
    // Must precede SelectCategory, which checks the tabs and fills the part list made here.
    BuildLayout();
    SelectCategory(kStartCategory);
    GlobalWebStats().ValidateAccount(ConsoleText("username"), ConsoleText("password"));
}

AvatarEditor::~AvatarEditor() = default;

// Lays the window out in design units. The preview takes 10 to 310 across, the parts panel 320 to
// 660. Below the preview the colour picker starts at 318, the pad at 358, its label at 498 and the
// text buttons at 526, each derived from the one above, so changing a height moves what follows.
void AvatarEditor::BuildLayout()
{
    PrimContainer* content = Client();
    const float margin = 10.0f;

    auto* preview = new RectControl(0x88334433u, 0x88778877u);
    PlaceDesign(preview, margin, margin, kPreviewSide, kPreviewSide);
    preview->SetName("avatar_preview");
    content->AddChild(preview);
    previewBox_ = preview;

    const float partsX = margin + kPreviewSide + margin, partsWidth = 340.0f, partsHeight = 440.0f;
    auto* backing = new RectControl(0xFF6D737Eu, 0);
    PlaceDesign(backing, partsX, margin, partsWidth, partsHeight);
    content->AddChild(backing);

    tabs_ = new PrimContainer;
    tabs_->SetName("PARTS");
    content->AddChild(tabs_);
    tabs_->SetPosition(DesignUnitsX(partsX + 5.0f), DesignUnitsY(margin + 5.0f));
    // Tabs are lined up by their own widths. GetSize already answers in virtual units, so these
    // sums are not passed through DesignUnitsX again.
    float tabX = 0.0f, tabHeight = 0.0f;
    for (int category = 0; category < kAvatarLayerCount; ++category) {
        auto* tab = new AvatarTab(category, [this](int picked) { SelectCategory(picked); });
        tabs_->AddChild(tab);
        tab->SetPosition(tabX, 0.0f);
        float w = 0.0f, h = 0.0f;
        tab->GetSize(&w, &h);
        tabX += w;
        tabHeight = std::max(tabHeight, h);
    }
    tabs_->SetSize(tabX, tabHeight);

    partList_ = new ThumbnailViewer(false);
    partList_->SetName("avatar_parts");
    partList_->imageSize = DesignUnitsX(64.0f);
    partList_->imagePixels = 64.0f * GetUiScale();
    partList_->cellSize = DesignUnitsX(80.0f);
    partList_->cellPixels = 85.0f * GetUiScale();
    content->AddChild(partList_);
    partList_->SetPosition(DesignUnitsX(partsX + 5.0f), DesignUnitsY(margin + 5.0f) + tabHeight);
    // The list gets what the tab row leaves of the panel, with 5 design units of border on each
    // side.
    partList_->SetSize(DesignUnitsX(partsWidth - 10.0f), DesignUnitsY(partsHeight - 10.0f) - tabHeight);
    // One click on a part puts it on the current layer (Enter on the selected one too).
    partList_->onPress = [this](ThumbControl* cell) { ApplySelectedPart(cell->path); };
    partList_->SetActivateHandler([this](int, Primitive*) {
        if (const ThumbControl* cell = partList_->GetSelectedThumb())
            ApplySelectedPart(cell->path);
    });

    const float pickerY = margin + kPreviewSide + 8.0f;
    colourCaption_ = new SimpleLabel(0, 0xFFFFFFFFu, 0, TranslateText("Choose color"));
    colourCaption_->SetName("group_caption");
    PlaceDesign(colourCaption_, margin, pickerY + 8.0f, 110.0f, 20.0f);
    content->AddChild(colourCaption_);
    colourPicker_ = new FlimbGroupPicker(colour_, false);
    colourPicker_->SetName("group");
    PlaceDesign(colourPicker_, margin + 120.0f, pickerY, 36.0f, 36.0f);
    // The picker only reports a colour; SetColour stores it and refills the part list.
    colourPicker_->onChange = [this](Primitive*, FlimbGroupPicker* picker) { SetColour(picker->Group()); };
    content->AddChild(colourPicker_);

    BuildControlPad(content, margin, pickerY + 40.0f);
    BuildTextButtons(content, margin, pickerY + 40.0f + kPadHeight + 28.0f, partsX + partsWidth);
    // Comes last, once every control has its place.
    AdjustSize(-1, 0.0f, 0.0f);
}

void AvatarEditor::BuildControlPad(PrimContainer* content, float x, float y)
{
    auto* pad = new PrimContainer;
    pad->SetName("avatar_pad");
    PlaceDesign(pad, x, y, kPadWidth, kPadHeight);
    content->AddChild(pad);
    for (const PadButton& entry : kPadButtons) {
        auto* button = new GraphicButton(kAvatarGuiFolder, entry.image, 1);
        button->SetName(entry.image);
        button->SetPosition(DesignUnitsX(entry.x), DesignUnitsY(entry.y));
        button->toolTip = TranslateText(entry.tip);
        // Copied so the handler holds its own key value.
        const int key = entry.key;
        button->onClick = [this, key](Primitive*, Button*) {
            ApplyKey(key, HeldEither(kDikLeftControl, kDikRightControl), HeldEither(kDikLeftShift, kDikRightShift));
        };
        pad->AddChild(button);
    }
    auto* label = new SimpleLabel(0, 0xFFFFFFFFu, 0, TranslateText("Hold Shift or Ctrl for modifiers"));
    label->SetName("avatar_pad_label");
    PlaceDesign(label, x, y + kPadHeight, kPadWidth, 20.0f);
    content->AddChild(label);
}

// Places the row from right to left, so the first entry ends up rightmost. With a width of 660 and
// four buttons at the minimum of 110, the left edges are 538, 420, 302 and 184, with gaps of 8
// between them.
void AvatarEditor::BuildTextButtons(PrimContainer* content, float x, float y, float width)
{
    struct Entry {
        const char* caption;
        std::function<void()> action;
    };
    const Entry entries[] = {
        {"Save and Apply", [this] { SaveAndApply(); }},
        {"Publish", [this] { Publish(); }},
        {"Back", [this] { Close(); }},
        {"Reset", [this] { ResetLayers(); }},
    };
    // Right-aligned, "Save and Apply" 12 design pixels from the right edge.
    float right = width - 12.0f;
    for (const Entry& entry : entries) {
        auto* button = new FlimbsButton(TranslateText(entry.caption));
        button->SetName(entry.caption);
        float w = 0.0f, h = 0.0f;
        button->GetSize(&w, &h);
        // Converts the button's virtual width back to design units by dividing by the size of one
        // unit; the small floor guards against a division by zero. Longer translations widen the
        // button beyond 110.
        const float designWidth = std::max(110.0f, w / std::max(1.0e-6f, DesignUnitsX(1.0f)));
        // The left edge is held at x, so long captions cannot push a button out past the margin.
        PlaceDesign(button, std::max(x, right - designWidth), y, designWidth, 34.0f);
        right -= designWidth + 8.0f;
        // Copied because `entries` is gone when this function returns, while the button's handler
        // runs later.
        std::function<void()> action = entry.action;
        button->onClick = [action](Primitive*, Button*) { action(); };
        content->AddChild(button);
    }
}

// Gives null before the tabs are built and for a category out of range; callers must check.
AvatarTab* AvatarEditor::Tab(int category) const
{
    return tabs_ && category >= 0 && category < kAvatarLayerCount
               ? dynamic_cast<AvatarTab*>(tabs_->FindChild(kTabNames[category]))
               : nullptr;
}

int AvatarEditor::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    switch (code) {
    case kAvatarKeyUp:
    case kAvatarKeyDown:
    case kAvatarKeyLeft:
    case kAvatarKeyRight:
    case kAvatarKeyComma:
    case kAvatarKeyPeriod:
    case kAvatarKeyEquals:
    case kAvatarKeyMinus:
        // The 0x80 bit marks a press. The release changes nothing but is still reported as
        // handled, so it does not reach the base window.
        if (value & 0x80)
            ApplyKey(code, device.IsButtonDown(kDikLeftControl) || device.IsButtonDown(kDikRightControl),
                     shift || device.IsButtonDown(kDikLeftShift) || device.IsButtonDown(kDikRightShift));
        return 1;
    case kDikEscape:
        // Escape closes as "Back" does, through the close callback.
        if (value & 0x80)
            Close();
        return 1;
    default:
        return FlimbsWindow3a::OnKey(value, code, shift, device);
    }
}

// Moves, turns or scales the current layer, or with Shift all layers but the background, by 1 or
// with Ctrl by 10. Scale changes by a twentieth of that: 0.05, or 0.5 with Ctrl, so Ctrl and
// EQUALS at 0.9 reaches 1.4 and is cut to 1.0.
void AvatarEditor::ApplyKey(int key, bool control, bool shiftHeld)
{
    const float step = control ? 10.0f : 1.0f;
    // Offsets are limited to half the preview, so a layer's centre stays within the box. Without a
    // preview box the limits are 0 and the offsets fall back to the centre.
    const float halfWidth = previewBox_ ? previewBox_->GetSizeVirtual().x / 2.0f : 0.0f;
    const float halfHeight = previewBox_ ? previewBox_->GetSizeVirtual().y / 2.0f : 0.0f;
    // Starts at 1 because the background, layer 0, never moves; with its tab chosen and no Shift
    // held, a key changes nothing.
    for (int layer = 1; layer < kAvatarLayerCount; ++layer) {
        if (!shiftHeld && layer != category_)
            continue;
        AvatarLayer& entry = layers_[layer];
        switch (key) {
        case kAvatarKeyDown: entry.offsetY += step; break;
        case kAvatarKeyUp: entry.offsetY -= step; break;
        case kAvatarKeyLeft: entry.offsetX -= step; break;
        case kAvatarKeyRight: entry.offsetX += step; break;
        // Degrees, neither limited nor wrapped: a full turn is stored as 360, not 0.
        case kAvatarKeyComma: entry.rotation += step; break;
        case kAvatarKeyPeriod: entry.rotation -= step; break;
        case kAvatarKeyEquals: entry.scale += step / 20.0f; break;
        case kAvatarKeyMinus: entry.scale -= step / 20.0f; break;
        default: return;
        }
        // Limits apply to each layer by itself. When all are moved with Shift, one at its limit
        // stops while the others go on, which changes their places relative to each other.
        entry.offsetX = std::clamp(entry.offsetX, -halfWidth, halfWidth);
        entry.offsetY = std::clamp(entry.offsetY, -halfHeight, halfHeight);
        entry.scale = std::clamp(entry.scale, 0.3f, 1.0f);
    }
}

void AvatarEditor::ResetLayers()
{
    layers_.ResetPlacement();
}

// An index out of range leaves the current choice alone. category_ is stored before FillPartList,
// which reads it to choose the folder.
void AvatarEditor::SelectCategory(int category)
{
    if (category < 0 || category >= kAvatarLayerCount)
        return;
    category_ = category;
    for (int index = 0; index < kAvatarLayerCount; ++index)
        if (AvatarTab* tab = Tab(index))
            tab->SetChecked(index == category, false, false);
    FillPartList();
    // Background pictures are not sorted by colour, so the picker and its caption are hidden for
    // them.
    const uint8_t coloured = category != kAvatarBackground ? 1 : 0;
    if (colourPicker_)
        colourPicker_->visible = coloured;
    if (colourCaption_)
        colourCaption_->visible = coloured;
}

// Values outside 0 to 7 are pulled in, so 9 becomes 7. Only the list changes; parts already on the
// layers keep their colour until another is picked.
void AvatarEditor::SetColour(int colour)
{
    colour_ = std::clamp(colour, 0, 7);
    FillPartList();
}

void AvatarEditor::FillPartList()
{
    if (!partList_)
        return;
    partList_->Clear();
    const std::string folder = std::string("Graphics\\Avatar\\") + AvatarCategoryFolder(category_) + "\\";
    // Backgrounds list every PNG in their folder; other parts only those ending in the colour's
    // label, so a label of "blue" asks for "*_blue.png".
    const std::string pattern =
        category_ == kAvatarBackground ? folder + "*.png" : folder + "*_" + AnimationSpec::GroupLabel(colour_) + ".png";
    std::vector<std::string> names;
    // Without a file manager the list gets no file cells. A found name may carry a folder: only
    // what follows its last backslash is kept, and a name without one is kept whole.
    if (fileManager)
        fileManager->ListFiles(pattern, names, -1);
    // Each cell named by its part's style ("eyes_happy"), as the pointer finds it.
    for (const std::string& name : names)
        if (ThumbControl* cell = partList_->AddThumb(folder + name.substr(name.find_last_of('\\') + 1)))
            cell->SetName(AvatarStyleName(cell->path).c_str());
    // Hair alone gets an extra cell for having none, which ApplySelectedPart recognises by its
    // style name.
    if (category_ == kAvatarHair)
        if (ThumbControl* cell = partList_->AddThumb(kNoHairImage))
            cell->SetName(AvatarStyleName(kNoHairImage).c_str());
    partList_->Layout();
}

// Empties the layer first. For "hair_none" it stays empty and Draw skips it, so that picture is
// never drawn on the avatar.
void AvatarEditor::ApplySelectedPart(const std::string& path)
{
    layers_.ClearImage(category_);
    if (AvatarStyleName(path) != "hair_none")
        layers_.SetImage(category_, path);
}

bool AvatarEditor::LoadAvatarFile(const std::string& path)
{
    // Remembered whatever the load returns, so a later save goes to this path.
    path_ = path;
    // The leading :: reaches the free function; without it the name would find this method.
    return ::LoadAvatarFile(path, layers_);
}

bool AvatarEditor::SaveAvatar()
{
    // A new avatar gets the default path, which stays in path_ for later saves and for the
    // snapshot path in Publish.
    if (path_.empty())
        path_ = kNewAvatarPath;
    if (::SaveAvatar(layers_, path_))
        return true;
    ShowMessageBox(TranslateText("Error"), TranslateText("The avatar could not be saved."), {}, true);
    return false;
}

void AvatarEditor::SaveAndApply()
{
    // On failure SaveAvatar has shown its message, and the window stays open with the work intact.
    if (SaveAvatar())
        Close();
}

void AvatarEditor::Publish()
{
    AvatarUploadRequest request = AvatarUploadFromSettings(path_.empty() ? kNewAvatarPath : path_);
    // Run by the upload when it needs the saved file. It uses `this`, so the editor must still
    // exist then. snapshotPath is filled only after a successful save, when path_ is certain to be
    // set.
    request.saveAvatar = [this](std::string& snapshotPath) {
        if (!SaveAvatar())
            return false;
        snapshotPath = AvatarSnapshotPath(path_);
        return true;
    };
    // An empty hook makes Publish do nothing, not even save.
    if (uploadHook)
        uploadHook(request);
}

void AvatarEditor::Draw()
{
    FlimbsWindow3a::Draw();
    if (!visible || !previewBox_)
        return;
    const float u = GetUiScale();
    const float centreX = (previewBox_->rect.left + previewBox_->rect.right) / 2.0f;
    const float centreY = (previewBox_->rect.top + previewBox_->rect.bottom) / 2.0f;
    for (int layer = 0; layer < kAvatarLayerCount; ++layer) {
        const AvatarLayer& entry = layers_[layer];
        // A layer without a picture, such as removed hair, is passed over.
        if (!entry.image || !entry.image->bitmap)
            continue;
        BaseSurface* bitmap = entry.image->bitmap;
        // Scale and rotation live in the bitmap itself, so they are saved and put back after the
        // draw; otherwise this layer's placement would stick to later draws of the same bitmap.
        const float scaleX = bitmap->scaleX, scaleY = bitmap->scaleY, rotation = bitmap->rotation;
        bitmap->scaleX = bitmap->scaleY = u * entry.scale;
        bitmap->rotation = entry.rotation / 180.0f * kAvatarPiDraw;
        // Offsets are stored without the UI scale: an offset of 20 at a scale of 1.5 draws 30 from
        // the centre, so a saved avatar does not depend on the screen it was made on.
        entry.image->Draw(centreX + entry.offsetX * u, centreY + entry.offsetY * u);
        bitmap->scaleX = scaleX;
        bitmap->scaleY = scaleY;
        bitmap->rotation = rotation;
    }
}
