/*
 * Runs the screen on which a package is put together, built and uploaded. The list box holds the
 * level names in package order, and the add, remove, move and load commands edit it. CreatePackage
 * and UploadPackage check their input, copy it and pass a job to StartWorker, which opens the
 * progress bar and starts the one worker thread. Update notices the job's status at -1 and calls
 * FinishWork, which joins the thread before it reads the result box. A joinable thread is what
 * counts as busy, so a second job cannot start until the first one's result has been taken.
 */
#include "editor/PackageCreator.h"

#include "app/LanguageTexts.h"
#include "app/LevelPackage.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/EditorSave.h"
#include "editor/FlimbsProgressBar.h"
#include "editor/LevelChooser.h"
#include "editor/PackageBuilder.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsListBox.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "net/PackageUpload.h"
#include "net/WebStats.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Translates both texts and shows them in a box. FinishWork uses it for a worker's result too, so
// a success message also comes through here.
void Refuse(const char* title, const std::string& text)
{
    ShowMessageBox(TranslateText(title), TranslateText(text));
}

} // namespace

std::vector<std::string> ListPackageNames()
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that is missing or cannot be read sets the error, which ends the loop and leaves
    // the names found so far, or none.
    for (fs::directory_iterator it(GetUserPath("User\\Packages"), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && EqualsNoCase(it->path().extension().string(), ".fpak"))
            names.push_back(it->path().stem().string());
    // Directory iteration has no set order. The comparison goes by character code, so "Zoo" comes
    // before "apple".
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the screen from top to bottom, so the order of the calls is the order of the controls.
// The layout takes the controls over, while the members keep plain pointers for the commands.
// Handlers capture this, so they rely on the screen outliving its controls.
PackageCreator::PackageCreator()
{
    SetName(kName);
    SetTitle(TranslateText("Package Creator").c_str());
    FlimbsLayoutEngine layout(Client());
    layout.SetMargins(DesignUnitsX(12.0f), DesignUnitsY(10.0f), DesignUnitsX(12.0f), DesignUnitsY(10.0f));
    layout.SetSpacing(DesignUnitsX(8.0f), DesignUnitsY(6.0f));

    layout.AddLabel(TranslateText("Step 1"), "step1", false);
    layout.NewRow();
    layout.AddLabel(TranslateText("Select levels to include in the package, or load an existing package."), "help1", false);
    layout.NewRow();
    // Row 0 is no package, so the screen opens without loading one; the packages follow from index
    // 1.
    std::vector<PanelChoice> packages{PanelChoice{"", 0}};
    int index = 1;
    for (const std::string& name : ListPackageNames())
        packages.push_back(PanelChoice{name, index++});
    load_ = layout.AddChoiceList("load", packages, 0);
    if (load_) {
        layout.SetTip(load_, TranslateText("Select an existing package to load"));
        load_->onChange = [this](Primitive*, ComboBox* combo) {
            // The blank row names no package, so choosing it leaves the list and the boxes as they
            // are.
            const std::string name = combo->GetText();
            if (!name.empty())
                LoadPackage(name);
        };
    }
    layout.NewRow();

    LevelChooserConfig config;
    config.gameType = 1;
    config.gameMode = 0;
    config.groups = -1;
    config.source = kLevelSourceAll;
    config.rows = 11;
    config.width = 400;
    config.showGameType = config.showGroups = config.showSearch = true;
    auto chooser = std::make_unique<LevelChooser>(config);
    // The pointer is taken before the layout gets the chooser, because the unique pointer is empty
    // after the move.
    chooser_ = chooser.get();
    // Activating a level in the chooser does the same as the "Add level" button.
    chooser_->onActivate = [this](LevelChooser&) { AddLevel(); };
    layout.AddControl(std::move(chooser), "levelChooser");
    chooser_->SelectLevel(std::string(), false);
    layout.NewRow();

    // Step 2 under the chooser, Step 3 under the package's list: the screen fits a 4:3 one.
    layout.AddLabel(TranslateText("Step 2"), "step2", false);
    layout.NewRow();
    layout.AddCaption(TranslateText("Package Filename"), "fileName");
    fileName_ = layout.AddEditBox("fileName", "MyPackage", false);
    layout.NewRow();
    layout.AddCaption(TranslateText("Package Title"), "packageTitle");
    title_ = layout.AddEditBox("packageTitle", "", false);
    layout.NewRow();
    layout.AddCaption(TranslateText("Package Description"), "packageDesc");
    description_ = layout.AddEditBox("packageDesc", "", false);
    layout.NewRow();
    layout.AddLabel(TranslateText("The title and description are shown on the community web site and in the game."),
                    "help2", false);
    layout.NewRow();
    // What follows goes beside the chooser: the package's own list, its buttons and Step 3.
    layout.NewColumn();
    auto levels = std::make_unique<FlimbsListBox>();
    levels_ = levels.get();
    levels_->SetSize(DesignUnitsX(240.0f), DesignUnitsY(260.0f));
    // Selecting a row shows that level in the chooser. The item is null when no row matches the
    // selection, and while a worker runs the chooser is left alone.
    levels_->onSelectionChanged = [this](Primitive*) {
        const ListItem* item = levels_->GetItem(levels_->GetIntValue());
        if (item && !Busy())
            chooser_->SelectLevel(item->text, true);
    };
    layout.AddControl(std::move(levels), "levels");
    layout.NewRow();
    // Adds a button and wires its click to a command. The handler keeps its own copy of the
    // action, since the parameter is gone by the time of a click.
    const auto button = [&](const char* caption, const char* key, std::function<void()> action) {
        if (TextButton* made = layout.AddButton(TranslateText(caption), key, -1))
            made->onClick = [action](Primitive*, Button*) { action(); };
    };
    button("Add level", "addLevel", [this] { AddLevel(); });
    button("Remove level", "removeLevel", [this] { RemoveLevel(); });
    layout.NewRow();
    layout.AddLabel(TranslateText("Total Levels:"), "total_levels_caption", false);
    count_ = layout.AddLabel("0", "total_levels", false);
    layout.NewRow();
    layout.AddCaption(TranslateText("Enforce order"), "order");
    order_ = layout.AddCheckBox("order", false);
    if (order_)
        layout.SetTip(order_, TranslateText("Force the singleplayer levels to be played in order."));
    layout.NewRow();
    // The step is added to the row index, so -1 moves a level towards the top.
    button("Up", "upLevel", [this] { MoveLevel(-1); });
    button("Down", "DownLevel", [this] { MoveLevel(1); });
    layout.NewRow();

    layout.AddLabel(TranslateText("Step 3"), "step3", false);
    layout.NewRow();
    // Its help texts take two lines each, so that the column stays narrow.
    layout.AddLabel(TranslateText("Create the package, then upload it to the"), "help3a", false);
    layout.NewRow();
    layout.AddLabel(TranslateText("community web site to share it."), "help3a2", false);
    layout.NewRow();
    layout.AddLabel(TranslateText("To manually share a package browse to"), "help3b", false);
    layout.NewRow();
    layout.AddLabel(TranslateText("your Flimbs\\Packages folder."), "help3b2", false);
    layout.NewRow();
    button("Create/Refresh Package", "createPackage", [this] { CreatePackage(); });
    // Made without the helper because its handler needs the pressed button, through which it
    // closes the window.
    if (TextButton* back = layout.AddButton(TranslateText("Back"), "back", -1))
        back->onClick = [](Primitive*, Button* pressed) { pressed->CloseOwningWindow(); };
    layout.NewRow();
    button("Upload to the community web site", "upload", [this] { UploadPackage(); });
    // The sizing calls come after the last control has been added, since the window is fitted to
    // the laid-out content.
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);

    // The site's answer on the account is ready when Upload asks for it.
    const PlayerProfile& profile = CurrentProfile();
    // Asked early because the check concerns a web site; UploadPackage reads the outcome through
    // IsAccountValid. Without an account name nothing is asked.
    if (!profile.AccountUser().empty())
        GlobalWebStats().ValidateAccount(profile.AccountUser(), profile.AccountPassword());
}

