/*
 * Builds and runs the result pop-up of a single-player match. The constructor lays out title,
 * description, rows with picture, and buttons from the current HUD game and mode; Update then
 * slides in a title bar on its first call and asks for the statistics reply until FillComparison
 * has merged it in. The buttons' actions are static, so they find their pop-up by climbing the
 * parents of the pressed button. The title bar lives in the HUD's upper layer, outside the bubble,
 * and Close has to remove it separately. Actions that replace the HUD first carry the queued
 * notices over.
 */
#include "hud/MatchResultVoice.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "world/GameTimeFormat.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "gui/Animators.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"
#include "hud/BubbleWidgets.h"
#include "hud/EOMGroupStat.h"
#include "hud/EndOfLevelPopups.h"
#include "hud/HudActions.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "hud/PopupSupport.h"
#include "hud/RestoreWatcher.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "session/GameSessions.h"
#include "session/SessionServices.h"
#include "world/Groups.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int kVoiceMultiverseMode = 4;
constexpr int kVoiceQuantumLoopMode = 5;
// Close finds the sliding bar by this name, since no pointer to it is kept.
constexpr const char* kTitleBarName = "RESULT_TITLE_BAR";
constexpr const char* kIconFolder = "Graphics\\Menu\\Eom\\ButtonIcons\\";
constexpr uint32_t kDisabledTint = 0xFF303030;
constexpr float kVoiceTextWidth = 420.0f;

// The word that replaces "%s" in a picture pattern. A group outside 0 to kGroupCount - 1 gives
// "all" instead of an index past the table.
const char* GroupLabel(int group)
{
    return group >= 0 && group < kGroupCount ? kGroupNames[size_t(group)] : "all";
}

// The outcome slot of a Multiverse result detail: 0 win small, 1 win large, 2 lose small,
// 3 lose large.
int OutcomeSlot(int detail)
{
    // Details 0 and 1 share slot 0, 2 gives slot 1 and 130 gives slot 2; whatever is left ends in
    // slot 3, so the result stays within 0 to 3.
    if (detail == 0 || detail == 1)
        return 0;
    if (detail == 2)
        return 1;
    if (detail == 130)
        return 2;
    return 3;
}

// Decides two things: whether the local group's box compares with the personal best (BuildRows),
// and whether the description may announce a record (FillComparison). The world-record tips do not
// depend on it.
bool ComparesWithRecords(int gameType)
{
    return gameType == 1 || gameType == 6;
}

// Climbs from the control itself to the first result pop-up around it. Null for a null control or
// one outside such a pop-up, so callers test the result before closing it.
MatchResultVoice* EnclosingResult(Primitive* from)
{
    for (Primitive* walk = from; walk; walk = walk->parent)
        if (auto* voice = dynamic_cast<MatchResultVoice*>(walk))
            return voice;
    return nullptr;
}

// Makes a button as wide as its translated caption and icon need, at the height the caller fixes.
std::unique_ptr<VoiceBubbleButton> ResultButton(const char* caption, const char* icon, float height, float scale,
                                                ButtonCallback action)
{
    auto button = std::make_unique<VoiceBubbleButton>(TranslateText(caption));
    button->SetIcon(std::string(kIconFolder) + icon, 6.0f, 1.0f);
    button->SetFont(button->fontId, 0xFF000000, scale);
    // Measured after the icon and font scale are set, so that the width takes both into account.
    // The measured height is dropped in favour of the caller's.
    float width = 0.0f, natural = 0.0f;
    button->GetSize(&width, &natural);
    button->SetSize(width, height);
    button->onClick = std::move(action);
    button->tabStop = 1;
    return button;
}

// Sets the flag and the dark tint together, so that a button that cannot be used also looks it.
void Disable(StretchGraphicButton& button)
{
    button.enabled = 0;
    button.tint = kDisabledTint;
}

} // namespace

