// The match options and the four option operations of the base game mode.
#include "modes/MatchOptions.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/PanelChoosers.h"
#include "gui/PrimContainer.h"
#include "modes/GameMode.h"
#include "modes/GameModifier.h"
#include "modes/MatchEffects.h"
#include "modes/ModeOptionsPanel.h"
#include "modes/ModeServices.h"

namespace {

// Bound once to the object CurrentMatchOptions returns. The functions here read and write that one
// object whichever GameMode they run on, so the options do not belong to a single mode instance.
MatchOptions& g_options = CurrentMatchOptions();
bool g_announcementsSuppressed = false;

struct FlagOption {
    const char* key;
    bool MatchOptions::*field;
    const char* announcement; // prefix of the chat line when the panel changes it; null: none
};

// The check boxes that ApplyOptionChange stores. Each key must equal the control's name from
// BeginOptionsPanel and the element name in ReadOptions; sticky_gibs, for instance, has no row
// here and no control on the base panel, so it changes through ReadOptions.
constexpr FlagOption kPanelFlags[] = {
    {"allow_paint", &MatchOptions::allowPaint, "Flimb statues are now "},
    {"allow_stun", &MatchOptions::allowStun, "Flimb stunning is now "},
    {"double_fall", &MatchOptions::doubleFall, "Double fall distance is now "},
    {"shatter_doppel", &MatchOptions::shatterDoppel, "Shatter doppel on nova is now "},
};

// The option's element in the node, else in the defaults; null (and a log line) when
// neither has it.
xmlNode* FindOption(xmlNode* node, xmlNode* defaults, const char* key)
{
    // The node's own element wins even when its text is empty or invalid; the defaults are
    // consulted only when the element is absent.
    if (xmlNode* found = XmlGetChild(XmlChildren(node), key))
        return found;
    if (xmlNode* found = XmlGetChild(XmlChildren(defaults), key))
        return found;
    WriteLog("WARNING: game mode option [%s] not found in level and in defaults; kept\n", key);
    return nullptr;
}

void ReadFlagImpl(xmlNode* node, xmlNode* defaults, const char* key, bool& value)
{
    if (xmlNode* element = FindOption(node, defaults, key))
        value = IsTrueText(XmlNodeText(element));
}

void ReadNumberImpl(xmlNode* node, xmlNode* defaults, const char* key, int32_t& value)
{
    xmlNode* element = FindOption(node, defaults, key);
    if (!element)
        return;
    const std::string text = XmlNodeText(element);
    // Zero is assigned explicitly on failure, so the result does not depend on what ParseInt
    // leaves in value.
    if (!ParseInt(text, value)) {
        WriteLog("WARNING: game mode option [%s] is no number [%s]; read as 0\n", key, text.c_str());
        value = 0;
    }
}

// Looks the mode up when the event arrives instead of remembering the one that built the panel, so
// a control that outlives its mode holds no stale pointer to it. Without a current mode the change
// is dropped.
void OnOptionControlChanged(Primitive*, Primitive* control)
{
    if (GameMode* mode = CurrentGameMode())
        mode->ApplyOptionChange(control);
}

void Announce(const std::string& text, bool chatLine)
{
    // Suppression silences only the chat: ApplyOptionChange has already stored the value by now
    // and still sends the state afterwards.
    if (g_announcementsSuppressed)
        return;
    if (chatLine)
        CurrentMatchEffects().SendChatLine(text);
    else
        CurrentMatchEffects().SendChat(text);
}

} // namespace

void AnnounceOptionFlag(const std::string& prefix, bool value)
{
    Announce(TranslateText(prefix) + (value ? "ENABLED" : "DISABLED"), false);
}

void ReadOptionFlag(xmlNode* node, xmlNode* defaults, const char* key, bool& value)
{
    ReadFlagImpl(node, defaults, key, value);
}

void ReadOptionNumber(xmlNode* node, xmlNode* defaults, const char* key, int32_t& value)
{
    ReadNumberImpl(node, defaults, key, value);
}

void ResetMatchOptions()
{
    // Assigns through the reference, which puts every member back to its default initializer. The
    // console value must be read after this, or the assignment would overwrite it; without a
    // registered variable it is 0.
    g_options = MatchOptions{};
    const ConsoleParam* statsMatch = ConsoleParam::Find("statsmatch");
    g_options.statsMatch = statsMatch ? statsMatch->GetInt() : 0;
}

