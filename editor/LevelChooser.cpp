/*
 * Lists the levels that pass a set of filters and shows details of the selected one beside the
 * list. A filter change leads to Refill, which builds a query and fills the rows, and then to
 * SelectLevel, whose selection makes ShowInfo read the level's header and look for a cached
 * preview. A missing preview is built on one worker thread; Update polls its flag and TakePreview
 * collects the result. While a build runs, refills and info updates are only noted in two flags,
 * which TakePreview works off afterwards.
 */
#include "editor/LevelChooser.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/EditorWindows.h"
#include "game/LevelFile.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsListBox.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/Throbber.h"
#include "gui/UiScale.h"
#include "modes/GameMode.h"
#include "world/Groups.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

namespace {

constexpr float kMargin = 8.0f; // design pixels
constexpr float kCaptionWidth = 90.0f;
constexpr float kControlWidth = 150.0f;
constexpr int kSortByDate = 1;
constexpr float kPreviewBoxWidth = 240.0f; // design pixels
constexpr float kPreviewBoxHeight = 180.0f;
constexpr float kIconSize = 32.0f;
constexpr float kAntlerSize = 24.0f;

// The level's path in Level\ (a name with a folder keeps it).
std::string LevelPathOfFile(const std::string& file)
{
    return file.find('\\') != std::string::npos ? MakeLevelPath(file) : MakeLevelPath(GetFileTitle(file, true));
}

// The cached preview's game path when the file exists; "" otherwise. Nothing is built.
std::string CachedPreviewPath(const std::string& levelFile)
{
    const std::string path = LevelPreviewPath(LevelPathOfFile(levelFile));
    // With the error code exists() does not throw, so a path that cannot be checked counts as
    // having no preview.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(GetUserPath(path), error) ? path : std::string();
}

int GroupsInUse(const LevelChooserEntry& entry)
{
    return int(std::count_if(entry.groups.begin(), entry.groups.end(),
                             [](const GroupSetup& group) { return group.present != 0; }));
}

bool Matches(const LevelChoice& level, const LevelQuery& query)
{
    // A negative type, mode or group count in the query means no restriction. The source narrows
    // the result only for the core and user values.
    const LevelChooserEntry& e = level.entry;
    if (query.gameType >= 0 && e.playerKind != query.gameType)
        return false;
    if (query.gameMode >= 0 && e.gameMode != query.gameMode)
        return false;
    if (query.groups >= 0 && GroupsInUse(e) != query.groups)
        return false;
    if (query.source == kLevelSourceCore && level.entry.inUserFolder)
        return false;
    if (query.source == kLevelSourceUser && !level.entry.inUserFolder)
        return false;
    // The search finds a level by the title the list shows as well as by its file name.
    return WildcardMatchNoCase(query.pattern, e.fileName) || WildcardMatchNoCase(query.pattern, e.title);
}

} // namespace

std::vector<LevelChoice> FilterLevels(const std::vector<LevelChoice>& levels, const LevelQuery& query)
{
    std::vector<LevelChoice> found;
    for (const LevelChoice& level : levels)
        if (Matches(level, query))
            found.push_back(level);
    // Dates sort newest first and titles without regard to ASCII case. The stable sort leaves
    // levels with equal keys in the order they came in.
    if (query.byDate)
        std::stable_sort(found.begin(), found.end(),
                         [](const LevelChoice& a, const LevelChoice& b) { return a.entry.fileTime > b.entry.fileTime; });
    else
        std::stable_sort(found.begin(), found.end(), [](const LevelChoice& a, const LevelChoice& b) {
            return ToLowerAscii(a.entry.title) < ToLowerAscii(b.entry.title);
        });
    return found;
}

std::vector<LevelChoice> QueryLevels(const LevelQuery& query)
{
    LevelManager& manager = Levels();
    // Refreshed on every query, before the entries are read. The summaries are then copied, so the
    // result does not depend on the manager's entries staying alive.
    manager.Refresh();
    std::vector<LevelChoice> levels;
    for (const auto& [key, entry] : manager.Entries())
        levels.push_back(LevelChoice{entry->summary});
    return FilterLevels(levels, query);
}

