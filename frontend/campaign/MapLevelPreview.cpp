/*
 * Builds the preview window of a map node and turns its two buttons into a hosted level or a
 * running playback. The constructor lays out the pages from the level's facts and whatever picture
 * is cached, then starts a background refresh. From then until the worker's flag is seen in
 * Update, the window is disabled and swallows presses; Update then reloads the picture from the
 * cache and enables it again. The worker and the window share nothing but that flag, so either may
 * end first. The Play and Replay handlers open the new window before they deactivate the planet
 * screen, and failures while starting a level lead back to the planet.
 */
#include "frontend/campaign/MapLevelPreview.h"

#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "frontend/PendingScreens.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/campaign/PreviewWorkers.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsToolTip.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/Throbber.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/Draw2D.h"
#include "media/Surface.h"
#include "session/GameSessions.h"
#include "session/SessionServices.h"
#include "traps_flow/LevelTrap.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr float kPreviewWidth = 410.0f; // design pixels
constexpr float kPreviewHeight = 500.0f; // thousandths of the screen
// Design pixels again, like the values below it, which are multiplied by the UI scale before
// conversion to virtual units. The page must stay wider than the left margin plus the picture box:
// 10 + 260 = 270 of 291.
constexpr float kPreviewPageWidth = 291.0f;
constexpr float kPictureBoxWidth = 260.0f;
constexpr float kPictureBoxHeight = 200.0f;
constexpr float kMargin = 10.0f;
constexpr float kTitleHeight = 24.0f;
constexpr uint32_t kTitleColour = 0xFFEEEEEE;

// The level picture: a surface of the preview cache (owned), or the default picture of
// the image cache, stretched over the widget.
class PreviewPicture : public ScreenImage {
public:
    explicit PreviewPicture(const std::string& defaultImage) : ScreenImage(defaultImage) {}

    // Replaces and frees the surface held before. Passing null brings the default picture back,
    // because Draw falls back to the base class without a surface.
    void TakeSurface(std::unique_ptr<BitmapBaseSurface> surface) { surface_ = std::move(surface); }
    const BitmapBaseSurface* Surface() const { return surface_.get(); }

    void Draw() override
    {
        if (!visible)
            return;
        // A surface without a texture or with an empty side also falls back to the default
        // picture, which keeps the divisions below away from zero.
        if (!surface_ || !surface_->texture || surface_->width <= 0 || surface_->height <= 0) {
            ScreenImage::Draw();
            return;
        }
        // The scale is worked out on each draw, so the picture follows the widget's rectangle: a
        // surface 520 wide in a rectangle 260 wide gets scaleX 0.5. The two axes are independent,
        // so the proportions hold only because the constructor sizes the widget to fit the level.
        surface_->scaleX = (rect.right - rect.left) / float(surface_->width);
        surface_->scaleY = (rect.bottom - rect.top) / float(surface_->height);
        surface_->Draw(rect.left, rect.top);
    }

private:
    std::unique_ptr<BitmapBaseSurface> surface_;
};

// The level file as a level path's name: a bare name is looked for in Level\.
std::string NodeLevelFile(const LevelTrap* node) { return node ? node->level_filename : std::string(); }

// Expects a full path, already resolved by GetUserPath. A file that can't be read still gets a
// row, with an all-zero date in the same layout.
std::string RowText(const std::string& userPath)
{
    struct stat info {};
    if (::stat(userPath.c_str(), &info) != 0)
        return "0000-00-00 00:00:00";
    const time_t when = info.st_mtime;
    std::tm local{};
    if (!::localtime_r(&when, &local))
        return "0000-00-00 00:00:00";
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    return StringPrintf("%4d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour, local.tm_min, local.tm_sec);
}

// The framed panel behind a page's controls, as large as the page; only drawn, so that
// the controls added after it take their presses.
void AddPageBackdrop(PrimContainer* page, float width, float height)
{
    auto* frame = new FlimbsWindow;
    frame->SetName("BACKDROP");
    frame->SetSize(width, height);
    frame->excludeFromBounds = 1;
    frame->enabled = 0;
    page->AddChild(frame);
}

// The search starts at the given primitive itself and climbs the parents, so a handler needs no
// pointer to its window. A null start gives null.
MapLevelPreview* EnclosingPreview(Primitive* from)
{
    for (Primitive* walk = from; walk; walk = walk->parent)
        if (auto* preview = dynamic_cast<MapLevelPreview*>(walk))
            return preview;
    return nullptr;
}

void DeactivatePlanetScreen()
{
    if (Primitive* planet = FindOpenWindow("PlanetInterface"))
        planet->Deactivate();
}

} // namespace