void SetOptionAnnouncementsSuppressed(bool suppressed)
{
    g_announcementsSuppressed = suppressed;
}

bool OptionAnnouncementsSuppressed()
{
    return g_announcementsSuppressed;
}

const std::array<const char*, 10>& MorphNames()
{
    // The position is the stored doublespeed_morph value: 0 is Clob, 9 is Lop, and -1 stands for
    // none. Reordering the names would change the meaning of options already saved in level files.
    static const std::array<const char*, 10> names = {"Clob", "Mold", "Nova",   "Drill",   "Gulp",
                                                      "Doppel", "Puff", "Spin", "Atomize", "Lop"};
    return names;
}

const std::array<const char*, 11>& MatchOptionKeys()
{
    static const std::array<const char*, 11> keys = {
        "allow_paint",    "allow_stun", "double_fall",     "sticky_gibs",    "explosion_physics", "explosion_mag",
        "exploding_gibs", "contagious_nova", "statsmatch", "shatter_doppel", "doublespeed_morph"};
    return keys;
}

void GameMode::WriteOptions(xmlNode* node)
{
    if (!node)
        return;
    const MatchOptions& o = g_options;
    // Paired by position with MatchOptionKeys, so a new option needs the same place in both lists
    // and a larger size in both; index 5, for example, is explosion_mag. Flags become 0 or 1, and
    // the flag reader accepts "1" as true.
    const int values[11] = {o.allowPaint,     o.allowStun,    o.doubleFall,      o.stickyGibs,
                            o.explosionPhysics, o.explosionMag, o.explodingGibs, o.contagiousNova,
                            o.statsMatch,     o.shatterDoppel, o.doubleSpeedMorph};
    for (size_t i = 0; i < MatchOptionKeys().size(); ++i)
        XmlAddChildInt(node, MatchOptionKeys()[i], values[i]);
}

bool GameMode::IsOptionKey(const std::string& key) const
{
    // Compares text, not pointers, and is case-sensitive. ReadOptions uses the answer only to
    // warn; an unknown element does not stop the others from being read.
    for (const char* known : MatchOptionKeys())
        if (key == known)
            return true;
    return false;
}

void GameMode::ReadOptions(xmlNode* node, xmlNode* defaults)
{
    // Drops the modifiers of an earlier read first, so that reading again replaces them instead of
    // adding a second set.
    modifiers.clear();
    for (xmlNode* child = XmlChildren(node); child; child = XmlNext(child)) {
        const std::string key = XmlName(child);
        if (!key.empty() && !IsOptionKey(key))
            WriteLog("WARNING: unknown game mode option [%s] ignored\n", key.c_str());
    }
    MatchOptions& o = g_options;
    ReadOptionFlag(node, defaults, "allow_paint", o.allowPaint);
    ReadOptionFlag(node, defaults, "allow_stun", o.allowStun);
    ReadOptionFlag(node, defaults, "double_fall", o.doubleFall);
    ReadOptionFlag(node, defaults, "sticky_gibs", o.stickyGibs);
    ReadOptionFlag(node, defaults, "explosion_physics", o.explosionPhysics);
    ReadOptionNumber(node, defaults, "explosion_mag", o.explosionMag);
    ReadOptionFlag(node, defaults, "exploding_gibs", o.explodingGibs);
    ReadOptionFlag(node, defaults, "contagious_nova", o.contagiousNova);
    // Stored for the match only: a level file or another player never sets the console
    // variable; the host's lobby does. Absent everywhere, the console variable's value stands.
    if (XmlGetChild(XmlChildren(node), "statsmatch") || XmlGetChild(XmlChildren(defaults), "statsmatch"))
        ReadOptionNumber(node, defaults, "statsmatch", o.statsMatch);
    ReadOptionFlag(node, defaults, "shatter_doppel", o.shatterDoppel);
    ReadOptionNumber(node, defaults, "doublespeed_morph", o.doubleSpeedMorph);
    // Valid values run from -1 to 9. A 10, for example, would index past the end of MorphNames, so
    // it is turned into -1 here.
    if (o.doubleSpeedMorph < -1 || o.doubleSpeedMorph >= int32_t(MorphNames().size())) {
        WriteLog("WARNING: doublespeed_morph %d names no morph; none runs at double speed\n", o.doubleSpeedMorph);
        o.doubleSpeedMorph = -1;
    }
    MatchEffects& effects = CurrentMatchEffects();
    // All options are stored by this point; without an open HUD only the modifiers are left out,
    // and the list stays empty.
    if (!effects.IsHudOpen())
        return;
    for (const auto& [wanted, type] : {std::pair{o.allowPaint, GameModifier::kStatue},
                                       std::pair{o.allowStun, GameModifier::kStun}}) {
        if (!wanted)
            continue;
        std::unique_ptr<GameModifier> modifier = GameModifier::Make(type);
        if (!modifier)
            continue;
        // Set before attaching, so the effects receive the modifier already marked as not visible.
        modifier->visible = 0;
        // The effects get a plain pointer while the mode's list keeps ownership. Moving the
        // unique_ptr into the list leaves the object at the same address.
        effects.AttachModifier(modifier.get());
        modifiers.push_back(std::move(modifier));
    }
}