// ---- LevelChooser ---------------------------------------------------------------------------

// What the preview worker and the chooser share: the worker writes the preview file and
// then the flag, nothing else.
struct LevelChooser::PreviewBuild {
    // Written before the thread starts and only read afterwards, so it needs no lock.
    std::string levelFile;
    std::atomic<bool> done{false};
};

LevelChooser::LevelChooser(const LevelChooserConfig& config) : config_(config)
{
    SetName(kName);
    FlimbsLayoutEngine layout(this);
    layout.SetMargins(DesignToVirtualX(kMargin), DesignToVirtualY(kMargin), DesignToVirtualX(kMargin),
                      DesignToVirtualY(kMargin));
    layout.SetCaptionWidth(DesignToVirtualX(kCaptionWidth));
    layout.SetControlWidth(DesignToVirtualX(kControlWidth));

    std::vector<std::pair<std::string, int>> modes;
    for (int mode = 0; mode < kModeCount; ++mode)
        modes.emplace_back(TranslateText(GameMode::Info(mode).displayTitle), mode);
    // The value -1 is the "no restriction" that the query matching expects, here and in the other
    // filters with such an entry.
    modes.emplace_back(TranslateText("All"), -1);
    AddFilter(layout, "game_mode", "Game Mode", modes, config.gameMode, config.showGameMode);
    ComboBox* type = AddFilter(layout, "game_type", "Game Type",
                               {{TranslateText("Singleplayer"), 0}, {TranslateText("Multiplayer"), 1},
                                {TranslateText("All"), -1}},
                               config.gameType, config.showGameType);
    if (type)
        layout.SetTip(type, TranslateText("Single or Multiplayer"));
    std::vector<std::pair<std::string, int>> groups;
    for (int count = 1; count <= 8; ++count)
        groups.emplace_back(StringPrintf("%d", count), count);
    groups.emplace_back(TranslateText("All  "), -1);
    AddFilter(layout, "groups", "Groups", groups, config.groups, config.showGroups);
    if (config.showSearch) {
        layout.AddCaption(TranslateText("Search"), "search");
        search_ = layout.AddEditBox("search", "*", false);
        if (search_)
            search_->onChange = [this](Primitive*, Primitive*) { OnFilterChanged(); };
    }
    AddFilter(layout, "source", "Source",
              {{TranslateText("Core"), kLevelSourceCore}, {TranslateText("User"), kLevelSourceUser},
               {TranslateText("All  "), kLevelSourceAll}},
              config.source, config.showSource);
    AddFilter(layout, "sort", "Sort", {{TranslateText("Title"), 0}, {TranslateText("Date"), kSortByDate}}, 0,
              config.showSort);

    layout.AddCaption(TranslateText("Levels"), kListName);
    layout.NewRow();
    auto list = std::make_unique<FlimbsListBox>();
    // The pointer is taken before ownership moves into the layout further down.
    list_ = list.get();
    list_->SetSize(DesignToVirtualX(float(config.width)), 100.0f);
    // At least one row is allowed for, even if the configuration asks for none. Ten rows of height
    // 20 with margins of 4 above and below give 10 * 20 + 4 + 4 + 1 = 209, which is then converted
    // to virtual units.
    const float rowsHeight = list_->RowHeight() * float(std::max(1, config.rows)) + list_->margins.top +
                             list_->margins.bottom + 1.0f;
    list_->SetSize(DesignToVirtualX(float(config.width)), ToVirtualY(rowsHeight));
    list_->onSelectionChanged = [this](Primitive*) {
        // The panel is updated, or its update put off, before the outside listener hears of the
        // selection.
        ShowInfo();
        if (onSelectionChanged)
            onSelectionChanged(*this);
    };
    list_->onDoubleClick = [this](Primitive*) {
        if (onActivate)
            onActivate(*this);
    };
    layout.AddControl(std::move(list), kListName);
    // The panel must exist before any row is selected, since ShowInfo uses its images and labels
    // without testing for null.
    BuildInfoPanel(layout);
    layout.Finish();
    layout.FitContainer();

    if (search_)
        searchAtLastRefill_ = search_->GetText();
    Refill();
}

