/*
 * Builds and runs the overlay of the level editor: a lower panel that slides down when collapsed,
 * holding a tool bar, a message list, a six-field status line and a picture of the first selected
 * object. The constructor creates the controls and measures them against the screen frame. Each
 * update either runs one tool bar click held back from an earlier press, or rewrites the status
 * line from the editor's selection and the mouse. Drawing paints the children first and the
 * preview over them. The preview's cached icon is tied to a trap kind and an image cache
 * generation, and is dropped when either no longer fits.
 */
#include "editor/LevelEditorHUD.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "editor/EditorScreen.h"
#include "editor/EditorToolBar.h"
#include "view/EditorViewPort.h"
#include "view/ViewDraw.h"
#include "gui/Animators.h"
#include "gui/Button.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FrameWindow.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "hud/ChatWindows.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/AnimSurface.h"
#include "media/DXManager.h"
#include "media/ImageCache.h"
#include "media/MSManager.h"
#include "platform/window/MainWindow.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/Landscape.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The range from F1 to F12 has gaps: in the keyboard scan codes F10 is 68 and F11 is 87, so other
// keys lie between them. OnKey therefore still has to check for a negative row after the range
// test.
constexpr int kFirstFunctionKey = 59; // F1
constexpr int kLastFunctionKey = 88;  // F12
constexpr uint32_t kPanelSlideMs = 500;
constexpr float kPanelHeight = 120.0f;    // design pixels of the lower panel
// Of the panel's 120 design pixels, 120 - 84 = 36 stay in sight when it is collapsed.
constexpr float kCollapsedOffset = 84.0f; // how far a collapsed panel drops
// Design pixels, in ascending order. The constructor and LayOutStatusLine both index this table,
// so the order of the labels must be the same in all three places.
constexpr std::array<float, 6> kLabelLefts = {26.0f, 143.0f, 250.0f, 475.0f, 675.0f, 820.0f};
constexpr float kPi = 3.14159265f;
// Trap kinds whose preview uses the trap's own sprite instead of an icon loaded for the kind.
constexpr int32_t kPreviewWaterKind = 4;
constexpr int32_t kPreviewFrozenFlimbKind = 17;
constexpr int32_t kPreviewBackgroundKind = 34;
constexpr uint32_t kOutlineColour = 0xFFFFFFFFu;

bool GameWindowInForeground()
{
    const platform::MainWindow* window = DXManager::GetWindow();
    return !window || window->IsForeground(); // tools and tests without a window count as in front
}

// A lower-panel image along the whole width with its bottom edge on the screen's bottom.
ScreenImage* AddPanelStrip(PrimContainer* panel, const char* path, float bottom)
{
    auto* image = new ScreenImage(path);
    image->SetScale(1.0f, 1.0f);
    // Measured at scale 1, so that 1000 / width is the factor that stretches the strip over the
    // full 1000 virtual units: an image 500 units wide gets 2. The lower limit avoids a division
    // by zero for an image without width. The height is not stretched.
    const float width = std::max(image->GetSizeVirtual().x, 0.001f);
    image->SetScale(1000.0f / width, 1.0f);
    image->SetPosition(0.0f, bottom - image->GetSizeVirtual().y);
    // Drawn under the tool bar but never under the pointer: hovering reaches the buttons
    // (their tooltips) instead of the strip.
    image->enabled = 0;
    panel->AddChild(image);
    return image;
}

SimpleLabel* AddInfoLabel(PrimContainer* panel, const char* text, float left, float top, float width, float height)
{
    auto* label = new SimpleLabel;
    label->SetText(TranslateText(text));
    label->SetPosition(left, top);
    label->SetSize(width, height);
    panel->AddChild(label);
    return label;
}

// The middle of an image's frame: the preview turns and scales each picture about it, so that
// it stands on the preview's centre whatever the picture's hot spot.
float MiddleX(const AnimSurface* image) { return float(image->frameWidth) / 2.0f; }
float MiddleY(const AnimSurface* image) { return float(image->frameHeight) / 2.0f; }