// Stores the value of a changed panel control, found by the control's name, announces it and sends
// the resulting options on. A null control does nothing.
void GameMode::ApplyOptionChange(Primitive* control)
{
    if (!control)
        return;
    const std::string& key = control->name;
    for (const FlagOption& flag : kPanelFlags) {
        if (key != flag.key)
            continue;
        const bool now = control->IsChecked();
        // Read before the store, so that a box reporting the value it already had causes no chat
        // line.
        const bool before = g_options.*flag.field;
        g_options.*flag.field = now;
        if (now != before)
            Announce(TranslateText(flag.announcement) + (now ? "ENABLED" : "DISABLED"), false);
    }
    if (key == "doublespeed_morph") {
        auto* combo = dynamic_cast<ComboBox*>(control);
        // Item 0 is "None" and item n is morph n - 1: item 3 stores 2, Nova, and item 10 stores 9,
        // Lop. Anything outside 0 to 10, such as -1, leaves the option as it was.
        const int item = combo ? combo->GetSelection() : control->GetIntValue();
        if (item >= 0 && item <= int(MorphNames().size())) {
            g_options.doubleSpeedMorph = item - 1;
            Announce(item == 0 ? TranslateText("Double speed morphs are DISABLED.")
                               : TranslateText("The ") + MorphNames()[size_t(item - 1)] +
                                     TranslateText(" Morph is now DOUBLE SPEED."),
                     true);
        }
    }
    // Reached for every non-null control, even when its key matched nothing above or its value did
    // not change. The whole option set is sent, not just the one change.
    MatchEffects& effects = CurrentMatchEffects();
    if (effects.HasGameClient())
        effects.SendGameModeState(WriteModeStateDocument(*this));
}

// Builds the rows of the base options and returns with the layout still open, so more rows can be
// added before Finish. The engine refers to the container by plain pointer; moving the result
// keeps that valid, because only the unique_ptrs move.
ModeOptionsPanel GameMode::BeginOptionsPanel()
{
    ModeOptionsPanel built;
    built.panel = std::make_unique<PrimContainer>();
    built.engine = std::make_unique<FlimbsLayoutEngine>(built.panel.get());
    FlimbsLayoutEngine& engine = *built.engine;
    engine.SetMargins(0.0f, 0.0f, 0.0f, 0.0f);
    engine.SetCaptionWidth(250.0f);
    const MatchOptions& o = g_options;
    built.AddCheckBox("allow_paint", "Allow statues",
                      "Allow players to place down flimb statues by pressing 7 on the keyboard.", o.allowPaint);
    engine.AddGap(3.0f);
    built.AddCheckBox("allow_stun", "Allow stunning",
                      "Allow players to stun other players flimbs by pressing 8 on the keyboard", o.allowStun);
    built.AddCheckBox("shatter_doppel", "Shatter Doppel", "Going nova near a doppeled flimb will shatter the doppel.",
                      o.shatterDoppel);
    built.AddCheckBox("double_fall", "Double fall", "Allow flimbs to fall twice as far before splat.", o.doubleFall);
    engine.AddCaption(TranslateText("Double Speed"), "doublespeed_morph");
    if (ComboBox* combo = engine.AddComboBox("doublespeed_morph", nullptr)) {
        combo->AddItem(TranslateText("None"), 0);
        for (size_t i = 0; i < MorphNames().size(); ++i)
            combo->AddItem(MorphNames()[i], int(i) + 1);
        // The reverse of the mapping in ApplyOptionChange: -1 selects item 0, and 2 selects item
        // 3.
        combo->SetSelection(o.doubleSpeedMorph + 1, false);
        // Installed after the initial selection, so filling the box cannot be taken for a player's
        // change. The lambda is needed because the box passes a ComboBox pointer where the shared
        // handler takes a Primitive pointer.
        combo->onChange = [](Primitive* parent, ComboBox* box) { OnOptionControlChanged(parent, box); };
        engine.SetTip(combo, TranslateText("Select a morph to double speed."));
    }
    return built;
}

