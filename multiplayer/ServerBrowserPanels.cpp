/*
 * Draws what surrounds the server grid: the globe, the level preview, the filter panel and the
 * selected server's window with its marker. The panels reach the grid and the globe by climbing to
 * the topmost parent and searching by name, so those links work once a panel has been added to the
 * browser. Camera moves and layout changes make the host window recompute its marker, which its
 * Draw then paints. The globe is drawn into a texture and reused until its view, rectangle or the
 * screen size changes. Level ids are checked before a path is made from them.
 */
#include "multiplayer/ServerBrowserPanels.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "gui/CheckBox.h"
#include "gui/EarthPlanetScene.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsComboBox.h"
#include "gui/FlimbsEditBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "platform/gfx/Device.h"
#include "modes/GameMode.h"
#include "multiplayer/ServerBrowser.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace {

constexpr float kPanelRowHeight = 30.0f;
constexpr float kPanelCaptionWidth = 60.0f;
constexpr uint32_t kMarkerColour = 0xFFFFD23F;

// A level id from the network is a file name and nothing more.
bool IsPlainLevelFileName(const std::string& id)
{
    // Two dots are refused anywhere in the id, so "a..b" fails as well as "..". The next line
    // refuses path separators and the drive colon.
    if (id.empty() || id == "." || id.find("..") != std::string::npos)
        return false;
    return id.find_first_of("\\/:") == std::string::npos;
}