LevelChooser::~LevelChooser()
{
    // The controls go with the base class, after the chooser's members: a focused search box
    // commits as it loses its focus then, and none of them may call back into the chooser.
    if (search_)
        search_->onChange = nullptr;
    for (const auto& [key, combo] : filters_)
        combo->onChange = nullptr;
    list_->onSelectionChanged = nullptr;
    list_->onDoubleClick = nullptr;
    // A std::thread destroyed while still joinable ends the program, so a running preview build is
    // waited for here.
    if (previewThread_.joinable())
        previewThread_.join();
}

void LevelChooser::BuildInfoPanel(FlimbsLayoutEngine& layout)
{
    layout.NewColumn();
    auto panel = std::make_unique<PrimContainer>();
    info_ = panel.get();
    previewWidth_ = DesignToVirtualX(kPreviewBoxWidth);
    previewHeight_ = DesignToVirtualY(kPreviewBoxHeight);
    // In design pixels the icon row starts at 180 + 8 = 188, the antlers at 188 + 32 + 8 = 228,
    // and the panel ends at 228 + 24 = 252.
    const float iconRowY = previewHeight_ + DesignToVirtualY(kMargin);

    auto preview = std::make_unique<ScreenImage>(kDefaultPreview);
    preview_ = preview.get();
    preview_->SetName(kPreviewName);
    preview_->opaque = 1;
    info_->AddChild(preview.release());
    ShowPreviewImage(kDefaultPreview);

    auto throbber = std::make_unique<Throbber>();
    throbber_ = throbber.get();
    throbber_->SetName(kThrobberName);
    float tw = 0.0f, th = 0.0f;
    throbber_->GetSize(&tw, &th);
    throbber_->SetSize(tw, th);
    throbber_->hAlign = kAlignHCentre;
    throbber_->vAlign = kAlignVCentre;
    throbber_->SetPosition(previewWidth_ / 2.0f, previewHeight_ / 2.0f);
    // Hidden until ShowInfo starts a build.
    throbber_->visible = 0;
    info_->AddChild(throbber.release());

    auto icon = std::make_unique<ScreenImage>();
    modeIcon_ = icon.get();
    modeIcon_->SetName("MODE_ICON");
    modeIcon_->SetPosition(0.0f, iconRowY);
    modeIcon_->visible = 0;
    info_->AddChild(icon.release());

    auto name = std::make_unique<SimpleLabel>(0, 0xFFFFFFFF, 0, "");
    modeName_ = name.get();
    modeName_->SetName("MODE_NAME");
    modeName_->SetSize(previewWidth_ - DesignToVirtualX(kIconSize + kMargin), DesignToVirtualY(kIconSize));
    modeName_->SetPosition(DesignToVirtualX(kIconSize + kMargin), iconRowY);
    info_->AddChild(name.release());

    const float antlerY = iconRowY + DesignToVirtualY(kIconSize + kMargin);
    for (int group = 0; group < kLevelGroupCount; ++group) {
        auto antler = std::make_unique<ScreenImage>();
        antler->SetName(StringPrintf("ANTLERS_%d", group).c_str());
        antler->visible = 0;
        // Each group keeps its own slot, 28 design pixels from the next, whether or not the others
        // are visible: group 3 sits at 84. Unused groups therefore leave gaps instead of moving
        // the rest.
        antler->SetPosition(DesignToVirtualX(float(group) * (kAntlerSize + 4.0f)), antlerY);
        antlers_.push_back(antler.get());
        info_->AddChild(antler.release());
    }
    info_->SetSize(previewWidth_, antlerY + DesignToVirtualY(kAntlerSize));
    layout.AddControl(std::move(panel), "info_panel");
}