// Rows keep the order in which the listing returns the names; nothing is sorted here. Two
// playbacks saved within the same second show the same text, and only the path tells them apart.
std::vector<PlaybackRow> ListPlaybackRows(const std::string& levelFile)
{
    std::vector<PlaybackRow> rows;
    if (levelFile.empty())
        return rows;
    for (const std::string& name : LevelManager::ListPlaybacks(levelFile)) {
        // The listing gives plain file names of the folder; anything else stays out.
        if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == "." || name == "..")
            continue;
        // The row keeps the path relative to the user folder; the resolved path serves only to
        // read the file's time.
        const std::string path = PlaybackFolder() + name;
        rows.push_back(PlaybackRow{RowText(GetUserPath(path)), path});
    }
    return rows;
}

// Children are built in unique_ptrs and released into the page, which holds them from then on.
// picture_, throbber_ and toolTip_ are therefore plain pointers that are valid only while the page
// keeps those children.
MapLevelPreview::MapLevelPreview(LevelTrap* node, const FlimbMasterEntry* boss, bool playable)
    : node_(node), boss_(boss), levelFile_(NodeLevelFile(node))
{
    containerFlags |= kPreviewFlag;
    const float s = GetUiScale();
    SetSize(DesignToVirtualX(kPreviewWidth), kPreviewHeight);
    SetName(kWindowName);

    auto* page = new PrimContainer;
    const std::string previewCaption = TranslateText("Level Preview", "Preview");
    page->SetName(previewCaption.c_str());
    AddPage(previewCaption, page);
    // The tab control gives the page the window's height below the tabs; only its width
    // changes, so that the page ends with the window.
    const float pageHeight = page->GetSizeVirtual().y;
    page->SetSize(DesignToVirtualX(kPreviewPageWidth), pageHeight);
    AddPageBackdrop(page, DesignToVirtualX(kPreviewPageWidth), pageHeight);
    // Made before the controls because Play registers its tip with it, but added to the page only
    // after them all.
    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;

    // The picture box: the level's proportions inside 260 x 200 design pixels; a level
    // without a size takes the default picture's.
    LevelChooserEntry facts;
    if (!levelFile_.empty())
        Levels().ResolveLevel(levelFile_, facts);
    auto picture = std::make_unique<PreviewPicture>(kDefaultPicture);
    float levelW = float(facts.width), levelH = float(facts.height);
    if (levelW <= 0.0f || levelH <= 0.0f) {
        // Clamping to 1 keeps the fit below from dividing by zero when the default picture reports
        // no size.
        levelW = float(std::max(1, picture->FrameWidth()));
        levelH = float(std::max(1, picture->FrameHeight()));
    }
    // The tighter side decides, so the whole level fits. A level of 1300 x 500 gives min(0.2, 0.4)
    // = 0.2 and a picture of 260 x 100 design pixels; smaller levels are enlarged the same way.
    // The stored sizes are real pixels, after the UI scale.
    const float fit = std::min(kPictureBoxWidth / levelW, kPictureBoxHeight / levelH);
    pictureWidth_ = levelW * fit * s;
    pictureHeight_ = levelH * fit * s;

    auto title = std::make_unique<SimpleLabel>(0, kTitleColour, 0,
                                               facts.title + ((node_ && node_->hidden) ? " (Hidden)" : ""));
    title->SetName("TITLE");
    title->SetPosition(ToVirtualX(kMargin * s), ToVirtualY(kMargin * s));
    title->SetSize(ToVirtualX(kPictureBoxWidth * s), ToVirtualY(kTitleHeight * s));
    page->AddChild(title.release());

    // Everything below hangs from this line and the full box height, not from the fitted picture,
    // so the controls don't move between levels. In design pixels the picture starts at 34, the
    // decoration at 244 and Play at 264.
    const float pictureTop = (kMargin + kTitleHeight) * s;
    picture_ = picture.get();
    picture->SetName(kPictureName);
    if (std::unique_ptr<BitmapBaseSurface> cached = LoadCachedLevelPreview(levelFile_))
        picture->TakeSurface(std::move(cached));
    picture->SetPosition(ToVirtualX(kMargin * s), ToVirtualY(pictureTop));
    picture->SetSize(ToVirtualX(pictureWidth_), ToVirtualY(pictureHeight_));
    page->AddChild(picture.release());

    auto decoration = std::make_unique<ScreenImage>(kDecoration);
    decoration->SetName("DECORATION");
    decoration->SetPosition(ToVirtualX(kMargin * s), ToVirtualY(pictureTop + kPictureBoxHeight * s + kMargin * s));
    // As wide as the picture box at every size: unscaled it runs past a small screen's page.
    decoration->SetSize(ToVirtualX(kPictureBoxWidth * s), kKeepCoordinate);
    page->AddChild(decoration.release());

    if (playable) {
        auto play = std::make_unique<IconButton>(TranslateText("Play"), kPlayIcon);
        play->SetName("PLAY");
        play->toolTip = TranslateText("Play this puzzle");
        toolTip_->SetTip(play.get(), play->toolTip);
        play->onClick = OnPlay;
        float w = 0.0f, h = 0.0f;
        play->GetSize(&w, &h);
        play->SetSize(w, h);
        play->SetPosition(ToVirtualX(kMargin * s), ToVirtualY(pictureTop + (kPictureBoxHeight + 3 * kMargin) * s));
        page->AddChild(play.release());
    }

    // Comes after the Preview page so that History, if there is one, is the second tab. It doesn't
    // depend on playable: old playbacks can be replayed even when Play isn't offered.
    BuildHistory();

    auto throbber = std::make_unique<Throbber>();
    throbber_ = throbber.get();
    throbber->SetName(kThrobberName);
    float tw = 0.0f, th = 0.0f;
    throbber->GetSize(&tw, &th);
    throbber->SetSize(tw, th);
    // Centred on the fitted picture rather than on the box. The centre is converted to virtual
    // units first, because the throbber's own size is already in them.
    throbber->SetPosition(ToVirtualX(kMargin * s + pictureWidth_ / 2.0f) - tw / 2.0f,
                          ToVirtualY(pictureTop + pictureHeight_ / 2.0f) - th / 2.0f);
    page->AddChild(throbber.release());
    page->AddChild(toolTip_);

    SyncTabButtons();
    UpdateAbsolutePosition();
    StartPreviewWorker();
}