// The stop flag goes up before the join, so that the wait is short instead of lasting for the
// whole job. The join itself is required: destroying a std::thread that is still joinable ends the
// program. A result that arrives here is not shown.
PackageCreator::~PackageCreator()
{
    if (job_)
        job_->stop.store(true);
    if (worker_.joinable())
        worker_.join();
}

// Copies the names in row order, which is the order the package is written in. MoveLevel relies on
// these being copies, as it clears the list afterwards.
std::vector<std::string> PackageCreator::Levels() const
{
    std::vector<std::string> names;
    for (int row = 0; row < levels_->GetCount(); ++row)
        names.push_back(levels_->GetItem(row)->text);
    return names;
}

void PackageCreator::ShowCount()
{
    if (count_)
        count_->SetText(StringPrintf("%d", levels_->GetCount()));
}

// Takes the level selected in the chooser, refuses it if it breaks one of the package's rules, and
// otherwise appends it and selects its row.
bool PackageCreator::AddLevel()
{
    const std::string name = chooser_->GetSelectedLevelFile();
    if (name.empty())
        return false;
    const std::vector<std::string> listed = Levels();
    // The first letter of a file name tells the kinds apart: with "s_one.flevel" at the top of the
    // list, "m_two.flevel" is refused. An empty list accepts either kind.
    if (!listed.empty() && listed.front()[0] != name[0]) {
        Refuse("Error", "You cannot mix singleplayer and multiplayer levels in a package.");
        return false;
    }
    // A level listed twice would be written twice under one name, which the package's
    // reader refuses.
    if (std::any_of(listed.begin(), listed.end(), [&](const std::string& level) { return EqualsNoCase(level, name); })) {
        Refuse("Error", "This level is already in the package.");
        return false;
    }
    // The limit is tested before adding: with 14 levels listed a 15th goes in, and with 15 the
    // next one is refused. Names that do not begin with "s" have no limit here.
    if (name[0] == 's' && int(listed.size()) >= kMaxSinglePlayerLevels) {
        Refuse("Limit Reached", "Only 15 singleplayer levels are allowed in a package at this time.");
        return false;
    }
    // AddItem returns the new row, which becomes the selection, so Remove, Up and Down act on the
    // level just added.
    levels_->SetSelection(levels_->AddItem(name), false);
    ShowCount();
    return true;
}