bool SameVector(const gfx::D3DXVECTOR3& a, const gfx::D3DXVECTOR3& b)
{
    // An exact comparison fits here: the cached vector is a plain copy of the camera's, so an
    // unmoved camera compares equal and the smallest move does not.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A node without a parent is its own top, and null gives null.
Primitive* TopOf(Primitive* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

// Sizes a picture to the width, keeping its aspect.
void FitPictureToWidth(ScreenImage& picture, float width)
{
    // The scale of an earlier fit is undone first, so the size read below is the picture's own.
    picture.SetScale(1.0f, 1.0f);
    float w = 0.0f, h = 0.0f;
    if (!picture.GetSize(&w, &h) || w <= 0.0f)
        return;
    // One factor serves both directions: a picture 400 wide fitted to 200 gets 0.5, and its height
    // is halved too.
    const float scale = width / w;
    picture.SetScale(scale, scale);
}

// The window takes its client's size (the client fits its content).
void FitToClient(FlimbsWindow3& window)
{
    float width = 0.0f, height = 0.0f;
    // A zero size makes the client report the extent of its content, so the window can shrink as
    // well as grow.
    window.Client()->SetSize(0.0f, 0.0f);
    window.Client()->GetSize(&width, &height);
    // The width allows for a border on both sides, the height for the title picture; both are
    // converted to the units of the client's size before they are added.
    window.SetSize(width + 8.0f + 2.0f * Primitive::ToVirtualX(window.BorderThickness()),
                   height + 8.0f + Primitive::ToVirtualY(window.Title()->ImageHeight()));
}

} // namespace

std::string ServerLevelPicture(const std::string& levelId)
{
    // Empty means that no level was given, as distinct from a level without a picture, which gets
    // the placeholder. ServerPreviewArea hides itself on empty, while ServerHostWindow puts in the
    // placeholder.
    if (levelId.empty())
        return {};
    if (!IsPlainLevelFileName(levelId))
        return kServerPreviewPlaceholder;
    const std::string levelPath = MakeLevelPath(levelId);
    // The picture is made from the player's own copy of the level, so a level that is not
    // installed ends here.
    if (levelPath.empty() || !fileManager || !fileManager->Exists(levelPath, 3))
        return kServerPreviewPlaceholder;
    // The preview is refreshed before its path is returned, so callers are not given a path whose
    // refresh failed.
    if (!RefreshLevelPreview(levelId, false))
        return kServerPreviewPlaceholder;
    return LevelPreviewPath(levelPath);
}

// ---- The globe --------------------------------------------------------------------------------

class BrowserGlobe::DeviceLink final : public IDeviceObject {
public:
    // Registration lasts exactly as long as the link, which the globe owns. Copying is deleted
    // because a copy would unregister itself without having been registered.
    explicit DeviceLink(BrowserGlobe& owner) : owner_(owner) { DXManager::RegisterDeviceObject(this); }
    ~DeviceLink() override { DXManager::UnregisterDeviceObject(this); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    gfx::HRESULT OnDeviceLost() override
    {
        // A Direct3D 9 device cannot be reset while textures of the default pool exist, so the
        // cache is released here. The cleared size and flag make the next Draw build it again.
        owner_.cache_.reset();
        owner_.cacheValid_ = false;
        owner_.cacheWidth_ = owner_.cacheHeight_ = 0;
        return gfx::D3D_OK;
    }
    // Nothing to restore at once, since Render creates the texture when it is next needed.
    void OnDeviceRestored() override {}

private:
    BrowserGlobe& owner_;
};

BrowserGlobe::BrowserGlobe() : deviceLink_(std::make_unique<DeviceLink>(*this)) {}

BrowserGlobe::~BrowserGlobe() = default;

// Lists what the cached picture depends on. Anything added here must also be saved at the end of
// Render, or the picture would be redrawn on every frame.
bool BrowserGlobe::CacheCurrent(int screenWidth, int screenHeight) const
{
    return cacheValid_ && cacheWidth_ == screenWidth && cacheHeight_ == screenHeight &&
           SameVector(cachedEye_, camera.eye) && SameVector(cachedTarget_, camera.target) &&
           SameVector(cachedUp_, camera.up) &&
           cachedFov_ == camera.fov &&
           cachedRect_.left == rect.left && cachedRect_.top == rect.top && cachedRect_.right == rect.right &&
           cachedRect_.bottom == rect.bottom;
}

bool BrowserGlobe::Render(int screenWidth, int screenHeight)
{
    gfx::Device* device = DXManager::GetDevice();
    if (!cache_ || cacheWidth_ != screenWidth || cacheHeight_ != screenHeight) {
        // The flag falls before the texture is replaced, so a failed creation does not leave an
        // old picture marked as current.
        cacheValid_ = false;
        if (gfx::FAILED(device->CreateTexture(uint32_t(screenWidth), uint32_t(screenHeight), 1,
                                               gfx::D3DUSAGE_RENDERTARGET, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_DEFAULT,
                                               cache_.out())))
            return false;
        cacheWidth_ = screenWidth;
        cacheHeight_ = screenHeight;
    }
    gfx::Ref<gfx::Surface> target, screen;
    // The present render target is fetched so that it can be put back after the globe has been
    // drawn.
    if (gfx::FAILED(cache_->GetSurfaceLevel(0, target.out())) || gfx::FAILED(device->GetRenderTarget(0, screen.out())))
        return false;
    gfx::D3DVIEWPORT9 kept;
    // Setting a render target resets the viewport to that target's full size, so the caller's
    // viewport is kept and restored after both switches.
    device->GetViewport(&kept);
    if (gfx::FAILED(device->SetRenderTarget(0, target.get())))
        return false;
    gfx::D3DVIEWPORT9 whole{0, 0, uint32_t(screenWidth), uint32_t(screenHeight), 0.0f, 1.0f};
    device->SetViewport(&whole);
    // Clear reaches only the viewport, hence the full-size one set above. Zero alpha leaves the
    // area round the globe transparent.
    device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    device->SetViewport(&kept);
    EarthPlanetScene::Draw();
    device->SetRenderTarget(0, screen.get());
    device->SetViewport(&kept);
    ++redraws_;
    // What the picture was drawn with.
    cachedEye_ = camera.eye;
    cachedTarget_ = camera.target;
    cachedUp_ = camera.up;
    cachedFov_ = camera.fov;
    cachedRect_ = rect;
    // Set last, once the picture and the values it was drawn with belong together.
    cacheValid_ = true;
    return true;
}

// The globe covers the whole browser and would otherwise take presses meant for the windows over
// it. Siblings later in the list lie above, so one that is visible, highlighted, active and under
// the point makes the globe decline.
bool BrowserGlobe::TakesPressAt(int x, int y)
{
    if (const auto* owner = dynamic_cast<const PrimContainer*>(parent)) {
        const std::list<Primitive*>& siblings = owner->Children();
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            for (++it; it != siblings.end(); ++it) {
                const Primitive* over = *it;
                if (over->visible && over->highlight && over->active && over->PointInRect(x, y))
                    return false;
            }
    }
    return EarthPlanetScene::TakesPressAt(x, y);
}

void BrowserGlobe::Draw()
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device || !visible)
        return;
    const int width = GetScreenWidth(), height = GetScreenHeight();
    // On most frames the first test succeeds and the texture is just copied; Render runs when
    // something the picture depends on has changed.
    if (!CacheCurrent(width, height) && !Render(width, height)) {
        cacheValid_ = false;
        EarthPlanetScene::Draw(); // no picture to draw into: straight to the screen
        return;
    }
    // The texture is as large as the screen and the globe was drawn at its own place in it, so
    // source and destination are the same rectangle. White corners leave the colours unchanged.
    const gfx::RECT source{int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
    Draw2D::DrawTexturedRect(cache_.get(), &source, rect.left, rect.top, rect.right, rect.bottom,
                             std::array<gfx::D3DCOLOR, 4>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}.data());
}

