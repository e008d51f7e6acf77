/*
 * Lays out a contributor table as a tall list of labels and scrolls it through a view under a
 * title. The scroller's constructor stacks one container per section and measures the result into
 * contentHeight, from which the window derives where scrolling ends. On each frame the window
 * moves the offset first and then updates its children, so the scroller fades its labels by their
 * new places. Closing goes through the window's Close, whichever of key, click or timer asks for
 * it.
 */
#include "frontend/menus/Credits.h"

#include "frontend/menus/ScreenLayout.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"

#include <algorithm>

namespace {

constexpr float kEdgeBand = 30.0f; // pixels of the fade band at 768 pixels high

// The label comes back already fitted to its text, because the scroller's constructor reads its
// height to place the next row. It has no parent yet: the caller must add it to a container.
SimpleLabel* MakeLabel(int font, const std::string& text, uint32_t alignment, float scale)
{
    auto* label = new SimpleLabel(font, 0xFFFFFFFFu, alignment, text);
    label->SetScale(scale);
    label->FitToText();
    return label;
}

} // namespace

const std::vector<CreditsSection>& ContributorTable()
{
    // Built on the first call and kept for the rest of the run, so the references handed out stay
    // valid.
    static const std::vector<CreditsSection> table = {
        {"Game Design", {{"The Flimbs Team", "Puzzles and rules"}, {"Level Guild", "Campaign levels"}}},
        {"Programming",
         {{"Engine Crew", "Rasteriser, sound and video"},
          {"Interface Crew", "Menus, HUD and editor"},
          {"Network Crew", "Sessions and transport"},
          {"Simulation Crew", "Flimbs, traps and terrain"}}},
        {"Art and Sound",
         {{"Pixel Workshop", "Generated art"}, {"Tone Workshop", "Generated music and effects"},
          {"Frame Workshop", "Generated video"}}},
        {"Testing", {{"Headless Testers", "Every build, every night"}, {"Fuzzing Farm", "Untrusted input"}}},
        {"Special Thanks",
         {{"Every Player", "For saving the flimbs"}, {"Open Source Libraries", "SDL, libxml2, zlib, Theora, Vorbis"}}},
    };
    return table;
}

CreditsScroller::CreditsScroller()
{
    SetName("CreditsScroller");
    SetSize(1000.0f, kKeepCoordinate);
    float y = 0.0f;
    const float gap = DesignY(30.0f);
    for (const CreditsSection& section : ContributorTable()) {
        auto* block = new PrimContainer;
        block->SetPosition(0.0f, y);
        // The height of 10 is provisional; the real one is set below, once the rows have been
        // stacked.
        block->SetSize(1000.0f, 10.0f);
        AddChild(block);
        SimpleLabel* heading = MakeLabel(5, section.heading, kLabelCentre, 0.75f);
        heading->SetColour(0xFFFFD070u);
        heading->hAlign = kAlignHCentre;
        heading->SetPosition(500.0f, 0.0f);
        block->AddChild(heading);
        float rowY = heading->GetSizeVirtual().y + DesignY(6.0f);
        for (const CreditsEntry& entry : section.entries) {
            SimpleLabel* name = MakeLabel(3, entry.name, kLabelRight, 1.0f);
            name->hAlign = kAlignRight;
            // Names end at 490 and roles begin at 510, which leaves a gutter of 20 units around
            // the centre line at 500.
            name->SetPosition(490.0f, rowY);
            block->AddChild(name);
            SimpleLabel* role = MakeLabel(0, entry.role, kLabelLeft, 1.0f);
            role->SetColour(0xFFCCCCCCu);
            role->SetPosition(510.0f, rowY);
            block->AddChild(role);
            // The taller of the two labels decides the row height, so neither can run into the
            // next row.
            rowY += std::max(name->GetSizeVirtual().y, role->GetSizeVirtual().y) + DesignY(4.0f);
        }
        block->SetSize(1000.0f, rowY);
        y += rowY + gap;
    }
    SimpleLabel* thanks = MakeLabel(5, "Thanks for playing Flimbs!", kLabelCentre, 1.0f);
    thanks->hAlign = kAlignHCentre;
    // y already includes the gap after the last section; it is taken off again before the wider
    // space above the closing line.
    thanks->SetPosition(500.0f, y - gap + DesignY(130.0f));
    AddChild(thanks);
    float width = 0.0f, height = 0.0f;
    GetSize(&width, &height);
    // Measured after the last label is added, since the size follows from the children. Kept in
    // pixels, the unit of the scroll offset that StopOffset compares with it.
    contentHeight = ToPixelsY(height + DesignY(30.0f));
}