std::string RankingsPath(const std::string& levelName)
{
    std::string path = "/flimbstats/singleplayer/by_level/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Goes byte by byte, and unsigned: a signed byte above 0x7F would shift to a negative index
    // into kHex.
    for (const unsigned char c : levelName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            path += char(c);
        } else {
            // A space, 0x20, has the halves 2 and 0 and becomes "%20"; a two-byte UTF-8 letter
            // such as C3 A9 becomes "%C3%A9". A slash is encoded too, so the name stays one path
            // segment.
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
    }
    return path;
}

std::unique_ptr<MatchResultVoice> MatchResultVoice::Create(const std::string& outcome)
{
    return std::make_unique<MatchResultVoice>(outcome);
}

MatchResultVoice::MatchResultVoice(const std::string& outcome) : outcome_(outcome)
{
    SetName("MatchResultVoice");
    HudGame& game = CurrentHudGame();
    // Has to run before the layout below, which reads the size of rows_ and hands it to its
    // container.
    BuildRows();

    auto title = std::make_unique<SimpleLabel>(6, 0xFF444444, kLabelCentre, CutUtf8(TitleText(), kPopupTextLimit));
    title->SetScale(1.0f);
    title->FitToText();
    const int type = game.GameType();
    // Game types 2, 4 and 5 show the game's own end-of-match text; the others show the outcome
    // given to the constructor.
    std::string text = (type == 2 || type == 4 || type == 5) ? game.EndOfMatchText() : outcome_;
    if (text.empty())
        text = " ";
    auto description = MakeTextBlock(text, 6, 0xFF444444, 0.6f, kVoiceTextWidth);
    // Kept without ownership: the label becomes a child of the bubble below, and FillComparison
    // may rewrite its text later.
    description_ = description.get();

    // The rows and, beside them at their height, the picture.
    auto middle = std::make_unique<PrimContainer>();
    const FloatPoint rowsSize = rows_->GetSizeVirtual();
    rows_->SetPosition(0.0f, 0.0f);
    // BuildRows released the rows from their unique_ptr, so this call is where they get an owner;
    // rows_ stays as a plain pointer for Rows().
    middle->AddChild(rows_);
    // Null when the image file is not found; the rows then stand alone.
    if (std::unique_ptr<Primitive> picture = BuildPicture()) {
        picture->SetPosition(rowsSize.x + DesignUnitsX(6.0f), 0.0f);
        middle->AddChild(picture.release());
    }
    float mw = 0.0f, mh = 0.0f;
    middle->GetSize(&mw, &mh);
    middle->SetSize(mw, mh);

    std::unique_ptr<PrimContainer> buttons = BuildButtons();
    // The plain pointers are collected before the release calls, which leave the unique_ptrs null.
    // StackCentred then lays the rows out in this order.
    std::vector<Primitive*> stack{title.get(), description.get(), middle.get(), buttons.get()};
    AddChild(title.release());
    AddChild(description.release());
    AddChild(middle.release());
    AddChild(buttons.release());
    StackCentred(this, stack, 3.0f, 12.0f, 6.0f);

    // Added after StackCentred, so the arrow is not stacked as a row, and its place can be taken
    // from the bubble's final width: 30 design units in from the right edge.
    auto hide = std::make_unique<CollapseCheckBox>();
    hide->SetName("HIDE");
    hide->onChange = OnHide;
    hide->hAlign = kAlignRight;
    hide->excludeFromBounds = 1;
    hide->SetPosition(GetSizeVirtual().x - DesignUnitsX(30.0f), 20.0f);
    AddChild(hide.release());
}

MatchResultVoice::~MatchResultVoice() = default;

// In the Multiverse mode the text comes from the current FlimbMaster, chosen by outcome slot;
// elsewhere it is the title of the expression picked for the game type and result detail.
std::string MatchResultVoice::TitleText() const
{
    const HudGame& game = CurrentHudGame();
    if (game.ModeIndex() == kVoiceMultiverseMode) {
        const std::optional<FlimbMasterRecord> master = game.CurrentFlimbMaster();
        if (!master)
            return TranslateText("No FlimbMaster");
        return master->texts[OutcomeSlot(game.ResultDetail())];
    }
    return game.PickExpression(game.GameType(), game.ResultDetail()).title;
}

