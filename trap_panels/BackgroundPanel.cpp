// The background trap's property panel in the level editor, and choosing its image.
#include "app/LanguageTexts.h"
#include "trap_panels/TrapPanels.h"
#include "world/GameHooks.h"
#include "gui/LayoutPanel.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapTrap.h"
#include "traps_flow/BackgroundTrap.h"

#include <algorithm>
#include <string>

namespace {

// Moving the distance slider applies the whole panel at once.
void OnDistanceMoved(Primitive* /*parent*/, Primitive* slider)
{
    // The panel is found from the slider itself, as the parent argument is not used.
    LayoutPanel* panel = LayoutPanel::Of(slider);
    // In the editor every selected object takes it, as a recorded change.
    if (panel && LevelEditorOpen() && !GetSelectedObjects().empty()) {
        // Returning here keeps the edited trap from being applied a second time by the code below.
        ApplyPanelChange(nullptr, slider);
        return;
    }
    // With the editor closed or nothing selected, only the trap being edited takes the change.
    if (auto* layer = dynamic_cast<BackgroundTrap*>(Trap::EditedTrap()); layer && panel)
        ApplyTrapPanel(*layer, panel);
}

// "Set Image": the chosen file becomes the image of every selected background trap.
void OnSetImage(Primitive* parent, Button* /*button*/)
{
    auto* layer = dynamic_cast<BackgroundTrap*>(Trap::EditedTrap());
    LayoutPanel* panel = LayoutPanel::Of(parent);
    if (!layer || !panel)
        return;
    // The chooser opens at the layer's present image, unless there is none or its path contains
    // the cache folder; then it opens at the graphics folder.
    const std::string start =
        !layer->back_image.empty() && layer->back_image.find("Cache\\") == std::string::npos ? layer->back_image
                                                                                           : "Graphics\\";
    OpenEditorFileChooser(ChooserKind::Image, TranslateText("Select Image"), start, [panel](const ChosenFile& chosen) {
        // The tick is set before the loop because ApplyTrapPanel reads the panel back into each
        // layer. With the old tick still showing, it would overwrite the animating value set
        // below.
        panel->SetChecked("animated", chosen.animation);
        // The selection is read when the chooser reports its file, so the image goes to what is
        // selected then, not to what was selected when the button was pressed.
        for (MapObject* object : GetSelectedObjects()) {
            auto* placed = dynamic_cast<MapTrap*>(object);
            auto* chosenLayer = placed ? dynamic_cast<BackgroundTrap*>(placed->GetTrap()) : nullptr;
            // A mixed selection is allowed; objects that are not background traps are passed over.
            if (!chosenLayer)
                continue;
            if (chosen.animation) {
                chosenLayer->animating = 1;
                // These are the limits Apply uses too: 8 to 256 for each side of a frame and 1 to
                // 60 for the rate. A frame 512 wide is cut to 256.
                chosenLayer->frame_x = std::clamp(chosen.frameWidth, 8, 256);
                chosenLayer->frame_y = std::clamp(chosen.frameHeight, 8, 256);
                chosenLayer->fps = static_cast<uint8_t>(std::clamp(chosen.frameRate, 1, 60));
            } else {
                chosenLayer->animating = 0;
            }
            // The animation fields are filled in first, so they are in place when the image is
            // set.
            chosenLayer->SetImage(chosen.filename.c_str());
            ApplyTrapPanel(*chosenLayer, panel);
            RefreshObjectPanel(object);
        }
    });
}

void OnConvert(Primitive* /*parent*/, Button* /*button*/)
{
    ConvertEditorSelection();
}

} // namespace

template <>
struct KindPanel<BackgroundTrap> {
    static std::unique_ptr<LayoutPanel> Build(BackgroundTrap& trap);
    static bool Apply(BackgroundTrap& trap, LayoutPanel* panel);
};