// The caller's layout engine is ignored; the panel is laid out by its own.
std::unique_ptr<PrimContainer> GameMode::BuildOptionsPanel(LayoutEngine*)
{
    ModeOptionsPanel built = BeginOptionsPanel();
    return built.Finish();
}

// Defined where PrimContainer and FlimbsLayoutEngine are complete types, which unique_ptr needs in
// order to delete them.
ModeOptionsPanel::ModeOptionsPanel() = default;
ModeOptionsPanel::~ModeOptionsPanel() = default;
ModeOptionsPanel::ModeOptionsPanel(ModeOptionsPanel&&) noexcept = default;
ModeOptionsPanel& ModeOptionsPanel::operator=(ModeOptionsPanel&&) noexcept = default;

// Takes caption and tip untranslated and translates them here. The key must be the option's name,
// since ApplyOptionChange recognizes the control by it.
void ModeOptionsPanel::AddCheckBox(const char* key, const char* caption, const char* tip, bool checked)
{
    engine->AddCaption(TranslateText(caption), key);
    CheckBox* box = engine->AddCheckBox(key, checked);
    if (!box)
        return;
    box->onChange = OnOptionControlChanged;
    engine->SetTip(box, TranslateText(tip));
}

// Changes arrive in ApplyOptionChange like those of the other controls, but the base version has
// no branch for group choices: for a key it does not know it stores nothing and only sends the
// state.
void ModeOptionsPanel::AddGroupChoice(const char* key, const char* caption, const char* tip, int group)
{
    engine->AddCaption(TranslateText(caption), key);
    GroupChooser* chooser = engine->AddGroupChooser(key, group, false);
    if (!chooser)
        return;
    chooser->onChange = [](Primitive* parent, ComboBox* box) { OnOptionControlChanged(parent, box); };
    engine->SetTip(chooser, TranslateText(tip));
}

std::unique_ptr<PrimContainer> ModeOptionsPanel::Finish()
{
    engine->Finish();
    engine->FitContainer();
    // The engine works on the panel through a plain pointer, so it is destroyed before the panel
    // is handed over. Call Finish once: afterwards both members are null.
    engine.reset();
    return std::move(panel);
}

std::string WriteModeStateDocument(GameMode& mode)
{
    XmlDocument doc = XmlNewDocument("game-mode-state");
    mode.WriteOptions(XmlNewChild(XmlRoot(doc.get()), "gamemode_data"));
    return XmlDocumentText(doc.get());
}

bool ReadModeStateDocument(GameMode& mode, const std::string& xml)
{
    XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "game-mode-state");
    xmlNode* root = XmlRoot(doc.get());
    if (!root || XmlName(root) != "game-mode-state") {
        WriteLog("ERROR: game mode options are no game-mode-state document; ignored\n");
        return false;
    }
    xmlNode* options = XmlGetChild(XmlChildren(root), "gamemode_data");
    if (!options) {
        WriteLog("ERROR: game-mode-state without gamemode_data; ignored\n");
        return false;
    }
    // With no defaults, an option missing from the document keeps its present value and logs a
    // warning; a missing statsmatch is skipped without one.
    mode.ReadOptions(options, nullptr);
    return true;
}

std::unique_ptr<PrimContainer> EmbedOptionsPanel()
{
    GameMode* mode = CurrentGameMode();
    if (!mode)
        return nullptr;
    auto container = std::make_unique<PrimContainer>();
    FlimbsLayoutEngine engine(container.get());
    std::unique_ptr<PrimContainer> panel = mode->BuildOptionsPanel(&engine);
    if (panel) {
        float width = 0.0f, height = 0.0f;
        panel->GetSize(&width, &height);
        panel->SetPosition(0.0f, 0.0f);
        // Ownership passes to the container. A mode that returns no panel leaves the container
        // empty, which differs from the null returned when there is no mode.
        container->AddChild(panel.release());
        container->SetSize(width, height);
    }
    return container;
}