// The trap's additive tint (0x808080 leaves the image as it is) as a modulating colour.
uint32_t TintColour(uint32_t tint)
{
    // Each channel is doubled and capped at 255, with alpha set opaque: 0x804020 becomes
    // 0xFFFF8040. Channels above 0x80 all end at 255, because modulation cannot brighten.
    uint32_t colour = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = std::min<uint32_t>(((tint >> shift) & 0xFFu) * 2u, 255u);
        colour |= channel << shift;
    }
    return colour;
}

} // namespace

// Replaceable test that OnKey asks before it runs a command; a null pointer counts as not being in
// front.
bool (*LevelEditorHUD::foregroundTest)() = GameWindowInForeground;

LevelEditorHUD::LevelEditorHUD(MapEditor& editor) : editor_(editor)
{
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    containerFlags |= kContainerTransparent | kContainerWindow;
    SetName(kName);

    FramePieces frame;
    // The pieces are built before anything else because their sizes set the limits for the
    // controls below. A missing piece takes no room.
    FrameWindow::Build(frame);
    // What the screen's frame leaves free: the status line and the controls stay inside it.
    const float frameLeft = frame.left ? frame.left->GetSizeVirtual().x : 0.0f;
    const float frameRight = 1000.0f - (frame.right ? frame.right->GetSizeVirtual().x : 0.0f);
    const float frameBottom = 1000.0f - (frame.bottom ? frame.bottom->GetSizeVirtual().y : 0.0f);

    lowerPanel = new PrimContainer;
    lowerPanel->SetName("LEVEL_EDITOR_LOWER_PANEL");
    lowerPanel->containerFlags |= kContainerTransparent;
    lowerPanel->SetPosition(0.0f, 0.0f);
    lowerPanel->SetSize(1000.0f, 1000.0f);
    AddPanelStrip(lowerPanel, "Graphics\\HUD\\LevelEditor\\lower-background.png", 1000.0f);
    ScreenImage* infoBar = AddPanelStrip(lowerPanel, "Graphics\\HUD\\LevelEditor\\info-bar.png", frameBottom);
    const float infoTop = infoBar->GetPositionVirtual().y;
    const float infoHeight = infoBar->GetSizeVirtual().y;

    auto* collapse = new CollapseCheckBox;
    collapse->SetName("collapse_lower_panel");
    // Set before onChange is assigned, so this first check cannot call the handler while the panel
    // is still being built.
    collapse->SetChecked(true, false, false);
    collapse->SetPosition(frameRight - DesignUnitsX(24.0f), 1000.0f - DesignUnitsY(kPanelHeight));
    collapse->onChange = [this](Primitive*, Primitive* control) {
        // Checked shows the arrow up: the panel is expanded.
        SetLowerPanelCollapsed(!control->IsChecked());
    };
    lowerPanel->AddChild(collapse);
    collapseBox_ = collapse;

    std::array<SimpleLabel*, 6> labels{};
    const std::array<const char*, 6> texts = {"Pos: --", "Size: --", "Bounds: --", "", "Cursor: (x,y)",
                                              "Objects: [0,0,0]"};
    for (size_t i = 0; i < labels.size(); ++i) {
        // Each label reaches to the next one (the last one 180 pixels).
        const float right = i + 1 < kLabelLefts.size() ? kLabelLefts[i + 1] : kLabelLefts[i] + 180.0f;
        // The first label, for example, starts with 143 - 26 - 4 = 113 design pixels. These widths
        // hold only until LayOutStatusLine fits them to the texts.
        labels[i] = AddInfoLabel(lowerPanel, texts[i], DesignUnitsX(kLabelLefts[i]), infoTop,
                                 DesignUnitsX(right - kLabelLefts[i] - 4.0f), infoHeight);
    }
    posLabel = labels[0];
    sizeLabel = labels[1];
    boundsLabel = labels[2];
    objectLabel = labels[3];
    cursorLabel = labels[4];
    objectsLabel = labels[5];

    PrimContainer* toolBar = BuildToolBar();
    const float barHeight = toolBar->GetSizeVirtual().y;
    toolBar->SetPosition(frameLeft + DesignUnitsX(5.0f), infoTop - DesignUnitsY(10.0f) - barHeight);
    lowerPanel->AddChild(toolBar);
    // A button's command runs on the next update: leaving the editor or testing the level
    // destroys this HUD, the button with it.
    for (Primitive* child : toolBar->CopyChildList())
        if (auto* button = dynamic_cast<Button*>(child)) {
            // Copied first, since onClick is replaced on the next line. The wrapper only stores
            // the call with its arguments; there is one slot, so a second press before the next
            // update replaces the first.
            auto command = button->onClick;
            button->onClick = [this, command](Primitive* parent, Button* pressed) {
                pendingClick_ = [command, parent, pressed] { command(parent, pressed); };
            };
        }

    auto* messages = new ChatHistoryView(&editor.messages);
    messages->SetName("LEVEL_EDITOR_MESSAGES");
    // Right of the tool bar, which it must not cover on a narrow screen.
    const float toolBarRight = toolBar->GetPositionVirtual().x + toolBar->GetSizeVirtual().x;
    const float messagesTop = toolBar->GetPositionVirtual().y;
    messages->SetPosition(std::max(DesignUnitsX(560.0f), toolBarRight + DesignUnitsX(10.0f)), messagesTop);
    // The rows that fit above the status line; older notices scroll.
    const float rowUnits = ToVirtualY(messages->RowHeight());
    // Rounded down to whole rows: 130 units with rows of 20 give 6. A row height of zero falls
    // back to one row instead of dividing by it.
    messages->SetRowLimit(rowUnits > 0.0f ? int((infoTop - messagesTop) / rowUnits) : 1);
    lowerPanel->AddChild(messages);

    lowerPanelSlider = new AnimatePosition(lowerPanel);
    lowerPanelSlider->excludeFromBounds = 1;
    lowerPanel->AddChild(lowerPanelSlider);

    AddChild(lowerPanel);
    FrameWindow::ApplyPieces(frame, this);

    // Needs the slider created above, and also gives the editor its first view area.
    SetLowerPanelCollapsed(false);
    previewIcon = nullptr;
    previewIconKind = 0;
    // May be null or of another type; Update casts it and then does without world coordinates.
    view = editor.FindChild("MOUSEPORT");
}

