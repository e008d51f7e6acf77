/*
 * Lists the controls now on screen and works out which one a press at a point would reach, then
 * writes the list as tab-separated text. CollectDrawnControls walks the windows from back to front
 * through Collect, narrowing a clip box on the way down. For each listed control or grid row,
 * PressTargetAt walks from the top down through ReachIn to tell whether something covers its
 * centre. The result is a snapshot whose primitive pointers are not owned.
 */
#include "gui/DrawnLayout.h"

#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Container.h"
#include "gui/DataGridView.h"
#include "gui/EditBox.h"
#include "gui/ListBox.h"
#include "gui/PlanetScene.h"
#include "gui/ScrollBar.h"
#include "gui/SliderBar.h"
#include "gui/ToolTip.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"

#include <algorithm>
#include <cmath>

namespace {

using GuiContainer = Container<Primitive>;

bool Usable(const Primitive* window) { return window->active && window->visible && window->enabled; }

// The kinds of control that take a press inside their rectangle; other leaves (pictures,
// labels) let it through to what lies under them; a planet only on one of its bodies.
bool TakesPress(Primitive* leaf, int x, int y)
{
    if (auto* planet = dynamic_cast<PlanetScene*>(leaf))
        return planet->TakesPressAt(x, y);
    return dynamic_cast<Button*>(leaf) || dynamic_cast<CheckBox*>(leaf) || dynamic_cast<EditBox*>(leaf) ||
           dynamic_cast<ListBox*>(leaf) || dynamic_cast<ScrollBar*>(leaf) || dynamic_cast<ComboBox*>(leaf) ||
           dynamic_cast<GraphicSliderBar*>(leaf);
}

// Depth-first search for the node that takes a press, topmost child first. A leaf answers only for
// itself; a container answers after its children have declined. Null lets the caller try what lies
// underneath.
Primitive* ReachIn(Primitive* node, int x, int y)
{
    auto* container = dynamic_cast<GuiContainer*>(node);
    if (!container)
        return node->PointInRect(x, y) && TakesPress(node, x, y) ? node : nullptr;
    const uint32_t flags = container->containerFlags;
    // A disabled container hides its children from the press. It lets the press through even over
    // its own area, unless it is modal.
    if (flags & kContainerDisabled)
        return (flags & kContainerModal) ? node : nullptr;
    const bool inside = container->PointInRect(x, y);
    for (Primitive* child : container->ChildrenTopFirst()) {
        if (!child->visible || !child->enabled || !child->active)
            continue;
        // A child that is not clipped to its parent can be reached outside the parent's rectangle,
        // so the search cannot stop early when the point is outside.
        if (child->clipToParent && !inside)
            continue;
        if (Primitive* hit = ReachIn(child, x, y))
            return hit;
    }
    // Tested before inside, because a modal container also answers for points outside its
    // rectangle.
    if (flags & kContainerModal)
        return node;
    if (inside)
        return (flags & kContainerTransparent) ? nullptr : node;
    return nullptr;
}

struct ClipBox {
    float left, top, right, bottom;
    ClipBox Meet(const ClipBox& other) const
    {
        // Boxes that do not overlap give a right below left or a bottom above top; Empty reports
        // that as empty too.
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    bool Empty() const { return right - left < 1.0f || bottom - top < 1.0f; }
};

ClipBox BoxOf(const FloatRect& r) { return {r.left, r.top, r.right, r.bottom}; }

ClipBox BoxOf(const GuiViewport& v)
{
    return {float(v.X), float(v.Y), float(v.X) + float(v.Width), float(v.Y) + float(v.Height)};
}

// Decides what is worth listing: a showing tooltip, or a node with a widget type, a name or, for
// leaves only, some text. An unnamed container of type 0 is skipped, but Collect still visits its
// children.
bool IsControl(Primitive* node, bool container)
{
    if (auto* tip = dynamic_cast<ToolTip*>(node))
        return tip->IsShowing();
    if (node->GetWidgetType() != 0)
        return true;
    if (!node->name.empty())
        return true;
    return !container && !node->GetText().empty();
}

// A grid's rows as a person sees them: each row drawn wholly inside what is seen of the grid,
// named "<grid>.row<position>", its cells' texts as the caption.
void CollectGridRows(DataGridView& grid, const std::string& window, const ClipBox& seen, bool enabled,
                     std::vector<DrawnControl>& out)
{
    const float height = grid.RowHeight();
    // A row height near zero would never bring the loop to the bottom edge, and it would list all
    // remaining rows.
    if (height < 1.0f)
        return;
    float top = grid.rect.top + grid.HeaderHeight();
    for (int position = grid.FirstVisibleRow(); const DataRowBase* row = grid.RowAt(position); ++position, top += height) {
        const ClipBox box{grid.rect.left, top, grid.rect.right, top + height};
        // Later rows lie lower still, so the first one cut at the bottom ends the loop. A row cut
        // at the top is only skipped, since the next may fit.
        if (box.bottom > seen.bottom || box.bottom > grid.rect.bottom)
            break;
        if (box.top < seen.top || box.left < seen.left - 1.0f || box.right > seen.right + 1.0f)
            continue;
        DrawnControl control;
        control.primitive = &grid;
        control.window = window;
        // The position counts rows as filtered and sorted, so a row's name changes when the order
        // does.
        control.name = grid.name + ".row" + std::to_string(position);
        // Cells are joined in column order, for example "Ann | 12 | 3.50".
        for (size_t c = 0; c < grid.ColumnCount(); ++c)
            control.caption += (c ? " | " : "") + grid.Column(c)->CellText(*row);
        control.left = int(std::floor(box.left));
        control.top = int(std::floor(box.top));
        control.right = int(std::ceil(box.right));
        control.bottom = int(std::ceil(box.bottom));
        control.enabled = enabled;
        const Primitive* reached = PressTargetAt(int((box.left + box.right) / 2), int((box.top + box.bottom) / 2));
        control.uncovered = reached && grid.IsSelfOrAncestorOf(reached);
        out.push_back(std::move(control));
    }
}

// Lists the node when some of it is seen, then goes on to its children in either case, as a child
// may be drawn outside its parent. A node is enabled only if all the nodes above it are.
void Collect(Primitive* node, const std::string& window, const ClipBox& clip, bool enabledAbove,
             std::vector<DrawnControl>& out)
{
    auto* container = dynamic_cast<GuiContainer*>(node);
    const ClipBox own = BoxOf(node->rect);
    const ClipBox seen = own.Meet(clip);
    const bool enabled = enabledAbove && node->enabled;
    if (!seen.Empty() && IsControl(node, container != nullptr)) {
        DrawnControl control;
        control.primitive = node;
        control.window = window;
        control.name = node->name;
        // A tooltip is listed while it shows, with the text it shows.
        const auto* tip = dynamic_cast<ToolTip*>(node);
        control.caption = tip ? tip->ShownText() : node->GetText();
        if (tip && control.name.empty())
            control.name = "tooltip";
        control.widgetType = node->GetWidgetType();
        control.container = container != nullptr;
        // Rounded outwards to whole pixels: 10.4 to 20.2 becomes 10 to 21.
        control.left = int(std::floor(seen.left));
        control.top = int(std::floor(seen.top));
        control.right = int(std::ceil(seen.right));
        control.bottom = int(std::ceil(seen.bottom));
        // Less than a pixel clipped away (rounding of the clip viewports) does not count.
        control.whole = seen.left <= own.left + 1.0f && seen.top <= own.top + 1.0f &&
                        seen.right >= own.right - 1.0f && seen.bottom >= own.bottom - 1.0f;
        control.enabled = enabled;
        // Tests the centre of the visible part, not of the whole control. The node counts as
        // uncovered when the press ends in it or in something inside it, so a plain label or
        // picture, which takes no press, gets false.
        const Primitive* reached = PressTargetAt(int((seen.left + seen.right) / 2), int((seen.top + seen.bottom) / 2));
        control.uncovered = reached && node->IsSelfOrAncestorOf(reached);
        out.push_back(std::move(control));
        if (auto* grid = dynamic_cast<DataGridView*>(node))
            CollectGridRows(*grid, window, seen, enabled, out);
    }
    if (!container)
        return;
    // Children clipped to this container see the overlap of its viewport with the clips above; the
    // others start again from the full screen.
    const ClipBox inner = BoxOf(container->ClipViewport()).Meet(clip);
    const ClipBox screen = BoxOf(FullScreenViewport());
    for (Primitive* child : container->Children()) {
        if (!child->visible || !child->highlight || !child->active)
            continue;
        // The flag disables the children only; the container itself keeps its own state.
        const bool enabledHere = enabled && !(container->containerFlags & kContainerDisabled);
        if (child->clipToParent)
            Collect(child, window, inner, enabledHere, out);
        else
            Collect(child, window, screen, enabledHere, out);
    }
}

std::string Flat(std::string text)
{
    // Tabs separate fields and line breaks end records, so either one inside a name or caption
    // would break the format.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

Primitive* PressTargetAt(int x, int y)
{
    // A visible, enabled modal window takes the whole decision: even when it yields null, the
    // windows beneath are not asked.
    if (Primitive* modal = GetModalWindow(); modal && modal->visible && modal->enabled)
        return ReachIn(modal, x, y);
    for (Primitive* window : OpenWindows())
        if (Usable(window))
            if (Primitive* hit = ReachIn(window, x, y))
                return hit;
    return nullptr;
}

std::vector<DrawnControl> CollectDrawnControls()
{
    std::vector<DrawnControl> controls;
    const ClipBox screen = BoxOf(FullScreenViewport());
    const std::vector<Primitive*>& windows = OpenWindows();
    Primitive* modal = IsModalActive() ? GetModalWindow() : nullptr;
    // Back to front, as they are drawn; the active modal window last.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Primitive* window = *it;
        // The modal window is passed over here so that it is not listed twice.
        if (window == modal || !window->visible || !window->highlight || !window->enabled || !window->active)
            continue;
        Collect(window, window->name, screen, true, controls);
    }
    if (modal && modal->visible)
        Collect(modal, modal->name, screen, true, controls);
    return controls;
}

std::string FormatDrawnLayout(const std::vector<DrawnControl>& controls, int clientWidth, int clientHeight,
                              const LayoutPixelMap* map)
{
    // The first record holds the client size. Each control follows with its edges, the flags
    // enabled, uncovered and whole as 1 or 0, the widget type, name, caption and window.
    std::string text = "client\t" + std::to_string(clientWidth) + "\t" + std::to_string(clientHeight) + "\n";
    for (const DrawnControl& c : controls) {
        int left = c.left, top = c.top, right = c.right, bottom = c.bottom;
        if (map) {
            // Both corners are mapped separately, so a scaled or shifted picture gives the right
            // size as well as position. Without a map the frame pixels are written unchanged.
            map->FrameToClient(c.left, c.top, left, top);
            map->FrameToClient(c.right, c.bottom, right, bottom);
        }
        text += "control\t" + std::to_string(left) + "\t" + std::to_string(top) + "\t" + std::to_string(right) + "\t" +
                std::to_string(bottom) + "\t" + (c.enabled ? "1" : "0") + "\t" + (c.uncovered ? "1" : "0") + "\t" +
                (c.whole ? "1" : "0") + "\t" + std::to_string(c.widgetType) + "\t" + Flat(c.name) + "\t" +
                Flat(c.caption) + "\t" + Flat(c.window) + "\n";
    }
    return text;
}