void LevelChooser::ShowPreviewImage(const std::string& path)
{
    // A preview made during this run is not in the file index yet.
    if (fileManager && path != kDefaultPreview)
        fileManager->IndexNames(nullptr, 0, path.c_str());
    preview_->SetImage(path);
    preview_->SetScale(1.0f, 1.0f);
    const float scale = GetUiScale();
    // An image without a frame size, or a zero UI scale, would lead to a division by zero below;
    // the picture then stays at scale 1.
    if (preview_->FrameWidth() <= 0 || preview_->FrameHeight() <= 0 || scale <= 0.0f)
        return;
    // Fitted to the preview box, the picture's proportions kept.
    const float boxX = Primitive::ToPixelsX(previewWidth_) / scale, boxY = Primitive::ToPixelsY(previewHeight_) / scale;
    // The smaller ratio wins, so neither side leaves the box. A 480 by 270 picture in a 240 by 180
    // box has the ratios 0.5 and 0.67 and is shown at 240 by 135.
    const float fit = std::min(boxX / float(preview_->FrameWidth()), boxY / float(preview_->FrameHeight()));
    preview_->SetScale(fit, fit);
}

void LevelChooser::ShowInfo()
{
    // Only one preview is built at a time. The flag does not record which level was wanted:
    // TakePreview calls this method again and it reads the selection of that moment, so rows
    // passed over in between cost no build.
    if (PreviewBusy()) {
        infoWaits_ = true;
        return;
    }
    const std::string file = GetSelectedLevelFile();
    // Without a selection the panel keeps what it showed last.
    if (file.empty())
        return;
    LevelChooserEntry entry;
    std::string problem;
    bool read = false;
    // An exception while reading is treated like an ordinary failure and ends in the log line
    // below.
    try {
        read = ReadLevelSummary(LevelPathOfFile(file), entry, &problem);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!read)
        WriteLog("Level chooser: the header of %s cannot be read: %s\n", file.c_str(), problem.c_str());
    // A header that could not be read blanks the mode icon, the mode name and the antlers, as does
    // a FlimbMaster level. The preview is still looked up in both cases.
    const bool showMode = read && entry.playerKind != kLevelFlimbMaster;
    const std::string icon = showMode ? GetGameModeIconPath(entry.gameMode) : std::string();
    modeIcon_->visible = icon.empty() ? 0 : 1;
    if (!icon.empty()) {
        modeIcon_->SetImage(icon);
        // The lower limit of 1 keeps the division valid for an image without a width. A 64 pixel
        // wide icon gets the scale 32 / 64 = 0.5.
        const float side = float(std::max(1, modeIcon_->FrameWidth()));
        modeIcon_->SetScale(kIconSize / side, kIconSize / side);
    }
    modeName_->SetText(showMode && entry.gameMode >= 0 && entry.gameMode < kModeCount
                           ? TranslateText(GameMode::Info(entry.gameMode).displayTitle)
                           : std::string());
    for (int group = 0; group < kLevelGroupCount; ++group) {
        ScreenImage* antler = antlers_[size_t(group)];
        const bool used = showMode && entry.groups[size_t(group)].present != 0;
        antler->visible = used ? 1 : 0;
        if (used) {
            antler->SetImage(std::string("Graphics\\Menu\\Eom\\antlers_") + kGroupNames[size_t(group)] + ".png");
            const float side = float(std::max(1, antler->FrameWidth()));
            antler->SetScale(kAntlerSize / side, kAntlerSize / side);
        }
    }

    const std::string cached = CachedPreviewPath(file);
    if (!cached.empty()) {
        throbber_->visible = 0;
        ShowPreviewImage(cached);
        return;
    }
    ShowPreviewImage(kDefaultPreview);
    // Shown before the build starts, because StartPreviewBuild hides it again when no thread can
    // be created.
    throbber_->visible = 1;
    StartPreviewBuild(file);
}