// A worker that still runs keeps its share of the flag and ends on its own (the shutdown
// waits for it).
MapLevelPreview::~MapLevelPreview() = default;

void MapLevelPreview::BuildHistory()
{
    const std::vector<PlaybackRow> rows = ListPlaybackRows(levelFile_);
    if (rows.empty())
        return;
    const float s = GetUiScale();
    auto* page = new PrimContainer;
    const std::string caption = TranslateText("History");
    page->SetName(caption.c_str());
    AddPage(caption, page);
    // The window's whole page area, below the tabs.
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    // The window's height includes the tabs, so only its width is kept and the height comes from
    // the page.
    h = page->GetSizeVirtual().y;
    page->SetSize(w, h);
    AddPageBackdrop(page, w, h);

    auto list = std::make_unique<FlimbsListBox>();
    list->SetName(kHistoryName);
    list->SetPosition(ToVirtualX(kMargin * s), ToVirtualY(kMargin * s));
    list->SetSize(w - ToVirtualX(2 * kMargin * s), h * 0.6f);
    for (const PlaybackRow& row : rows) {
        const int index = list->AddItem(row.text);
        // The visible text is only the date; OnReplay reads the file to play from secondText.
        if (ListItem* item = list->GetItem(index))
            item->secondText = row.path;
    }
    page->AddChild(list.release());

    auto replay = std::make_unique<IconButton>(TranslateText("Replay"), kPlayIcon);
    replay->SetName("REPLAY");
    replay->onClick = OnReplay;
    float bw = 0.0f, bh = 0.0f;
    replay->GetSize(&bw, &bh);
    replay->SetSize(bw, bh);
    // The list starts one margin down and is 0.6 of the page high, so two margins leave a gap of
    // one between list and button.
    replay->SetPosition(ToVirtualX(kMargin * s), h * 0.6f + ToVirtualY(2 * kMargin * s));
    page->AddChild(replay.release());
}

// The window is locked before the worker starts, and Update undoes it. The global function of the
// same name needs its :: prefix, as this member hides it.
void MapLevelPreview::StartPreviewWorker()
{
    containerFlags |= kContainerDisabled;
    loading_ = true;
    auto flag = std::make_shared<MapPreviewWorkerFlag>();
    // A copy for the worker to capture. The lambda must not capture this or any member, since the
    // window may be destroyed while it runs.
    const std::string levelFile = levelFile_;
    // Without a worker the window stays disabled with its throbber turning.
    const bool started = ::StartPreviewWorker([flag, levelFile](const std::atomic<bool>& stop) {
        try {
            RefreshLevelPreview(levelFile, true, true, &stop);
        } catch (const std::exception& e) {
            WriteLog("WARNING: the preview of %s was not made: %s\n", levelFile.c_str(), e.what());
        }
        // Set after a logged failure too, otherwise the window would stay disabled. The release
        // order pairs with the acquire in Update, so the worker's results are complete before the
        // window reads them.
        flag->ready.store(true, std::memory_order_release);
    });
    if (started)
        worker_ = std::move(flag);
}