LevelEditorHUD::~LevelEditorHUD() { DropPreviewIcon(); }

void LevelEditorHUD::DropPreviewIcon()
{
    // Only an icon of the current cache generation is given back. After the generation has
    // changed, the pointer is merely forgotten.
    if (previewIcon && previewIconGeneration == ImageCache::Generation())
        ImageCache::ReleaseImage(previewIcon);
    previewIcon = nullptr;
    previewIconKind = 0;
}

bool LevelEditorHUD::OverLowerPanel(int x, int y) const
{
    if (!lowerPanel || !visible || !lowerPanel->visible)
        return false;
    const FloatRect& r = lowerPanel->rect;
    // The panel's rect is as large as the screen, so only its lowest 120 design pixels count as
    // the panel. At scale 1 with the bottom at 768 that is y from 648 to 767; the right and bottom
    // edges are outside.
    const float top = r.bottom - kPanelHeight * GetUiScale();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return fx >= r.left && fx < r.right && fy >= top && fy < r.bottom;
}

// A square in screen pixels, left of the collapse box and between the panel's top edge and the
// status line. At scale 1, with the panel's bottom at 768, the label's top at 740 and the box's
// left at 980, it runs from 652 to 737 and from 891 to 976. Without room its side is 0, never
// negative.
FloatRect LevelEditorHUD::PreviewArea() const
{
    const float s = GetUiScale();
    const FloatRect& r = lowerPanel->rect;
    const float top = r.bottom - kPanelHeight * s + 4.0f * s;
    const float bottom = posLabel->rect.top - 3.0f * s;
    const float side = std::max(bottom - top, 0.0f);
    const float right = (collapseBox_ ? collapseBox_->rect.left : r.right) - 4.0f * s;
    return FloatRect{right - side, top, right, top + side};
}