// ---- The preview area -------------------------------------------------------------------------

ServerPreviewArea::ServerPreviewArea()
{
    SetName(kName);
    picture_ = new ScreenImage;
    picture_->SetName("PREVIEW");
    picture_->visible = 0;
    AddChild(picture_);
    auto* play = new FlimbsTabButton(TranslateText("Play"));
    play->SetName("PLAY");
    play->onClick = [](Primitive*, Button*) { OnPlaySelected(); };
    play->visible = 0;
    // Play stays hidden and disabled until ShowLevel has something to show.
    play->enabled = 0;
    AddChild(play);
    play_ = play;
    Layout();
}

// An empty id hides the picture and Play together; the old image stays loaded but unseen. Layout
// comes last because the heights depend on what is visible.
void ServerPreviewArea::ShowLevel(const std::string& levelId)
{
    const std::string picture = ServerLevelPicture(levelId);
    const bool shown = !picture.empty();
    if (shown) {
        picture_->SetImage(picture);
        FitPictureToWidth(*picture_, kWidth);
    }
    picture_->visible = shown ? 1 : 0;
    play_->visible = shown ? 1 : 0;
    play_->enabled = shown ? 1 : 0;
    Layout();
}

void ServerPreviewArea::Layout()
{
    float pictureHeight = 0.0f;
    if (picture_->visible) {
        float w = 0.0f;
        picture_->GetSize(&w, &pictureHeight);
        picture_->SetPosition(std::max(0.0f, (kWidth - w) / 2.0f), 0.0f);
    }
    float playWidth = 0.0f, playHeight = 0.0f;
    play_->GetSize(&playWidth, &playHeight);
    play_->SetSize(playWidth, playHeight);
    play_->SetPosition((kWidth - playWidth) / 2.0f, pictureHeight + 8.0f);
    // With a picture 150 high and a button of 30, Play sits at 158 and the area is 188 high;
    // without a picture 8 units remain.
    SetSize(kWidth, picture_->visible ? pictureHeight + 8.0f + playHeight : 8.0f);
    // The filter panel holding the area grows and shrinks with it, Play included.
    for (Primitive* above = parent; above; above = above->parent)
        if (auto* filters = dynamic_cast<ServerFilters*>(above)) {
            FitToClient(*filters);
            break;
        }
}

// ---- The filter panel -------------------------------------------------------------------------