void MapLevelPreview::Update()
{
    FlimbsTabControl::Update();
    if (!loading_ || !worker_ || !worker_->ready.load(std::memory_order_acquire))
        return;
    // Clearing loading_ and the flag makes the takeover happen once per worker.
    loading_ = false;
    worker_.reset();
    containerFlags &= ~uint32_t(kContainerDisabled);
    if (throbber_)
        throbber_->visible = 0;
    // The picture is read back from the preview cache, not handed over by the worker. If nothing
    // can be loaded, the picture shown so far stays.
    if (std::unique_ptr<BitmapBaseSurface> fresh = LoadCachedLevelPreview(levelFile_)) {
        // The cast holds because picture_ is set only in the constructor, to a PreviewPicture.
        auto* picture = static_cast<PreviewPicture*>(picture_);
        picture->TakeSurface(std::move(fresh));
        picture->visible = 1;
    }
}

Primitive* MapLevelPreview::OnLeftButton(int x, int y, int phase)
{
    // Tests loading_ rather than the worker's flag, so presses stay blocked until Update has taken
    // the picture over. The phase is ignored: every phase of the press is swallowed.
    if (loading_)
        return PointInRect(x, y) ? this : nullptr;
    return FlimbsTabControl::OnLeftButton(x, y, phase);
}

const BitmapBaseSurface* MapLevelPreview::PictureSurface() const
{
    return picture_ ? static_cast<const PreviewPicture*>(picture_)->Surface() : nullptr;
}

// Only polls the flag; Loading() stays true until the next Update. Returns true at once when the
// window holds no worker, whether none was started or its result was already taken.
bool MapLevelPreview::WaitForWorker(uint32_t timeoutMs) const
{
    if (!worker_)
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!worker_->ready.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void MapLevelPreview::OnPlay(Primitive*, Button* button)
{
    MapLevelPreview* preview = EnclosingPreview(button);
    if (!preview || !preview->node_)
        return;
    // Copied so that the request below needs nothing from the preview once it runs.
    const std::string levelFile = preview->levelFile_;
    if (preview->boss_)
        CurrentProfile().SaveLastLevelPlayed(preview->boss_->bossName, levelFile);
    // The current boss and points are set before the host is created, and they stay set if
    // creating it fails, as does the saved last level. A null boss is passed on here, while the
    // profile is left alone.
    SetCurrentFlimbMaster(preview->boss_);
    SetCurrentLevelPoints(preview->node_->points);
    FlimbsGameHost* host = nullptr;
    try {
        host = new FlimbsGameHost(0, false);
    } catch (const GameException& failure) {
        ReturnToPlanetWithError(failure.what());
        return;
    }
    OpenWindow(host, true);
    LevelRequest request;
    // The host is captured as a plain pointer, so the request must not run after the host is gone.
    request.run = [host, levelFile](GameClient&) { host->HostLevel(levelFile); };
    request.onError = [](const std::string& error) { ReturnToPlanetWithError(error); };
    host->RunLevelRequest(request);
    // Left to the end because the map with this preview may be part of the planet screen; nothing
    // after it may touch the preview.
    DeactivatePlanetScreen();
}

void MapLevelPreview::OnReplay(Primitive* parent, Button* button)
{
    // Falls back to the button's own parent when no parent is passed. The list is then looked up
    // by name among that page's children, so button and list must share a page.
    Primitive* holder = parent ? parent : (button ? button->parent : nullptr);
    auto* container = dynamic_cast<PrimContainer*>(holder);
    auto* list = container ? dynamic_cast<FlimbsListBox*>(container->FindChild(kHistoryName)) : nullptr;
    // A negative value means that no row is selected, and the press does nothing.
    if (!list || list->GetIntValue() < 0)
        return;
    const ListItem* row = list->GetItem(list->GetIntValue());
    if (!row || row->secondText.empty())
        return;
    // Set before the player is created. The failure path clears it again, so that a later playback
    // started elsewhere doesn't end up here.
    SetPlaybackReturnCallback(ReturnToPlanetAfterPlayback);
    FlimbsPlayer* player = nullptr;
    try {
        player = new FlimbsPlayer(row->secondText);
    } catch (const GameException& failure) {
        SetPlaybackReturnCallback(nullptr);
        WriteLog("%s\n", failure.what());
        // Unlike a failed Play, this leaves the planet screen and the preview open, so another row
        // can be chosen.
        ShowMessageBox("Error", TranslateText("Error in playback") + "\n" + failure.what());
        return;
    }
    OpenWindow(player, true);
    DeactivatePlanetScreen();
}

// Serves both a host that could not be created and a request that fails later. The planet is
// visited first and the box opened after it; an empty message gives the planet alone.
void ReturnToPlanetWithError(const std::string& message)
{
    VisitPlanet();
    if (!message.empty())
        ShowMessageBox("Error", message);
}

void ReturnToPlanetAfterPlayback()
{
    VisitPlanet(ShowPlanetInterface);
}