// Children go first; the gaps between them then answer as the panel, so the pointer there does not
// fall through to what lies behind. The two mouse button methods follow the same order.
Primitive* LevelEditorHUD::HitTest(int x, int y)
{
    if (Primitive* hit = PrimContainer::HitTest(x, y))
        return hit;
    return OverLowerPanel(x, y) ? lowerPanel : nullptr;
}

Primitive* LevelEditorHUD::OnLeftButton(int x, int y, int phase)
{
    if (Primitive* taker = PrimContainer::OnLeftButton(x, y, phase))
        return taker;
    return OverLowerPanel(x, y) ? this : nullptr;
}

Primitive* LevelEditorHUD::OnRightButton(int x, int y, int phase)
{
    if (Primitive* taker = PrimContainer::OnRightButton(x, y, phase))
        return taker;
    return OverLowerPanel(x, y) ? this : nullptr;
}

int LevelEditorHUD::OnKey(int value, int code, bool, IInputDevice&)
{
    // Presses only: a held key's repeats (2) would run the command again, and a tool bar
    // window's command closes what its press opened.
    constexpr int kRepeat = 2;
    if (value == 0 || value == kRepeat || code < kFirstFunctionKey || code > kLastFunctionKey)
        return 0;
    if (!foregroundTest || !foregroundTest())
        return 0;
    const int row = ToolBarRowOfKey(code);
    if (row < 0)
        return 0;
    // The command may close the editor and this HUD with it: nothing of it is used after.
    EditorToolBar()[static_cast<size_t>(row)].command();
    return 1;
}

void LevelEditorHUD::Update()
{
    if (pendingClick_) {
        // Moved to a local because the click may destroy this object, and the member with it,
        // while the function is still running. The member is cleared explicitly since a moved-from
        // std::function has no guaranteed state. The return keeps the rest from touching a
        // destroyed HUD.
        const std::function<void()> click = std::move(pendingClick_);
        pendingClick_ = nullptr;
        click(); // may destroy this HUD
        return;
    }
    Landscape* land = GameLandscape();
    auto* editorView = dynamic_cast<EditorViewPort*>(view);
    // A named local, so that it lasts to the end of the update and covers ScreenToWorld and the
    // children's update.
    Landscape::CurrentViewScope current(land, land ? editorView : nullptr);
    MapObject* first = editor_.selection.empty() ? nullptr : editor_.selection.front();
    if (first && first->GetKind() != 0) {
        int x = 0, y = 0;
        first->GetPosition(x, y);
        // Size and bounds span the whole selection, while position and label are the first
        // object's. Bounds (10,10,50,40) and (30,0,90,20) join to (10,0,90,40), shown as size
        // (80,40).
        gfx::RECT bounds = first->GetBounds();
        for (MapObject* object : editor_.selection) {
            const gfx::RECT b = object->GetBounds();
            bounds.left = std::min(bounds.left, b.left);
            bounds.top = std::min(bounds.top, b.top);
            bounds.right = std::max(bounds.right, b.right);
            bounds.bottom = std::max(bounds.bottom, b.bottom);
        }
        posLabel->SetText(StringPrintf("Pos: (%d,%d)", x, y));
        sizeLabel->SetText(StringPrintf("Size: (%d,%d)", bounds.right - bounds.left, bounds.bottom - bounds.top));
        boundsLabel->SetText(
            StringPrintf("Bounds: (%d,%d,%d,%d)", bounds.left, bounds.top, bounds.right, bounds.bottom));
        objectLabel->SetText(first->GetLabel());
    } else {
        posLabel->SetText(TranslateText("Pos: --"));
        sizeLabel->SetText(TranslateText("Size: --"));
        boundsLabel->SetText(TranslateText("Bounds: --"));
        objectLabel->SetText(std::string());
    }
    objectsLabel->SetText(StringPrintf("Objects: [%d,%d,%d]", static_cast<int>(editor_.Primitives().size()),
                                       static_cast<int>(editor_.Traps().size()),
                                       static_cast<int>(editor_.Flimbs().size())));
    // Without a landscape or an editor view the field shows the plain screen coordinates.
    int32_t worldX = msManager.X(), worldY = msManager.Y();
    if (land && editorView)
        land->ScreenToWorld(msManager.X(), msManager.Y(), worldX, worldY);
    cursorLabel->SetText(StringPrintf("Cursor: (%d,%d)", worldX, worldY));
    // Has to follow the SetText calls above, as the places depend on the widths of the new texts.
    LayOutStatusLine();
    PrimContainer::Update();
}