bool PackageCreator::RemoveLevel()
{
    const int row = levels_->GetIntValue();
    // Covers both a missing selection and an index beyond the rows there are.
    if (row < 0 || row >= levels_->GetCount())
        return false;
    levels_->RemoveItem(row);
    ShowCount();
    return true;
}

// Swaps the selected level with its neighbour by refilling the whole list from a swapped copy of
// the names.
bool PackageCreator::MoveLevel(int step)
{
    const int row = levels_->GetIntValue();
    const int other = row + step;
    // Stops at both ends: row 0 with step -1 gives -1, and in a list of three, row 2 with step 1
    // gives 3; both are refused.
    if (row < 0 || other < 0 || other >= levels_->GetCount())
        return false;
    std::vector<std::string> names = Levels();
    std::swap(names[size_t(row)], names[size_t(other)]);
    levels_->Clear();
    for (const std::string& name : names)
        levels_->AddItem(name);
    // The selection follows the moved level, so pressing the button again carries it further.
    levels_->SetSelection(other, false);
    return true;
}

// Replaces the list with the levels of an existing package and puts its name in the file name box,
// so that the next build writes to the same package.
bool PackageCreator::LoadPackage(const std::string& name)
{
    // The name becomes part of a path, so an invalid one is turned away before anything on the
    // screen changes.
    if (name.empty() || !IsValidLevelName(name))
        return false;
    levels_->Clear();
    if (fileName_)
        fileName_->SetText(name);
    const PackageContents contents = ReadPackage(GetUserPath(PackagePath(name)));
    if (!contents.opened) {
        WriteLog("Package creator: [%s] cannot be read: %s\n", name.c_str(), contents.error.c_str());
        return false;
    }
    // The generated master level is left out: Build makes a new one each time, and a listed copy
    // would be packed as an ordinary level.
    for (const PackageLevel& level : contents.levels)
        if (!level.generated)
            levels_->AddItem(level.entryName);
    // A package without this information leaves the title and description boxes as they were.
    if (contents.hasInfo) {
        if (title_)
            title_->SetText(contents.title);
        if (description_)
            description_->SetText(contents.description);
    }
    return true;
}

// Starts the one worker. The callers must have checked Busy first, because assigning to a thread
// that is still joinable ends the program.
void PackageCreator::StartWorker(const std::string& caption, int total, std::function<void(PackageJob&)> work)
{
    // Each run gets a fresh job, so a status of -1 or a stop flag from an earlier run cannot leak
    // into it.
    job_ = std::make_shared<PackageJob>();
    job_->screen = this;
    job_->total = total;
    OpenWindow(new FlimbsProgressBar(TranslateText(caption), job_), true);
    // The thread captures this copy and the work, not the screen, so the job lives as long as the
    // thread uses it.
    std::shared_ptr<PackageJob> job = job_;
    try {
        worker_ = std::thread([job, work] { work(*job); });
    } catch (const std::system_error& e) {
        WriteLog("Thread error %d\n", e.code().value());
        // The thread never started, so nobody else would mark the job as ended. The worker stays
        // unjoinable, which leaves the screen free for another try.
        job_->status.store(-1);
    }
}