namespace {

// The constant exists for the call in its initialiser, which runs during static initialisation.
// Nothing here reads its value, hence the attribute.
[[maybe_unused]] const bool kBackgroundTrapPanelFiled = FileKindPanel<BackgroundTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<BackgroundTrap>::Build(BackgroundTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // Unlike the other fields, this one has a handler for movement, so dragging it applies the
    // panel without any button.
    panel->AddSlider(TranslateText("Distance"), "z_dist", static_cast<float>(trap.z_dist), 1024.0f, -256.0f,
                     TranslateText("Depth of background"), &OnDistanceMoved);
    panel->AddCheckBox(TranslateText("Circle Rotate"), "circle_rotate", trap.circle_rotate != 0,
                       TranslateText("Position tiling in a circle instead of square"));
    panel->AddTextField(TranslateText("Tile X"), "tile_x", "%d", trap.tile_x, std::string());
    panel->AddTextField(TranslateText("Tile Y"), "tile_y", "%d", trap.tile_y, std::string());
    panel->AddTextField(TranslateText("Blur"), "blur_sigma", "%0.2f", trap.blur_sigma, std::string());
    panel->AddCheckBox(TranslateText("Bleed"), "blur_bleed", trap.blur_bleed != 0, std::string());
    panel->AddLabel(TranslateText("Clip Margin"));
    panel->AddTextField(TranslateText("Left"), "margin_left", "%d", trap.margin_left, std::string());
    panel->AddTextField(TranslateText("Right"), "margin_right", "%d", trap.margin_right, std::string());
    panel->AddTextField(TranslateText("Top"), "margin_top", "%d", trap.margin_top, std::string());
    panel->AddTextField(TranslateText("Bottom"), "margin_bottom", "%d", trap.margin_bottom, std::string());
    panel->AddCheckBox(TranslateText("Animated"), "animated", trap.animating != 0,
                       TranslateText("The image is an animation with multiple frames"));
    panel->AddCheckBox(TranslateText("Minimap"), "minimap", trap.minimap != 0,
                       TranslateText("Show this image on the minimap"));
    panel->AddTextField(TranslateText("Frame Size"), "frame_x", "%d", trap.frame_x, std::string());
    // The empty caption leaves this field under the Frame Size caption of the one before it: the
    // two hold the width and height.
    panel->AddTextField(std::string(), "frame_y", "%d", trap.frame_y, std::string());
    panel->AddTextField(TranslateText("FPS"), "fps", "%d", trap.fps, TranslateText("Frames per second"));
    panel->AddTextField(TranslateText("Frame"), "start_frame", "%d", trap.start_frame,
                        TranslateText("Starting frame for this animation"));
    panel->AddCheckBox(TranslateText("Play on load"), "play_on_load", trap.play_on_load != 0,
                       TranslateText("Should this animation start playing when the level loads"));
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddCheckBox(TranslateText("Hint"), "hint", trap.hint != 0, std::string());
    panel->AddCheckBox(TranslateText("Always Show"), "always_render", trap.always_render != 0,
                       TranslateText("Show even if background images are turned off"));
    panel->AddButton(TranslateText("Set Image"), "Set Image", &OnSetImage);
    panel->AddButton(TranslateText("Convert"), "Convert", &OnConvert);
    return panel;
}

bool KindPanel<BackgroundTrap>::Apply(BackgroundTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("z_dist", trap.z_dist);
    // The old blur settings are kept before anything is read, because the end of the method
    // compares them with the new ones to choose how the image is refreshed.
    const float oldSigma = trap.blur_sigma;
    const uint8_t oldBleed = trap.blur_bleed;
    // An animated layer loses the bleed.
    if (panel->ReadChecked("animated", trap.animating) && trap.animating) {
        // Both the tick and the field are cleared. The bleed is read from the panel again further
        // down, so clearing the field alone would let an old tick bring it back.
        panel->SetChecked("blur_bleed", false);
        trap.blur_bleed = 0;
    }
    if (panel->ReadFloat("blur_sigma", trap.blur_sigma, 0.0f, 20.0f))
        trap.blur_sigma = std::clamp(trap.blur_sigma, 0.0f, 20.0f);
    panel->ReadChecked("blur_bleed", trap.blur_bleed);
    // Reads one whole number and limits it, leaving the field alone when the read fails. The field
    // is passed by reference, so the trap is changed directly: a tile count of 0 becomes 1 and a
    // margin of -4 becomes 0.
    const auto readClamped = [panel](const char* key, int32_t& field, int32_t lowest, int32_t highest) {
        if (panel->ReadInt(key, field))
            field = std::clamp(field, lowest, highest);
    };
    readClamped("tile_x", trap.tile_x, 1, BackgroundTrap::kMostTiles);
    readClamped("tile_y", trap.tile_y, 1, BackgroundTrap::kMostTiles);
    readClamped("frame_x", trap.frame_x, 8, 256);
    readClamped("frame_y", trap.frame_y, 8, 256);
    readClamped("margin_left", trap.margin_left, 0, BackgroundTrap::kMostMargin);
    readClamped("margin_right", trap.margin_right, 0, BackgroundTrap::kMostMargin);
    readClamped("margin_top", trap.margin_top, 0, BackgroundTrap::kMostMargin);
    readClamped("margin_bottom", trap.margin_bottom, 0, BackgroundTrap::kMostMargin);
    // The rate is stored in a single byte, so it is read and clamped as a wider number first. A
    // typed 300 then becomes 60; narrowed before the clamp, it would have wrapped to 44.
    int32_t rate = trap.fps;
    if (panel->ReadInt("fps", rate))
        trap.fps = static_cast<uint8_t>(std::clamp(rate, 1, 60));
    panel->ReadChecked("play_on_load", trap.play_on_load);
    panel->ReadChecked("circle_rotate", trap.circle_rotate);
    panel->ReadInt("start_frame", trap.start_frame);
    panel->ReadChecked("hint", trap.hint);
    panel->ReadChecked("always_render", trap.always_render);
    panel->ReadChecked("minimap", trap.minimap);
    // The starting frame keeps the number as read, while the current frame gets a copy limited to
    // one byte: 300 gives 255 and -1 gives 0. Each apply thus puts the layer back on its starting
    // frame.
    trap.frame = static_cast<uint8_t>(std::clamp(trap.start_frame, 0, 255));
    // The condition covers both flags, so a layer that is not animated does not play even with
    // play on load ticked. Applying the panel also starts or stops playback to match.
    trap.playing = trap.animating && trap.play_on_load ? 1 : 0;
    // Only a changed blur or bleed goes through SetImage; other edits just have the frame size
    // applied. A bleed dropped because the layer became animated counts as a change, since the old
    // value was saved before it was cleared.
    if (trap.blur_sigma != oldSigma || trap.blur_bleed != oldBleed)
        trap.SetImage(nullptr);
    else
        trap.ApplyFrameSize();
    return true;
}