void LevelEditorHUD::LayOutStatusLine()
{
    // Each field at its own place, or just after the one before it where that one's text
    // runs longer; each as wide as its text.
    const std::array<SimpleLabel*, 6> fields = {posLabel, sizeLabel, boundsLabel, objectLabel, cursorLabel, objectsLabel};
    const float gap = DesignUnitsX(8.0f);
    float next = 0.0f;
    for (size_t i = 0; i < fields.size(); ++i) {
        SimpleLabel* label = fields[i];
        float width = 0.0f;
        label->GetSize(&width, nullptr);
        // In design pixels: a position text 130 wide ends at 26 + 130 + 8 = 164, so the size field
        // moves from 143 to 164; one 100 wide ends at 134 and leaves it at 143.
        const float left = std::max(DesignUnitsX(kLabelLefts[i]), next);
        const FloatPoint at = label->GetPositionVirtual();
        if (at.x != left)
            label->SetPosition(left, at.y);
        label->SetSize(width, kKeepCoordinate);
        // An empty field adds neither width nor gap, so it does not push the next one.
        next = left + (label->GetText().empty() ? 0.0f : width + gap);
    }
}

void LevelEditorHUD::Draw()
{
    PrimContainer::Draw();
    MapObject* first = editor_.selection.empty() ? nullptr : editor_.selection.front();
    if (first && first->GetKind() != 0)
        DrawPreview(*first);
    else
        DropPreviewIcon();
}