// Stacks one box per group of the mode's result table. Without a mode the container is still
// created, only empty, because the constructor uses rows_ without a null test.
void MatchResultVoice::BuildRows()
{
    const HudGame& game = CurrentHudGame();
    auto rows = std::make_unique<PrimContainer>();
    rows->SetName("RESULT_ROWS");
    GameMode* mode = CurrentGameMode();
    const int local = game.LocalGroup();
    float y = 0.0f;
    if (mode) {
        const std::vector<GroupStats> table = mode->BuildResultTable();
        for (size_t i = 0; i < table.size(); ++i) {
            // The local group's box compares with the personal best and hints at it.
            const bool compare = table[i].group == local && ComparesWithRecords(game.GameType());
            auto row = std::make_unique<EOMGroupStat>(table[i], i == 0, 0xFF000000, compare, compare, false, false);
            row->SetPosition(0.0f, y);
            // The next box starts below this one's real height plus a gap of 2 design units, so
            // boxes of different heights do not overlap.
            y += row->GetSizeVirtual().y + DesignUnitsY(2.0f);
            rows->AddChild(row.release());
        }
    }
    float w = 0.0f, h = 0.0f;
    rows->GetSize(&w, &h);
    rows->SetSize(w, h);
    rows_ = rows.release();
}

// Picks the picture by the same choice as TitleText, so that text and image match. A Multiverse
// match without a FlimbMaster leaves the path empty, which HudImageExists rejects, and the result
// is null.
std::unique_ptr<Primitive> MatchResultVoice::BuildPicture() const
{
    const HudGame& game = CurrentHudGame();
    std::string path;
    if (game.ModeIndex() == kVoiceMultiverseMode) {
        if (const std::optional<FlimbMasterRecord> master = game.CurrentFlimbMaster())
            path = master->images[OutcomeSlot(game.ResultDetail())];
    } else {
        // The pattern's one "%s" takes the group's label; the text is never a format.
        const std::string pattern = game.PickExpression(game.GameType(), game.ResultDetail()).picturePattern;
        // Only the first "%s" is replaced, by cutting the string around its two characters:
        // "x_%s.png" with a group out of range gives "x_all.png". A pattern without "%s" is used
        // as it stands.
        const size_t at = pattern.find("%s");
        const std::string name =
            at == std::string::npos ? pattern : pattern.substr(0, at) + GroupLabel(game.LocalGroup()) + pattern.substr(at + 2);
        path = "Graphics\\Menu\\Eom\\Expressions\\" + name;
    }
    if (!HudImageExists(path))
        return nullptr;
    return std::make_unique<ScreenImage>(path);
}