ServerFilters::ServerFilters()
{
    SetName(kName);
    SetTitle(TranslateText("Filters").c_str());
    CloseButton()->visible = 0;
    PrimContainer* client = Client();
    float y = 8.0f;
    // The helpers capture y by reference, so a caption and its field share a row and addText moves
    // on to the next one.
    const auto caption = [&](const char* text) {
        auto* label = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText(text));
        label->SetPosition(8.0f, y);
        label->SetSize(kPanelCaptionWidth, 24.0f);
        client->AddChild(label);
    };
    // A change in any field applies the whole set again, with no button to confirm it.
    const auto changed = [this](Primitive*, Primitive*) { Apply(); };
    const auto addText = [&](const char* text, const char* key) {
        caption(text);
        auto* field = new FlimbsEditBox;
        field->SetName(key);
        field->SetPosition(8.0f + kPanelCaptionWidth, y);
        field->SetSize(ServerPreviewArea::kWidth - kPanelCaptionWidth, -999.0f);
        field->onChange = changed;
        client->AddChild(field);
        y += kPanelRowHeight;
        return field;
    };
    name_ = addText("Name", "name");
    level_ = addText("Level", "level");

    caption("Mode");
    mode_ = new FlimbsComboBox;
    mode_->SetName("mode");
    // The value -1 reaches ApplyServerFilters as the mode, where a negative number adds no
    // condition.
    mode_->AddItem(TranslateText("Any"), -1);
    for (int mode = 0; mode < kModeCount; ++mode) {
        const char* modeName = GameMode::Info(mode).keyName;
        mode_->AddItem(modeName ? modeName : "", GameMode::IndexFromName(modeName ? modeName : ""));
    }
    mode_->SetSelection(0, false);
    mode_->SetPosition(8.0f + kPanelCaptionWidth, y);
    mode_->SetSize(ServerPreviewArea::kWidth - kPanelCaptionWidth, -999.0f);
    mode_->onChange = [this](Primitive*, ComboBox*) { Apply(); };
    client->AddChild(mode_);
    y += kPanelRowHeight;

    auto* notFull = new FlimbsCheckBox(TranslateText("Not Full"));
    notFull->SetName("not_full");
    notFull->SetPosition(8.0f, y);
    notFull->onChange = changed;
    client->AddChild(notFull);
    notFull_ = notFull;
    y += kPanelRowHeight + 4.0f;

    preview_ = new ServerPreviewArea;
    preview_->SetPosition(8.0f, y);
    client->AddChild(preview_);
    preview_->ShowLevel({});
    FitToClient(*this);
}

// Reads the four fields afresh each time, so ticking "Not Full" keeps a name typed before. Without
// a grid under the topmost parent, as before the panel is in the browser, nothing happens.
void ServerFilters::Apply()
{
    Primitive* top = TopOf(this);
    auto* container = dynamic_cast<PrimContainer*>(top);
    auto* grid = container ? dynamic_cast<DataGridView*>(container->FindChild("DATA_GRID")) : nullptr;
    if (!grid)
        return;
    ServerFilterSettings settings;
    settings.name = name_->GetText();
    settings.level = level_->GetText();
    settings.mode = mode_->GetIntValue();
    settings.notFull = notFull_->checked != 0;
    ApplyServerFilters(*grid, settings);
}

// ---- The host window --------------------------------------------------------------------------

ServerHostWindow::ServerHostWindow(const std::string& levelId, const std::string& serverName, float latitude,
                                   float longitude)
    : latitude_(latitude), longitude_(longitude)
{
    SetName(kName);
    SetTitle(serverName.c_str());
    CloseButton()->visible = 0;
    PrimContainer* client = Client();
    std::string picturePath = ServerLevelPicture(levelId);
    // Here a missing level id still gives a picture, so a selected server has a complete window
    // with Play.
    if (picturePath.empty())
        picturePath = kServerPreviewPlaceholder;
    auto* picture = new ScreenImage(picturePath);
    picture->SetName("PREVIEW");
    FitPictureToWidth(*picture, ServerPreviewArea::kWidth);
    float pictureWidth = 0.0f, pictureHeight = 0.0f;
    picture->GetSize(&pictureWidth, &pictureHeight);
    picture->SetPosition(8.0f + std::max(0.0f, (ServerPreviewArea::kWidth - pictureWidth) / 2.0f), 8.0f);
    client->AddChild(picture);
    auto* play = new FlimbsTabButton(TranslateText("Play"));
    play->SetName("PLAY");
    play->onClick = [](Primitive*, Button*) { OnPlaySelected(); };
    float playWidth = 0.0f, playHeight = 0.0f;
    play->GetSize(&playWidth, &playHeight);
    play->SetSize(playWidth, playHeight);
    // The 16 units are the margin above the picture and the gap below it: a picture 150 high puts
    // Play at 166.
    play->SetPosition(8.0f + (ServerPreviewArea::kWidth - playWidth) / 2.0f, 16.0f + pictureHeight);
    client->AddChild(play);
    play_ = play;
    FitToClient(*this);
}