void LevelChooser::StartPreviewBuild(const std::string& levelFile)
{
    auto build = std::make_shared<PreviewBuild>();
    build->levelFile = levelFile;
    previewBuild_ = build;
    try {
        // The worker holds its own reference to the shared record and touches nothing of the
        // chooser, whose controls belong to the calling thread.
        previewThread_ = std::thread([build] {
            RefreshLevelPreview(build->levelFile, false, true);
            // The release store pairs with the acquire load in Update, so whoever sees the flag
            // also sees what the worker did before setting it.
            build->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        WriteLog("Thread error %d\n", e.code().value());
        previewBuild_.reset();
        throbber_->visible = 0;
    }
}

void LevelChooser::TakePreview()
{
    // Joining comes first: it waits if the worker is still running and frees the thread object for
    // the next build.
    previewThread_.join();
    const std::string file = previewBuild_ ? previewBuild_->levelFile : std::string();
    previewBuild_.reset();
    throbber_->visible = 0;
    const std::string cached = CachedPreviewPath(file);
    // The selection may have moved on during the build, so the picture is shown only if it still
    // belongs to the selected level. If the build left no file, the image stays as it is.
    if (!cached.empty() && file == GetSelectedLevelFile())
        ShowPreviewImage(cached);
    // A waiting refill covers a waiting info update too, because selecting a row in the new list
    // shows its info. The flags are cleared before the calls, which may start another build and
    // must not have a new request wiped out afterwards.
    if (refillWaits_) {
        refillWaits_ = false;
        infoWaits_ = false;
        Refill();
        SelectLevel(std::string(), false);
    } else if (infoWaits_) {
        infoWaits_ = false;
        ShowInfo();
    }
}

void LevelChooser::Update()
{
    SimpleWindow::Update();
    // The flag is tested before the join, so a frame is not held up by a build that is still going
    // on.
    if (PreviewBusy() && previewBuild_ && previewBuild_->done.load(std::memory_order_acquire))
        TakePreview();
}

void LevelChooser::FinishPreview()
{
    // Unlike Update this does not look at the flag, so it blocks until the worker is done. A
    // waiting request worked off in TakePreview can start another build before this returns.
    if (PreviewBusy())
        TakePreview();
}

ComboBox* LevelChooser::AddFilter(FlimbsLayoutEngine& layout, const char* key, const char* caption,
                                  const std::vector<std::pair<std::string, int>>& choices, int selected, bool shown)
{
    // A filter that is not shown never enters filters_, so CurrentQuery falls back to the
    // configured value for it.
    if (!shown)
        return nullptr;
    layout.AddCaption(TranslateText(caption), key);
    std::vector<PanelChoice> entries;
    for (const auto& [text, value] : choices)
        entries.push_back(PanelChoice{text, value});
    ComboBox* combo = layout.AddChoiceList(key, entries, selected);
    if (!combo)
        return nullptr;
    combo->onChange = [this](Primitive*, ComboBox*) { OnFilterChanged(); };
    filters_.emplace_back(key, combo);
    return combo;
}

ComboBox* LevelChooser::Filter(const std::string& name) const
{
    for (const auto& [key, combo] : filters_)
        if (key == name)
            return combo;
    return nullptr;
}

LevelQuery LevelChooser::CurrentQuery()
{
    // A new search is not narrowed by the type, mode and group filters of the last one.
    const std::string searchText = search_ ? search_->GetText() : std::string();
    // Building the query can thus change the filter boxes. The text is remembered afterwards, so
    // the reset happens once per new search and a filter chosen later under the same search is
    // respected.
    if (search_ && searchText != searchAtLastRefill_) {
        for (const char* name : {"game_type", "game_mode", "groups"})
            if (ComboBox* combo = Filter(name))
                combo->SetIntValue(-1);
        searchAtLastRefill_ = searchText;
    }
    const auto read = [this](const char* name, int preset) {
        ComboBox* combo = Filter(name);
        return combo ? combo->GetIntValue() : preset;
    };
    LevelQuery query;
    query.gameType = read("game_type", config_.gameType);
    query.gameMode = read("game_mode", config_.gameMode);
    query.groups = read("groups", config_.groups);
    query.source = read("source", config_.source);
    query.byDate = read("sort", 0) == kSortByDate;
    // Empty text and a lone "*" both match everything. Other text is searched for anywhere in the
    // name: "cave" becomes "*cave*".
    const std::string trimmed = searchText == "*" ? std::string() : searchText;
    query.pattern = trimmed.empty() ? "*" : "*" + trimmed + "*";
    return query;
}

void LevelChooser::Refill()
{
    // The old rows stay in place until the running build has been collected; TakePreview then
    // refills and selects a row.
    if (PreviewBusy()) {
        refillWaits_ = true;
        return;
    }
    list_->Clear();
    const LevelQuery query = CurrentQuery();
    for (const LevelChoice& level : QueryLevels(query)) {
        const int index = list_->AddItem(level.entry.title);
        if (ListItem* item = list_->GetItem(index))
            item->secondText = level.entry.fileName;
    }
    WriteLog("Level chooser: levels matching \"%s\": %d\n", query.pattern.c_str(), list_->GetCount());
    // No row chosen: the caller selects, which shows the chosen level's info and preview
    // (SetSelection would clamp to the first row without telling anyone).
    list_->selected = -1;
}

void LevelChooser::SelectLevel(const std::string& levelName, bool adjustFilters)
{
    const auto find = [this](const std::string& file) {
        for (int row = 0; row < list_->GetCount(); ++row)
            if (const ListItem* item = list_->GetItem(row); item && EqualsNoCase(item->secondText, file))
                return row;
        return -1;
    };
    if (!levelName.empty()) {
        // The name may come with or without the extension, and the rows are compared without
        // regard to case.
        const std::string file = EndsWithNoCase(levelName, kLevelExtension) ? levelName : levelName + kLevelExtension;
        int row = find(file);
        // The level may be hidden by the filters. They are set to let it through, with mode and
        // type taken from its file name, and the list is searched once more. The source filter is
        // left alone, so a level it excludes stays unfound.
        if (row < 0 && adjustFilters) {
            if (search_)
                search_->SetText(std::string());
            if (ComboBox* groups = Filter("groups"))
                groups->SetIntValue(-1);
            LevelFileName parsed;
            if (ParseLevelFileName(file, parsed)) {
                if (ComboBox* mode = Filter("game_mode"))
                    mode->SetIntValue(parsed.gameMode);
                // A FlimbMaster level is neither single-player nor multiplayer.
                if (ComboBox* type = Filter("game_type"))
                    type->SetIntValue(parsed.kind == kLevelFlimbMaster ? -1 : parsed.kind);
            }
            // Without this the refill would see the emptied box as a new search and turn the mode
            // and type just set back to "All".
            if (search_)
                searchAtLastRefill_ = search_->GetText();
            Refill();
            row = find(file);
        }
        if (row >= 0)
            list_->SetSelection(row, true);
    }
    // The first row is taken only when nothing is selected. A name that was not found leaves an
    // existing selection alone, and an empty list stays without one.
    if (list_->GetCount() > 0 && list_->GetIntValue() < 0)
        list_->SetSelection(0, true);
}

void LevelChooser::OnFilterChanged()
{
    Refill();
    // The refill leaves no row selected, so this picks the first. If the refill was put off, the
    // old rows and their selection are still there and nothing changes yet.
    SelectLevel(std::string(), false);
}

std::string LevelChooser::GetSelectedLevelFile() const
{
    const ListItem* item = list_->GetItem(list_->GetIntValue());
    // With no item selected the result is empty, which ShowInfo takes as nothing to show.
    return item ? item->secondText : std::string();
}

std::string LevelChooser::GetSelectedLevelTitle() const
{
    const ListItem* item = list_->GetItem(list_->GetIntValue());
    return item ? item->text : std::string();
}