// Lays out a left column of three buttons of equal width and, to its right, the two larger
// buttons, centred on the column's height.
std::unique_ptr<PrimContainer> MatchResultVoice::BuildButtons()
{
    HudGame& game = CurrentHudGame();
    auto block = std::make_unique<PrimContainer>();
    block->SetName("RESULT_BUTTONS");
    const float margin = DesignUnitsX(6.0f);

    std::vector<std::unique_ptr<VoiceBubbleButton>> left;
    left.push_back(ResultButton("Checkpoint", "checkpoint.png", 45.0f, 1.0f, OnCheckpoint));
    left.push_back(ResultButton("Review", "replay.png", 45.0f, 1.0f, OnReview));
    left.push_back(ResultButton("Rankings", "rankings.png", 45.0f, 1.0f, OnRankings));
    left[0]->SetName("Checkpoint");
    left[1]->SetName("Review");
    left[2]->SetName("Rankings");
    // Without a stored checkpoint for this level there is nothing to offer.
    if (game.Checkpoints(game.LevelName(true)).empty())
        Disable(*left[0]);
    // No review in the Multiverse and Quantum Loop modes.
    if (game.ModeIndex() == kVoiceMultiverseMode || game.ModeIndex() == kVoiceQuantumLoopMode)
        Disable(*left[1]);
    // First pass: find the widest caption, so that the second pass can give the whole column that
    // width.
    float widest = 0.0f;
    for (const auto& button : left)
        widest = std::max(widest, button->GetSizeVirtual().x);
    float y = DesignUnitsY(6.0f);
    for (auto& button : left) {
        button->SetSize(widest, kKeepCoordinate);
        button->SetPosition(margin, y);
        y += button->GetSizeVirtual().y + DesignUnitsY(3.0f);
        block->AddChild(button.release());
    }
    // Takes off the gap added after the last button. The 6 units of top margin are still included,
    // which is why the centring below subtracts them again.
    const float columnHeight = y - DesignUnitsY(3.0f);

    auto again = ResultButton("Play Again", "play_again.png", 70.0f, 1.2f, OnPlayAgain);
    auto next = ResultButton("Continue", "return.png", 70.0f, 1.2f, OnContinue);
    again->SetName("Play Again");
    next->SetName("Continue");
    const float rightHeight = again->GetSizeVirtual().y;
    // With one design unit equal to one virtual unit and heights of 45 and 70, y ends at 150 and
    // columnHeight is 147; (147 - 6 - 70) / 2 is 35.5, so top is 41.5. The max keeps the buttons
    // from rising above the top margin when the column is the shorter side.
    const float top = DesignUnitsY(6.0f) + std::max(0.0f, (columnHeight - DesignUnitsY(6.0f) - rightHeight) / 2.0f);
    float x = margin + widest + DesignUnitsX(12.0f);
    again->SetPosition(x, top);
    x += again->GetSizeVirtual().x + DesignUnitsX(6.0f);
    next->SetPosition(x, top);
    block->AddChild(again.release());
    block->AddChild(next.release());
    float w = 0.0f, h = 0.0f;
    block->GetSize(&w, &h);
    // The left and top margins are already in the children's positions; only the right and bottom
    // ones are added here.
    block->SetSize(w + margin, h + DesignUnitsY(6.0f));
    return block;
}

void MatchResultVoice::Update()
{
    HudGame& game = CurrentHudGame();
    if (!titleShown_) {
        // Set before the HUD is looked up, so the bar is tried once only, even if there is no
        // layer to hold it.
        titleShown_ = true;
        HudWindow* hud = FindHud();
        PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
        if (layer) {
            auto bar = std::make_unique<FlimbsMenuBar>(CutUtf8(game.Level().title, kPopupTextLimit));
            bar->SetName(kTitleBarName);
            bar->enabled = 0;
            float w = 0.0f, h = 0.0f;
            bar->GetSize(&w, &h);
            bar->SetSize(w, h);
            bar->hAlign = kAlignHCentre;
            // Starts its own height above y 0, then slides down to y 0. The animator refers to the
            // bar by pointer, and the layer takes over both.
            bar->SetPosition(500.0f, -h);
            auto slide = std::make_unique<AnimatePosition>(bar.get());
            slide->Start(500.0f, 0.0f, 600);
            layer->AddChild(bar.release());
            layer->AddChild(slide.release());
        }
    }
    // Repeated with every update until a reply has arrived.
    if (!resultsShown_)
        FillComparison();
    VoiceBubble::Update();
}