void CreditsScroller::Update()
{
    // The band grows with the screen: 30 pixels at a height of 768, 60 at 1536. It is converted to
    // virtual units because the rectangles below use them.
    const float band = Primitive::ToVirtualY(kEdgeBand * float(GetScreenHeight()) / 768.0f);
    const FloatRect view = GetScreenRect();
    for (Primitive* child : Children()) {
        auto* block = dynamic_cast<Container<Primitive>*>(child);
        // Sections are opened up one level so that each label fades by its own position and not
        // the whole section at once. A child that is no container, such as the closing line, is
        // handled as a list of one.
        const std::vector<Primitive*> widgets = block ? block->CopyChildList() : std::vector<Primitive*>{child};
        for (Primitive* widget : widgets) {
            const FloatRect box = widget->GetScreenRect();
            const float fromTop = box.top - view.top;
            const float fromBottom = view.bottom - box.bottom;
            const float nearest = std::min(fromTop, fromBottom);
            float alpha = 255.0f;
            // A label half a band from the nearer edge gets 127; one that touches or crosses the
            // edge has a distance of zero or less and gets 0.
            if (nearest < band)
                alpha = std::clamp(nearest / band * 255.0f, 0.0f, 255.0f);
            widget->SetFlag(uint8_t(alpha), 0);
        }
    }
    PrimContainer::Update();
}

CreditsWindow::CreditsWindow() : SimpleWindow(std::string(), 0x80000000u, 0x80000000u)
{
    outlineColour = 0;
    SetName("CreditsWindow");
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);

    scroller_ = new CreditsScroller;
    auto* title = new SimpleLabel(8, 0xFFFFFFFFu, kLabelCentre, "CREDITS");
    title->FitToText();
    title->hAlign = kAlignHCentre;
    title->SetPosition(500.0f, 300.0f);
    AddChild(title);
    const float titleBottom = title->GetRelativeRectVirtual().bottom;
    scroller_->screenWidth = float(GetScreenWidth());
    scroller_->hAlign = kAlignHCentre;
    // The view runs from the title's bottom edge down to 970, so the title must be fitted and
    // placed before this.
    scroller_->SetSize(1000.0f, 970.0f - titleBottom);
    scroller_->SetPosition(500.0f, titleBottom);
    AddChild(scroller_);
    // The negative offset pushes the list down by the view's height less 10 units, so it starts
    // with just its first 10 units showing at the bottom.
    scroller_->SetScrollOffset(-ToPixelsY(scroller_->GetSizeVirtual().y - 10.0f), kKeepCoordinate);
}

float CreditsWindow::StopOffset() const
{
    // With 1200 pixels of content and a view of 400 this gives 1100, at which the list's end
    // stands 100 pixels below the view's top.
    return scroller_->contentHeight - (scroller_->rect.bottom - scroller_->rect.top) * 0.25f;
}

void CreditsWindow::Update()
{
    if (scroller_->scrollY < StopOffset()) {
        const float step = float(GuiFrameElapsed()) * float(GetScreenHeight()) * 0.035f / 1000.0f;
        // At a height of 1000 pixels a frame of 20 ms moves the list 0.7 pixels. The min ends the
        // last step at the stop offset instead of beyond it.
        scroller_->SetScrollOffset(std::min(scroller_->scrollY + step, StopOffset()), kKeepCoordinate);
    } else if (closeAfterEndMs_ >= 0 && !closing_) {
        atEndMs_ += int(GuiFrameElapsed());
        if (atEndMs_ >= closeAfterEndMs_) {
            // Set before Close so that a further Update cannot close the window a second time.
            closing_ = true;
            Close();
            return;
        }
    }
    SimpleWindow::Update();
}

// The whole click is the credits' own: they close on its release, which then cannot press
// what the screen underneath has at that place.
Primitive* CreditsWindow::OnLeftButton(int, int, int phase)
{
    if (phase == kPhaseUp)
        Close();
    // The press is claimed as well but closes nothing; other phases are passed on.
    return phase == kPhaseDown || phase == kPhaseUp ? this : nullptr;
}

Primitive* CreditsWindow::OnRightButton(int x, int y, int phase)
{
    return OnLeftButton(x, y, phase);
}

int CreditsWindow::OnKey(int value, int, bool, IInputDevice&)
{
    // Values 0 and 2 do not count as a press and are left for others to handle.
    if (value != 0 && value != 2) {
        Close();
        return 1;
    }
    return 0;
}

CreditsWindow* ShowCredits()
{
    // The window is neither opened nor given a close handler here; both are up to the caller.
    return new CreditsWindow;
}