// Checks the name and the list, copies the inputs and starts the build. True means that the build
// was started, not that it succeeded; the outcome comes later through FinishWork.
bool PackageCreator::CreatePackage()
{
    // Refused without a message, as a job is already running.
    if (Busy())
        return false;
    const std::string name = fileName_ ? fileName_->GetText() : std::string();
    if (name.empty() || !IsValidLevelName(name)) {
        ShowMessageBox(TranslateText("ERROR"),
                       TranslateText("The name cannot be empty or hold any of / \\ : * ? \" < > | ^ & ! $ _ or a "
                                     "blank."));
        return false;
    }
    if (levels_->GetCount() == 0) {
        Refuse("Error", "You must first select some levels to include in the package.");
        return false;
    }
    // The controls are read here, on the main thread, and the worker sees only this copy, so later
    // edits on the screen do not reach a running build.
    PackageSnapshot snapshot;
    snapshot.packageName = name;
    snapshot.title = title_ ? title_->GetText() : std::string();
    snapshot.description = description_ ? description_->GetText() : std::string();
    snapshot.enforceOrder = order_ && order_->IsChecked();
    snapshot.levels = Levels();
    snapshot.author = CurrentProfile().AccountUser();
    // Shared by the worker, which fills it, and the screen, which reads it after the join; that
    // order makes a lock unnecessary.
    auto box = std::make_shared<std::pair<std::string, std::string>>();
    resultBox_ = box;
    StartWorker("Building package...", int(snapshot.levels.size()), [snapshot, box](PackageJob& job) {
        const PackageBuildResult result = BuildPackage(snapshot, job);
        *box = {result.boxTitle, result.boxText};
    });
    return true;
}

// Uploads the package named in the file name box, whichever one was loaded last. The checks run
// from the local file to the site and then the account, so the first obstacle is the one reported.
bool PackageCreator::UploadPackage()
{
    if (Busy())
        return false;
    const PlayerProfile& profile = CurrentProfile();
    const std::string name = fileName_ ? fileName_->GetText() : std::string();
    // An invalid name gives no path at all and ends in the same refusal as a package that was not
    // built.
    const std::string host = IsValidLevelName(name) ? GetUserPath(PackagePath(name)) : std::string();
    std::error_code error;
    if (host.empty() || !fs::is_regular_file(host, error)) {
        Refuse("Error", "You must first create the packaage.");
        return false;
    }
    // Without a site there is nobody to ask about the account: that is said, not the account.
    PackageUploadRequest request;
    request.siteUrl = PackageSiteUrl();
    if (request.siteUrl.empty()) {
        Refuse("Failed", "No community web site is configured for uploads, so the game cannot upload the package. "
                         "Please upload " + host + " on the community web site by hand.");
        return false;
    }
    if (!GlobalWebStats().IsAccountValid(profile.AccountUser(), profile.AccountPassword())) {
        Refuse("Error", "Please enter a valid user name and password of the community web site in the options menu.");
        return false;
    }
    request.userName = profile.AccountUser();
    request.passwordDigest = profile.AccountPassword();
    request.packageHostPath = host;
    auto box = std::make_shared<std::pair<std::string, std::string>>();
    resultBox_ = box;
    // The progress total is an int, and the mask keeps the low 31 bits so that it is not negative.
    // A file of 5,000,000 bytes passes unchanged.
    const int size = int(fs::file_size(host, error) & 0x7FFFFFFF);
    // The box is filled only on failure, so FinishWork shows nothing after a successful upload.
    // The leading "::" is needed because the member function of the same name hides the free one.
    StartWorker("Uploading package...", size, [request, box](PackageJob& job) {
        if (!::UploadPackage(request, job.status, &job.stop).uploaded)
            *box = {"Failed", "The upload failed. Please upload the package on the community web site by hand."};
    });
    return true;
}

// Waits for the worker if it is still running, so calling it early blocks the main thread. Without
// a worker it does nothing.
void PackageCreator::FinishWork()
{
    if (!worker_.joinable())
        return;
    // From here on the worker's writes to the box can be read, and Busy is false, so a new job may
    // start.
    worker_.join();
    if (resultBox_ && !resultBox_->first.empty())
        Refuse(resultBox_->first.c_str(), resultBox_->second);
    resultBox_.reset();
    // A new package may be listed now.
    if (load_) {
        // The list is emptied and filled again, so the shown text is kept aside and put back
        // afterwards.
        const std::string shown = load_->GetText();
        load_->ClearItems();
        load_->AddItem("");
        for (const std::string& name : ListPackageNames())
            load_->AddItem(name);
        load_->SetText(shown);
    }
}

void PackageCreator::Update()
{
    FlimbsWindow3::Update();
    // The status stays at -1 after a job, so the joinable test is what keeps a result from being
    // taken twice.
    if (job_ && job_->status.load() == -1 && worker_.joinable())
        FinishWork();
}