// Merges the statistics reply into rows that are already on screen, finding them by child name:
// "RANK", "THROBBER" and "STAT_" with the statistic's kind.
void MatchResultVoice::FillComparison()
{
    HudGame& game = CurrentHudGame();
    const std::optional<StatsReply> reply = game.LevelStatsReply(game.LevelName(true));
    // No answer yet: resultsShown_ stays false and the next Update asks again.
    if (!reply)
        return;
    // Set before the merge so that it happens once; a second run would append the world-record
    // line to each tip again.
    resultsShown_ = true;
    if (Primitive* rank = FindChild("RANK"))
        rank->SetText(StringPrintf("%d", reply->rank));
    if (Primitive* throbber = FindChild("THROBBER"))
        throbber->visible = 0;
    if (GameMode* mode = CurrentGameMode()) {
        const GroupStats local = mode->AddEndOfMatchStats(game.LocalGroup());
        for (size_t i = 0; i < local.rows.size(); ++i) {
            const GameStat& row = *local.rows[i];
            // The tip belongs to the EOMGroupStat that holds the item, so an item that is missing
            // or has another parent is skipped. Records pair with rows by position, and skipping a
            // row does not shift that pairing.
            Primitive* item = FindChild(StringPrintf("STAT_%d", row.kind));
            auto* owner = item ? dynamic_cast<EOMGroupStat*>(item->parent) : nullptr;
            if (!owner)
                continue;
            // The record's value goes into a copy of the row, which leaves the player's own
            // statistic unchanged and lets the copy format the value in the manner of its kind.
            std::unique_ptr<GameStat> record = row.Clone();
            if (i < reply->records.size())
                record->value = reply->records[i].value;
            const std::string value =
                row.kind == kStatTime ? FormatGameTime(uint32_t(record->value), true) : record->GetValueText();
            const std::string tip = owner->TipOf(item);
            // The line is added below an existing tip: "Best: 5" becomes "Best: 5", a line break
            // and "World Record: 7". An empty tip gets no leading line break.
            owner->SetTipOf(item, (tip.empty() ? tip : tip + "\n") + TranslateText("World Record") + ": " + value);
        }
    }
    // A new record takes precedence over a tied one; with neither, the constructor's text stays.
    if (ComparesWithRecords(game.GameType()) && description_) {
        if (reply->newRecord)
            description_->SetText(TranslateText("Incredible! You have set a new WORLD RECORD!!"));
        else if (reply->tiedRecord)
            description_->SetText(TranslateText("Some of your stats tied the World Record!"));
    }
}

// The bar is not a child of the bubble and would stay on the HUD if only the bubble closed. Each
// lookup may fail, for instance when the HUD has gone already; the bubble closes regardless.
void MatchResultVoice::Close()
{
    if (HudWindow* hud = FindHud())
        if (PrimContainer* layer = hud->UpperLayer())
            if (Primitive* bar = layer->FindChild(kTitleBarName))
                bar->Deactivate();
    VoiceBubble::Close();
}

// Closes the result first, then opens the checkpoint prompt over the HUD. If the game makes no
// prompt, only the closing happens.
void MatchResultVoice::OnCheckpoint(Primitive*, Button* button)
{
    if (MatchResultVoice* voice = EnclosingResult(button))
        voice->Close();
    if (std::unique_ptr<PrimContainer> prompt = CurrentHudGame().MakeCheckpointPrompt(false, false))
        PositionOverHud(std::move(prompt), true);
}

void MatchResultVoice::OnReview(Primitive*, Button* button)
{
    HudGame& game = CurrentHudGame();
    const std::string level = game.LevelName(true);
    // The session's playback is a file name in the profile's Playbacks folder: anything
    // before the last separator is dropped, and names that could leave the folder refused.
    // A test play from the editor keeps no session: its recording has a name of its own.
    const bool editorTest = game.EditorTestPlay();
    const std::string file = editorTest ? std::string(kEditorTestRecording) + ".flimbs"
                                        : GetFileTitle(game.LastSessionPlayback(level), false);
    // Returns before anything is closed, so the player still has the result pop-up after the
    // message.
    if (file.empty() || file == "." || file == "..") {
        WriteLog("No playback recorded for %s\n", level.c_str());
        game.ShowMessageBox("Error", "Error in playback!");
        return;
    }
    const std::string path = PlaybackFolder() + file;
    // The replay takes the screen: the pop-up and the level's session (its HUD with it) go
    // first, and leaving the replay leads to the planet. The notices still queued behind
    // the pop-up (unlocks, an outro) wait for the planet rather than going with the HUD.
    CarryPendingEndOfLevelPopups();
    if (MatchResultVoice* voice = EnclosingResult(button))
        voice->Close();
    // Closes the session window if one is open under that name and is of the expected type.
    if (auto* session = dynamic_cast<FlimbsGameBase*>(FindOpenWindow("FlimbsGameBase")))
        session->Close();
    // Set before the replay starts, so the way back is known however soon it ends. It depends on
    // where the match came from: the editor or the planet.
    SetPlaybackReturnCallback(editorTest ? OnTestPlaybackEnd : OnPlaybackEnd);
    try {
        game.StartPlayback(path);
    } catch (const std::exception& error) {
        // The replay did not start, so its end action is withdrawn; otherwise it would remain set
        // for a later playback. The pop-up and session are closed by now and are not restored.
        SetPlaybackReturnCallback(nullptr);
        game.ReloadFlimbMasterList();
        WriteLog("%s\n", error.what());
        game.ShowMessageBox("Error", "Error in playback!");
    }
}

