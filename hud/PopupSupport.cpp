/*
 * Finds pictures for HUD pop-ups, lays out their contents, and opens and closes them. A bubble is
 * shown inside an AnimateAlpha wrapper, and the wrapper is what a HUD layer holds, so closing has
 * to deal with both. FadeOutHudPopup climbs from an inner control to that wrapper, while
 * CloseHudPopups comes down from the layers.
 */
#include "hud/PopupSupport.h"

#include "app/FileManager.h"
#include "app/StringUtil.h"
#include "gui/Animators.h"
#include "gui/Label.h"
#include "gui/UiScale.h"
#include "gui/VoiceBubble.h"
#include "hud/HudWindow.h"

#include <algorithm>

// Accepts a path with or without the "Graphics\" folder, in any letter case: "Menu\a.png" is tried
// as "Graphics\Menu\a.png" first, then as given. False while there is no file manager.
bool HudImageExists(const std::string& path)
{
    if (path.empty() || !fileManager)
        return false;
    const bool graphics = path.size() >= 9 && EqualsNoCase(path.substr(0, 9), "Graphics\\");
    return fileManager->Exists(graphics ? path : "Graphics\\" + path, 0) || fileManager->Exists(path, 0);
}

VoiceBubble* ShowBubbleOverHud(std::unique_ptr<VoiceBubble> bubble, uint32_t fadeMs)
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    // Without a HUD layer the bubble is destroyed on return, as this function still owns it.
    if (!layer)
        return nullptr;
    return ShowBubbleOver(*layer, std::move(bubble), fadeMs, HudGameViewCentreY());
}

VoiceBubble* ShowBubbleOver(PrimContainer& layer, std::unique_ptr<VoiceBubble> bubble, uint32_t fadeMs,
                            float centreY)
{
    if (!bubble)
        return nullptr;
    VoiceBubble* shown = bubble.get();
    // The animator gets the bubble as its target and then, by AddChild, as its child. The plain
    // pointers are taken first because both unique_ptrs are released; the pointer returned does
    // not own the bubble.
    auto fade = std::make_unique<AnimateAlpha>(shown);
    AnimateAlpha* wrapper = fade.get();
    wrapper->AddChild(bubble.release());
    shown->hAlign = kAlignHCentre;
    shown->vAlign = kAlignVCentre;
    shown->SetMargins(kKeepCoordinate, kKeepCoordinate, kKeepCoordinate, kKeepCoordinate);
    // Keeps kPopupBottomRoom design units free at the bottom of the 1000-unit height. Set before
    // Relayout, so that the layout can respect it.
    shown->maxBottom = 1000.0f - DesignUnitsY(kPopupBottomRoom);
    shown->SetPosition(500.0f, centreY);
    shown->Relayout();
    layer.AddChild(fade.release());
    wrapper->Start(AnimateAlpha::kFadeIn, fadeMs);
    return shown;
}

std::unique_ptr<Label> MakeTextBlock(const std::string& text, int fontId, uint32_t colour, float scale,
                                     float widthDesign)
{
    // Scale, wrapping and width are set before the text, because FitToText derives the height from
    // them.
    auto label = std::make_unique<Label>(fontId, colour, kLabelCentre);
    label->SetScale(scale);
    label->SetFit(TextFit::Wrap);
    label->SetSize(DesignUnitsX(widthDesign), kKeepCoordinate);
    label->SetText(CutUtf8(text, kPopupTextLimit));
    label->FitToText();
    return label;
}

// Centres the rows below one another and sizes the box around them. Null rows are skipped in both
// passes and take no gap.
void StackCentred(PrimContainer* box, const std::vector<Primitive*>& rows, float gapDesign, float marginX,
                  float marginY)
{
    const FloatRect own = box->GetMarginsVirtual();
    float widest = 0.0f;
    for (Primitive* row : rows)
        if (row)
            widest = std::max(widest, row->GetSizeVirtual().x);
    const float width = widest + own.left + own.right + 2.0f * DesignUnitsX(marginX);
    float y = own.top + DesignUnitsY(marginY);
    for (Primitive* row : rows) {
        if (!row)
            continue;
        row->hAlign = kAlignHCentre;
        row->vAlign = kAlignTop;
        row->SetPosition(width / 2.0f, y);
        row->UpdateAbsolutePosition();
        y += row->GetSizeVirtual().y + DesignUnitsY(gapDesign);
    }
    // The gap after the last row is taken off again. With unit scale, no margins of the box's own,
    // heights 20 and 30, gap 4 and margin 6, y runs 6, 30, 64 and the height is 64 - 4 + 6 = 66.
    box->SetSize(width, y - DesignUnitsY(gapDesign) + DesignUnitsY(marginY) + own.bottom);
}

void FadeOutHudPopup(Primitive* inside, uint32_t fadeMs)
{
    AnimateAlpha* fade = nullptr;
    Primitive* popup = inside;
    // popup trails one step behind walk, so it ends as the wrapper's direct child, or as the
    // outermost ancestor if there is no wrapper.
    for (Primitive* walk = inside; walk; walk = walk->parent) {
        if ((fade = dynamic_cast<AnimateAlpha*>(walk)))
            break;
        popup = walk;
    }
    const auto close = [](Primitive* wrapper, Primitive* shown) {
        if (auto* container = dynamic_cast<PrimContainer*>(shown))
            container->Close();
        if (wrapper)
            wrapper->Deactivate();
    };
    if (!fade) {
        close(nullptr, popup);
        return;
    }
    // The pointers are captured by value, because this call returns before the fade ends. The
    // pop-up closes first, then its wrapper is deactivated.
    fade->onFinished = [fade, popup, close](Primitive*, Primitive*) { close(fade, popup); };
    fade->Start(AnimateAlpha::kFadeOut, fadeMs);
}

void CloseHudPopups()
{
    HudWindow* hud = FindHud();
    if (!hud)
        return;
    for (PrimContainer* layer : {hud->UpperLayer(), hud->LowerLayer()}) {
        if (!layer)
            continue;
        // Works on a copy, since closing changes the child list; a child that an earlier Close has
        // removed is skipped before it is touched.
        for (Primitive* child : layer->CopyChildList()) {
            if (!layer->HasChild(child))
                continue;
            auto* container = dynamic_cast<PrimContainer*>(child);
            // A fade wrapper closes what it wraps, and goes with it.
            auto* fade = dynamic_cast<AnimateAlpha*>(child);
            if (fade) {
                auto* target = dynamic_cast<PrimContainer*>(fade->Target());
                // The wrapper's target counts only while it is still the wrapper's child;
                // otherwise just the wrapper goes.
                container = target && fade->HasChild(target) ? target : nullptr;
            }
            if (container)
                container->Close();
            // A plain container is left to its own Close; wrappers and children that are not
            // containers are deactivated here.
            if (fade || !container)
                child->Deactivate();
        }
    }
}