void LevelEditorHUD::DrawPreview(MapObject& object)
{
    const FloatRect area = PreviewArea();
    const float centreX = (area.left + area.right) / 2.0f, centreY = (area.top + area.bottom) / 2.0f;
    // The outline drawn around it is 2% larger.
    const float target = (area.bottom - area.top) / 1.02f;
    // Gives the factor that brings the larger scaled side to the target: a 200 by 50 frame at
    // scales 0.5 and 2 measures 100 by 100, so a target of 50 gives 0.5. Mirrored pictures have
    // negative scales, hence the absolute values. A frame without size gives 1.
    const auto fit = [target](const AnimSurface* image, float sx, float sy) {
        const float larger = std::max(std::fabs(image->frameWidth * sx), std::fabs(image->frameHeight * sy));
        return larger > 0.0f ? target / larger : 1.0f;
    };
    // The cached icon serves traps only; the other kinds draw images that belong to the object.
    if (object.GetKind() != kMapTrap)
        DropPreviewIcon();
    switch (object.GetKind()) {
    case kMapPrimitive: {
        auto* prim = dynamic_cast<MapPrimitive*>(&object);
        const AnimSurface* image = prim ? prim->Image() : nullptr;
        if (!image)
            return;
        const float factor = fit(image, prim->scaleX, prim->scaleY);
        const float turn = prim->rotation * kPi / 180.0f;
        // The white, slightly larger copy goes first, so that only its rim shows around the tinted
        // picture drawn over it.
        DrawTurnedFrame(image, 0, centreX, centreY, prim->scaleX * factor * 1.02f, prim->scaleY * factor * 1.02f, turn,
                        kOutlineColour, MiddleX(image), MiddleY(image));
        DrawTurnedFrame(image, 0, centreX, centreY, prim->scaleX * factor, prim->scaleY * factor, turn,
                        0xFF000000u | (prim->tint & 0xFFFFFFu), MiddleX(image), MiddleY(image));
        break;
    }
    case kMapTrap: {
        auto* placed = dynamic_cast<MapTrap*>(&object);
        Trap* trap = placed ? placed->GetTrap() : nullptr;
        if (!trap)
            return;
        const bool ownSprite = trap->kind == kPreviewWaterKind || trap->kind == kPreviewFrozenFlimbKind || trap->kind == kPreviewBackgroundKind;
        const AnimSurface* image = nullptr;
        if (ownSprite) {
            DropPreviewIcon();
            // Borrowed from the trap and therefore kept out of previewIcon, which DropPreviewIcon
            // would release.
            image = trap->sprite;
        } else {
            // The icon is kept from frame to frame and loaded again only for another kind or cache
            // generation. The old one is dropped before the new generation is noted, because the
            // drop compares the old number. A load that yields null is noted too, so it is not
            // repeated on every frame.
            if (previewIconKind != trap->kind || previewIconGeneration != ImageCache::Generation()) {
                DropPreviewIcon();
                previewIcon = Trap::LoadIcon(trap->kind);
                previewIconKind = trap->kind;
                previewIconGeneration = ImageCache::Generation();
            }
            image = previewIcon;
        }
        if (image) {
            const float factor = fit(image, 1.0f, 1.0f);
            float turn = 0.0f;
            // Only this kind is shown with its rotation and an outline; other traps stand upright.
            if (trap->kind == kPreviewBackgroundKind) {
                turn = trap->rotation * kPi / 180.0f;
                DrawTurnedFrame(image, 0, centreX, centreY, factor * 1.02f, factor * 1.02f, turn, kOutlineColour,
                                MiddleX(image), MiddleY(image));
            }
            DrawTurnedFrame(image, 0, centreX, centreY, factor, factor, turn, TintColour(trap->tint), MiddleX(image),
                            MiddleY(image));
        }
        break;
    }
    case kMapFlimb: {
        auto* placed = dynamic_cast<MapFlimb*>(&object);
        Flimb* flimb = placed ? placed->GetFlimb() : nullptr;
        if (!flimb || !flimb->animation)
            return;
        // Indexed by gravity: 0 is upright, 1 turns by 180 degrees, 2 by 270 and 3 by 90. The mask
        // below keeps the index inside the table.
        static constexpr std::array<float, 4> kGravityTurn = {0.0f, kPi, 3.0f * kPi / 2.0f, kPi / 2.0f};
        const float turn = kGravityTurn[flimb->gravity & 3u];
        // A negative horizontal scale mirrors the figure; its size is unchanged, so the fit is
        // taken at scale 1.
        const float mirror = flimb->turnSign < 0 ? -1.0f : 1.0f;
        const float factor = fit(flimb->animation, 1.0f, 1.0f);
        DrawTurnedFrame(flimb->animation, flimb->frame, centreX, centreY, mirror * factor, factor, turn, 0xFFFFFFFFu,
                        MiddleX(flimb->animation), MiddleY(flimb->animation));
        break;
    }
    default:
        return;
    }
    ++previewsDrawn;
}

// Sets the editor's view area at once and lets the panel slide after it. Collapsed, the view takes
// the whole screen; expanded, at scale 1 on 1024 by 768, it is (20,12,1004,648), which ends where
// the panel begins.
void LevelEditorHUD::SetLowerPanelCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    const float s = GetUiScale();
    const int32_t w = GetScreenWidth(), h = GetScreenHeight();
    gfx::RECT area{};
    float target = 0.0f;
    if (collapsed) {
        area = gfx::RECT{0, 0, w, h};
        // Converts the drop from pixels to virtual units: 84 pixels on a screen 768 high are
        // 109.375. The limit of 1 guards against a height of zero.
        target = kCollapsedOffset * s * 1000.0f / static_cast<float>(std::max(h, 1));
    } else {
        area = gfx::RECT{static_cast<int32_t>(std::lround(20.0f * s)), static_cast<int32_t>(std::lround(12.0f * s)),
                         w - static_cast<int32_t>(std::lround(20.0f * s)),
                         h - static_cast<int32_t>(std::lround(kPanelHeight * s))};
    }
    TheEditorScreen().SetViewArea(editor_, area);
    if (lowerPanelSlider)
        lowerPanelSlider->Start(0.0f, target, kPanelSlideMs);
}

// Null when the editor has no child of that name or when it is of another type.
LevelEditorHUD* FindLevelEditorHUD(MapEditor& editor)
{
    return dynamic_cast<LevelEditorHUD*>(editor.FindChild(LevelEditorHUD::kName));
}