void MatchResultVoice::OnPlaybackEnd()
{
    CurrentHudGame().VisitPlanet();
}

void MatchResultVoice::OnTestPlaybackEnd()
{
    // The review of a test play goes back to the editor, as the pop-up's Continue does.
    CurrentHudGame().LoadLevelIntoEditor(kEditorTestLevel);
}

std::string StatisticsSiteOf(const std::string& serviceUrl)
{
    const size_t scheme = serviceUrl.find("://");
    // Rejects a URL without "://" and one with nothing before it.
    if (scheme == std::string::npos || scheme == 0)
        return {};
    // The search starts after the three characters of "://", so their slashes do not count. With
    // no path, query or fragment, end is npos and substr returns the whole URL.
    const size_t end = serviceUrl.find_first_of("/?#", scheme + 3);
    if (end == scheme + 3)
        return {};
    return serviceUrl.substr(0, end);
}

void MatchResultVoice::OnRankings(Primitive*, Button*)
{
    HudGame& game = CurrentHudGame();
    const std::string site = game.StatisticsSite();
    if (site.empty()) {
        WriteLog("Rankings: the game was built without a statistics site\n");
        game.ShowMessageBox(TranslateText("Rankings"),
                            TranslateText("The rankings are not available: this game was built without a statistics site."));
        return;
    }
    // RankingsPath brings the leading slash. If the browser cannot be started, the message shows
    // the full address so that the player can open it by hand.
    const std::string url = site + RankingsPath(game.LevelName(false));
    if (!game.OpenUrl(url))
        game.ShowMessageBox(TranslateText("Rankings"), TranslateText("No web browser could be started for") + "\n" + url);
}

void MatchResultVoice::OnPlayAgain(Primitive*, Button* button)
{
    // The restart opens a new HUD: the notices still queued wait for the planet instead.
    CarryPendingEndOfLevelPopups();
    RestartLevel();
    if (MatchResultVoice* voice = EnclosingResult(button))
        voice->Close();
}

// The order of the tests matters: a test play goes back to the editor whatever is queued, and a
// waiting outro comes before the direct way to the planet.
void MatchResultVoice::OnContinue(Primitive*, Button* button)
{
    HudGame& game = CurrentHudGame();
    if (game.EditorTestPlay()) {
        game.StopMusic();
        game.LoadLevelIntoEditor(game.LevelName(true));
    } else if (EndOfLevelPopupWaits(EndOfLevelPopup::Kind::FinalVideo)) {
        // A beaten FlimbMaster's outro waits behind this pop-up (and any unlock pop-ups):
        // they come in turn, and the outro leads back to the planet.
        CloseParentWindow(nullptr, button);
    } else {
        // The planet replaces the HUD: the notices still queued open over it.
        CarryPendingEndOfLevelPopups();
        // The queue has to be carried over before this call, as the HUD that holds it is replaced.
        game.VisitPlanet();
    }
}

void MatchResultVoice::OnHide(Primitive* parent, Primitive* control)
{
    HidePopupForRestore(parent, control);
}

void MatchResultVoice::OnRestore(Primitive* parent, Button* button)
{
    RestoreHiddenPopup(parent, button);
}