ServerHostWindow::~ServerHostWindow() = default;

// Null until the window has been added to the browser, since the search starts from its topmost
// parent.
PlanetScene* ServerHostWindow::Globe() const
{
    auto* top = dynamic_cast<PrimContainer*>(TopOf(const_cast<ServerHostWindow*>(this)));
    return top ? dynamic_cast<PlanetScene*>(top->FindChild("EARTH_SCENE")) : nullptr;
}

void ServerHostWindow::UpdateMarker()
{
    // Cleared first, so each early return below leaves the marker hidden rather than at an old
    // place.
    markerShown_ = false;
    if (!Placed())
        return;
    PlanetScene* globe = Globe();
    auto* earth = dynamic_cast<EarthPlanetScene*>(globe);
    if (!earth)
        return;
    // The globe's latitudes run the other way round.
    const float radius = earth->bodies[0].pickRadius;
    const gfx::D3DXVECTOR3 place = earth->LatLongElevToPoint(0, longitude_, -latitude_, radius * 1000.0f);
    float x = 0.0f, y = 0.0f;
    if (!earth->Project(place, &x, &y))
        return;
    gfx::D3DXVECTOR3 hit;
    // Project alone does not tell the near side from the far one. A ray is sent back through the
    // same pixel: if it meets the surface close to the place, the place faces the viewer; if it
    // hits far from it, the globe is in the way and the marker stays hidden.
    if (!earth->PickRay(int(std::lround(x)), int(std::lround(y)), kPickDistance, nullptr, nullptr, &hit))
        return;
    const gfx::D3DXVECTOR3 off = hit - place;
    if (gfx::D3DXVec3Length(&off) > kMarkerTolerance)
        return;
    markerShown_ = true;
    markerX_ = x;
    markerY_ = y;
}

void ServerHostWindow::UpdateAbsolutePosition()
{
    // The base class settles the positions first. The marker is then projected again, since a new
    // layout can move the globe on the screen without a camera move.
    FlimbsWindow3::UpdateAbsolutePosition();
    UpdateMarker();
}

void ServerHostWindow::Draw()
{
    if (markerShown_ && visible) {
        // The line starts halfway down the window's left edge: with top 200 and bottom 400 it
        // leaves at 300. It is drawn before the window, which therefore covers any part that runs
        // beneath it.
        const float fromX = rect.left, fromY = (rect.top + rect.bottom) / 2.0f;
        Draw2D::DrawLine(fromX, fromY, markerX_, markerY_, kMarkerColour);
        Draw2D::DrawFilledCircle(4.0f, markerX_, markerY_, kMarkerColour);
    }
    FlimbsWindow3::Draw();
}

// Finds the host window from the scene's side by name; with no server selected there is none, and
// the move is ignored.
void ServerHostWindow::OnCameraMoved(void*, PlanetScene* scene)
{
    auto* top = dynamic_cast<PrimContainer*>(TopOf(scene));
    if (auto* host = top ? dynamic_cast<ServerHostWindow*>(top->FindChild(kName)) : nullptr)
        host->UpdateMarker();
}

void ServerHostWindow::TurnGlobe()
{
    PlanetScene* globe = Globe();
    if (!globe)
        return;
    // The viewing distance is set before the turn starts.
    globe->camera.LookAt(kCameraDistance);
    // The latitude is negated as in UpdateMarker, so the globe turns to the same point that the
    // marker is placed on.
    globe->FaceLatLong(-latitude_, longitude_, kTurnMs);
    // Places the marker for the view as it is now; later camera moves correct it through
    // OnCameraMoved.
    UpdateMarker();
}
