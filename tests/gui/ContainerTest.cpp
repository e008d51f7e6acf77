/*
 * Checks how a container passes input to its children, draws and clips them, keeps their order,
 * finds them, measures them and scrolls. Tests fill a container with Probe children and read back
 * its answers, the child list or the probes' log. Child positions are relative to the container,
 * and the back of the list is the top of the stack unless kContainerFrontOnTop is set. For
 * scrolling, the content height brings up a bar, whose callback in turn sets scrollY and moves the
 * children.
 */
#include "GuiFixture.h"

#include <memory>
#include <utility>

namespace {

class ContainerTest : public GuiFixture {};

// Lists the direct children from front to back, so that a whole order can be compared at once.
std::vector<std::string> Names(const Container<Primitive>& container)
{
    std::vector<std::string> names;
    for (const Primitive* child : container.Children())
        names.push_back(child->name);
    return names;
}

TEST_F(ContainerTest, DisabledModalAndTransparentAnswers)
{
    std::unique_ptr<PrimContainer> box(MakeWindow("box", 100, 100, 200, 200));
    auto* child = (new Probe("child"))->At(10, 10, 20, 20); // 110..130
    box->AddChild(child);

    // The three points lie on the child, on the box alone and outside both.
    EXPECT_EQ(box->HitTest(120, 120), child);
    EXPECT_EQ(box->HitTest(250, 250), box.get());
    EXPECT_EQ(box->HitTest(50, 50), nullptr);

    // A transparent container takes nothing for itself, but its children still answer.
    box->containerFlags = kContainerTransparent;
    // The child is offered this press too, though it lies outside 110..130, and turns it down;
    // hence two entries in the log at the end.
    EXPECT_EQ(box->OnLeftButton(250, 250, kPhaseDown), nullptr);
    EXPECT_EQ(box->HitTest(250, 250), nullptr);
    EXPECT_EQ(box->OnLeftButton(120, 120, kPhaseDown), child);

    box->containerFlags = kContainerDisabled;
    EXPECT_EQ(box->HitTest(120, 120), nullptr);
    EXPECT_EQ(box->OnLeftButton(120, 120, kPhaseDown), nullptr);
    EXPECT_EQ(box->OnWheel(1), nullptr);

    // With both flags the box itself answers everything, even at (900, 900) far outside it, and
    // its children are not asked.
    box->containerFlags = kContainerDisabled | kContainerModal;
    for (Primitive* answer : {box->HitTest(120, 120), box->HitTest(900, 900), box->OnLeftButton(900, 900, 2),
                              box->OnRightButton(120, 120, 2), box->OnWheel(0)})
        EXPECT_EQ(answer, box.get());
    // Offered twice while transparent, never while disabled.
    EXPECT_EQ(Events(), (std::vector<std::string>{"child:left2", "child:left2"}));
}

TEST_F(ContainerTest, ChildOutsideTheClipGetsClicksAndDrawsOnlyWhenUnclipped)
{
    std::unique_ptr<PrimContainer> box(MakeWindow("box", 100, 100, 200, 200));
    auto* free = (new Probe("free"))->At(300, 300, 50, 50); // 400..450, outside the box
    // Lands at 400..450 by 100..150, also outside the box, but keeps the default clipping to the
    // parent.
    auto* clipped = (new Probe("clipped"))->At(300, 0, 50, 50);
    auto* inside = (new Probe("inside"))->At(0, 0, 50, 50);
    free->clipToParent = 0;
    box->AddChild(free);
    box->AddChild(clipped);
    box->AddChild(inside);

    EXPECT_EQ(box->OnLeftButton(420, 420, kPhaseDown), free);
    EXPECT_EQ(box->OnLeftButton(420, 120, kPhaseDown), nullptr); // clipped child outside the box

    // Covers 50..250 on both axes. The box starts at 100, so the overlap is 100..250, the 150 by
    // 150 expected for the inside child.
    GuiViewport outer{50, 50, 200, 200, 0.0f, 1.0f};
    SetDeviceViewport(&outer);
    box->Draw();
    // The box's viewport (100,100 201x201) met with the outer one; the free child full screen.
    EXPECT_EQ(inside->drawViewports, (std::vector<GuiViewport>{{100, 100, 150, 150, 0.0f, 1.0f}}));
    EXPECT_EQ(free->drawViewports, (std::vector<GuiViewport>{{0, 0, 1000, 1000, 0.0f, 1.0f}}));
    EXPECT_TRUE(clipped->drawViewports.empty());
    // Drawing changes the device viewport for the children, so it must put the caller's back, or
    // whatever is drawn next would be clipped wrongly.
    GuiViewport after;
    GetDeviceViewport(&after);
    EXPECT_EQ(after, outer);

    // Shares no area with the box, so the inside child is not drawn again and its count stays at
    // 1.
    GuiViewport apart{600, 600, 10, 10, 0.0f, 1.0f};
    SetDeviceViewport(&apart);
    box->Draw();
    EXPECT_EQ(inside->drawViewports.size(), 1u);
}

// Two overlapping children: whichever the container stacks on top is drawn last and takes the
// click, the wheel and the hit test first; the one beneath answers only outside it.
TEST_F(ContainerTest, OverlappingChildrenTheOneDrawnOnTopTakesTheClick)
{
    // Both children write into one list, which therefore holds the order of drawing.
    struct Drawn : Probe {
        Drawn(const std::string& n, std::vector<std::string>& into) : Probe(n), into_(into) {}
        void Draw() override { into_.push_back(name); }
        std::vector<std::string>& into_;
    };
    for (const bool frontOnTop : {false, true}) {
        SCOPED_TRACE(frontOnTop ? "front on top" : "back on top");
        // Declared before the box and so destroyed after it, because the children keep a reference
        // to this list.
        std::vector<std::string> drawn;
        std::unique_ptr<PrimContainer> box(MakeWindow("box", 0, 0, 200, 200));
        if (frontOnTop)
            box->containerFlags |= kContainerFrontOnTop;
        auto* first = new Drawn("first", drawn);
        auto* second = new Drawn("second", drawn);
        box->AddChild(first->At(0, 0, 100, 100));
        box->AddChild(second->At(50, 50, 100, 100));
        // The order of adding is the same in both runs; only the flag decides which end of the
        // list is on top.
        Probe* top = frontOnTop ? first : second;
        Probe* under = frontOnTop ? second : first;

        box->Draw();
        EXPECT_EQ(drawn, (std::vector<std::string>{under->name, top->name})) << "the top child is drawn last";
        EXPECT_EQ(box->HitTest(75, 75), top);
        EXPECT_EQ(box->OnLeftButton(75, 75, kPhaseDown), top);
        EXPECT_EQ(box->OnRightButton(75, 75, kPhaseDown), top);
        // The wheel call carries no position, so the top child simply gets the first chance.
        EXPECT_EQ(box->OnWheel(1), top);
        // (20, 20) lies only in the first child, 0..100, and (130, 130) only in the second,
        // 50..150; (75, 75) above lies in both.
        const int outside = under == first ? 20 : 130;
        EXPECT_EQ(box->HitTest(outside, outside), under);
        EXPECT_EQ(box->OnLeftButton(outside, outside, kPhaseDown), under);
    }
}

// The pointer's test walks the list in place; a child whose test takes a sibling out (here:
// deletes the one under it) leaves the walk on the list as it now stands.
TEST_F(ContainerTest, AHitTestThatChangesTheListIsAnsweredFromTheListAsItStands)
{
    struct Remover : Probe {
        using Probe::Probe;
        Primitive* HitTest(int x, int y) override
        {
            Log("hit");
            // The pointer is cleared before the delete, so the second hit test at the end deletes
            // nothing.
            delete std::exchange(victim, nullptr);
            return Probe::HitTest(x, y);
        }
        Primitive* victim = nullptr;
    };
    std::unique_ptr<PrimContainer> box(MakeWindow("box", 0, 0, 200, 200));
    auto* bottom = new Probe("bottom");
    auto* victim = new Probe("victim");
    auto* remover = new Remover("remover");
    box->AddChild(bottom->At(0, 0, 100, 100));
    box->AddChild(victim->At(0, 0, 100, 100));
    // Being on top, it is asked first and misses, so the walk must go on after the deletion; if it
    // went on to the old entry it would use a destroyed child.
    box->AddChild(remover->At(120, 120, 50, 50)); // on top, away from the point asked
    remover->victim = victim;

    // The counter is shared by the probes, so it is reset just before the step it measures.
    Probe::destroyed = 0;
    EXPECT_EQ(box->HitTest(50, 50), bottom) << "the deleted child is passed over, the one under it answers";
    EXPECT_EQ(Probe::destroyed, 1);
    // Nobody called RemoveChild: deleting a child is enough to take it out of its parent's list.
    EXPECT_EQ(Names(*box), (std::vector<std::string>{"bottom", "remover"}));
    EXPECT_EQ(box->HitTest(130, 130), remover);
}

TEST_F(ContainerTest, ClipViewportIsClampedToTheScreen)
{
    struct Case { float x, y, w, h; GuiViewport clip; };
    // The first case shows the rounding: the near edges 10.6 and 20.2 become 10 and 20, while the
    // far edges 110.6 and 70.2 become 111 and 70, giving 101 by 50. The next two lose the part
    // beyond a screen edge, as 950 + 100 leaves 50 of 1000. Boxes wholly off to a side get x 0 and
    // width 0 but keep their height.
    for (const Case& c : {Case{10.6f, 20.2f, 100, 50, {10, 20, 101, 50, 0, 1}},
                          Case{-50, -50, 100, 100, {0, 0, 50, 50, 0, 1}},
                          Case{950, 900, 100, 300, {950, 900, 50, 100, 0, 1}},
                          Case{1200, 10, 100, 100, {0, 10, 0, 100, 0, 1}},
                          Case{-300, 10, 100, 100, {0, 10, 0, 100, 0, 1}}}) {
        std::unique_ptr<PrimContainer> box(MakeWindow("box", c.x, c.y, c.w, c.h));
        EXPECT_EQ(box->ClipViewport(), c.clip) << c.x << "," << c.y;
    }
}

TEST_F(ContainerTest, ChildListOrderAddingAndRemoving)
{
    PrimContainer box;
    box.SetSize(100, 100);
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    auto* c = new Probe("c");
    box.AddChild(a);
    box.AddChild(b);
    // Passing false adds at the front instead of the back.
    box.AddChild(c, false);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"c", "a", "b"}));
    // Adding a child that is already in the list moves it to the back and makes no second entry.
    box.AddChild(a);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"c", "b", "a"}));
    // The last argument chooses the side of the reference child: true puts the child behind it in
    // the list, false in front.
    box.AddChildNear(a, c, true);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"c", "a", "b"}));
    box.AddChildNear(b, c, false);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"b", "c", "a"}));

    // This probe lives on the stack, so the removal below must not delete it even though deletion
    // is asked for.
    Probe stranger("stranger");
    stranger.deleteWhenClosed = 0;
    box.RemoveChild(&stranger, true); // not a child: nothing
    auto* lost = new Probe("lost");
    // The container did not take this one, so the test still owns it and deletes it below.
    box.AddChildNear(lost, &stranger, false); // unknown reference: dropped
    EXPECT_EQ(Names(box), (std::vector<std::string>{"b", "c", "a"}));
    delete lost;

    // The back child lies on top and is offered input first.
    a->At(0, 0, 50, 50);
    c->At(0, 0, 50, 50);
    EXPECT_EQ(box.HitTest(10, 10), a);
    // Moving c to the back also puts it on top, so the same point now answers with c and not a.
    box.InsertChild(c, true);
    EXPECT_EQ(box.OnLeftButton(10, 10, kPhaseDown), c);

    Probe::destroyed = 0;
    box.RemoveChild(c, true);
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ContainerTest, TabStopsAreNumberedAndWrap)
{
    PrimContainer box;
    // Without any tab stop there is nothing to return, and the search must still end.
    EXPECT_EQ(box.NextTabStop(0), nullptr);
    std::vector<Probe*> stops;
    // The child called plain gets no number and leaves no gap: the three stops are numbered 1, 2
    // and 3.
    for (const char* n : {"one", "plain", "two", "three"}) {
        auto* probe = new Probe(n);
        probe->tabStop = std::string(n) != "plain";
        box.AddChild(probe);
        if (probe->tabStop)
            stops.push_back(probe);
    }
    EXPECT_EQ(stops[0]->tabNumber, 1);
    EXPECT_EQ(stops[2]->tabNumber, 3);
    // 0 asks for the first stop, and after the last one, 3, the search starts again at 1.
    EXPECT_EQ(box.NextTabStop(0), stops[0]);
    EXPECT_EQ(box.NextTabStop(1), stops[1]);
    EXPECT_EQ(box.NextTabStop(3), stops[0]);
}

// A child whose update removes and closes siblings.
class Saboteur : public Probe {
public:
    using Probe::Probe;
    // Runs inside the container's own walk over its children, so both actions change the list or
    // its members while it is being read.
    void Update() override
    {
        Log("update");
        if (victim)
            static_cast<Container<Primitive>*>(parent)->RemoveChild(victim, true);
        if (toClose)
            toClose->Deactivate();
        // Cleared so that a second update does not touch the deleted sibling again.
        victim = toClose = nullptr;
    }
    Primitive* victim = nullptr;
    Primitive* toClose = nullptr;
};

TEST_F(ContainerTest, UpdateTakesClosedChildrenOutSafely)
{
    PrimContainer box;
    auto* saboteur = new Saboteur("s");
    auto* victim = new Probe("victim");
    auto* kept = new Probe("kept");
    auto* hidden = new Probe("hidden");
    // Closing takes this child out of the list but leaves it alive, so only the victim counts as
    // destroyed.
    kept->deleteWhenClosed = 0;
    hidden->visible = 0;
    saboteur->victim = victim;
    saboteur->toClose = kept;
    // The saboteur comes first, so it acts before the walk has reached the siblings it removes.
    // The list type is spelled out because the pointers differ in type.
    for (Primitive* child : std::initializer_list<Primitive*>{saboteur, victim, kept, hidden})
        box.AddChild(child);

    Probe::destroyed = 0;
    box.Update(); // the victim is deleted and the closed child taken out during the walk
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"s", "hidden"}));
    box.Update();
    // A child that was closed but kept is ready for use again, so it can simply be added back.
    EXPECT_TRUE(kept->visible && kept->highlight && kept->active);
    EXPECT_EQ(Events(), (std::vector<std::string>{"s:update", "s:update"}));
    box.AddChild(kept);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"s", "hidden", "kept"}));
    kept->deleteWhenClosed = 1;
}

TEST_F(ContainerTest, FindChildAndTheChildReaders)
{
    PrimContainer box;
    auto* inner = new PrimContainer;
    inner->name = "inner";
    auto* deep = new Probe("field");
    deep->text = "deep";
    auto* closed = new Probe("closed");
    closed->active = 0;
    auto* later = new Probe("field");
    later->text = "later";
    box.AddChild(closed);
    box.AddChild(inner);
    inner->AddChild(deep);
    box.AddChild(later);
    // Two children are called field; the one inside inner wins because inner stands before later
    // in the list.
    EXPECT_EQ(box.FindChild("field"), deep); // depth first
    EXPECT_EQ(box.FindChild("closed"), nullptr);
    EXPECT_EQ(box.FindChild("inner"), inner);
    EXPECT_EQ(box.GetChildText("field"), "deep");
    EXPECT_EQ(box.GetChildText("missing"), ""); // not the text of the previous call

    // Starts equal to the child's text, because a read succeeds only when it brings a different
    // text. With the second argument true, the child must also have been pressed.
    std::string text = "deep";
    EXPECT_FALSE(box.ReadChildText("field", false, text)); // unchanged
    deep->text = "new";
    EXPECT_FALSE(box.ReadChildText("field", true, text)); // not pressed
    deep->pressed = 1;
    EXPECT_TRUE(box.ReadChildText("field", true, text));
    EXPECT_EQ(text, "new");
    // The pressed child sits one level down, so both the query and the clearing must reach into
    // nested containers.
    EXPECT_TRUE(box.GetPressed());
    box.ClearPressed();
    EXPECT_FALSE(deep->pressed);

    float value = 0.0f;
    deep->value = 12.0f;
    // A lower limit above the upper one means no limits, so 12 comes through unchanged; with 0 to
    // 20 below, 50 is cut to 20.
    EXPECT_TRUE(box.ReadChildFloat("field", -1.0f, 0.0f, false, value));
    EXPECT_EQ(value, 12.0f);
    deep->value = 50.0f;
    EXPECT_TRUE(box.ReadChildFloat("field", 0.0f, 20.0f, false, value));
    EXPECT_EQ(value, 20.0f);
    EXPECT_FALSE(box.ReadChildFloat("missing", -1.0f, 0.0f, false, value));

    // Reaches nested children as well, whereas the copied list holds only the three direct ones.
    box.SetFlag(128, 1);
    EXPECT_EQ(deep->alpha, 128);
    EXPECT_EQ(box.CopyChildList().size(), 3u);
}

TEST_F(ContainerTest, SizeIsTheChildrenBoundingBoxPlusMargins)
{
    std::unique_ptr<PrimContainer> box(MakeWindow("box", 100, 100, 10, 10));
    box->AddChild((new Probe("a"))->At(10, 20, 100, 50));
    box->AddChild((new Probe("b"))->At(50, 5, 20, 200));
    auto* excluded = (new Probe("x"))->At(0, 0, 900, 900);
    excluded->excludeFromBounds = 1;
    box->AddChild(excluded);
    box->SetMargins(5, 5, 7, 9);
    // The size runs from the container's origin to the farthest child edge plus the right or
    // bottom margin: 10 + 100 + 7 = 117 and 5 + 200 + 9 = 214. The excluded child would have made
    // it 900 and more.
    float w = 0, h = 0;
    EXPECT_TRUE(box->GetSize(&w, &h));
    EXPECT_FLOAT_EQ(w, 117.0f);
    EXPECT_FLOAT_EQ(h, 214.0f);
    // Mode 1 fits the width alone: 117 plus the extra 3 is 120, and the height stays 10.
    box->AdjustSize(1, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(box->rect.right - box->rect.left, 120.0f);
    EXPECT_FLOAT_EQ(box->rect.bottom - box->rect.top, 10.0f);
}

// The scroll bar seam: records what the container asks of its bar.
class FakeScrollBar : public Primitive, public IScrollDelegate {
public:
    void SetScrollRange(int count, int page) override { range = count; pageSize = page; }
    void SetScrollPosition(int pos, bool notify) override
    {
        // Calls back only on a real change, and stores the position first, so a callback that
        // reads it sees the new value.
        const bool changed = pos != position;
        position = pos;
        if (changed && notify && onChange)
            onChange(position);
    }
    int GetScrollPosition() const override { return position; }
    void SetScrollCallback(std::function<void(int)> callback) override { onChange = std::move(callback); }
    void SetScrollStep(int pixels) override { step = pixels; }
    int range = 0, pageSize = 0, position = 0, step = 1;
    std::function<void(int)> onChange;
};

class ScrollingBox : public PrimContainer {
public:
    // The attempt is counted before it can fail, so created includes failures. A bar that is
    // returned passes into the caller's ownership.
    std::unique_ptr<Primitive> CreateScrollBar() override
    {
        ++created;
        if (failCreation)
            return nullptr;
        return std::make_unique<FakeScrollBar>();
    }
    // The cast holds because CreateScrollBar makes no other type; without a bar the result is
    // null.
    FakeScrollBar* Bar() const { return static_cast<FakeScrollBar*>(InputDelegate()); }
    int created = 0;
    bool failCreation = false;
};

TEST_F(ContainerTest, AutomaticScrollBarComesAndGoesWithTheContent)
{
    ScrollingBox box;
    box.containerFlags = kContainerAutoScroll;
    box.SetPosition(100, 100);
    auto* row = (new Probe("row"))->At(0, 50, 10, 10);
    box.AddChild(row);
    box.SetContentHeight(500.0f);
    // Set before SetSize, which makes the first attempt because a content of 500 exceeds the
    // height of 200.
    box.failCreation = true;
    box.SetSize(200, 199); // height 200 with the rule's +1
    EXPECT_EQ(box.InputDelegate(), nullptr);
    box.failCreation = false;
    box.UpdateAbsolutePosition(); // tried again
    ASSERT_NE(box.Bar(), nullptr);
    EXPECT_EQ(box.created, 2);
    EXPECT_EQ(box.Bar()->range, 500);
    EXPECT_EQ(box.Bar()->pageSize, 200);
    EXPECT_EQ(box.Bar()->step, 40) << "an arrow moves the pixels a wheel notch moves";
    EXPECT_EQ(box.Bar()->rect.right, box.rect.right);
    EXPECT_EQ(box.Bar()->rect.top, box.rect.top);

    // Notifying runs the callback that the container gave the bar, which sets scrollY and lifts
    // the row from 150 to 30.
    box.Bar()->SetScrollPosition(120, true);
    EXPECT_FLOAT_EQ(box.scrollY, 120.0f);
    EXPECT_FLOAT_EQ(row->rect.top, 100.0f + 50.0f - 120.0f);

    // 150 fits into 200, so the bar goes and the scroll offset returns to 0; otherwise the row
    // would stay shifted with no bar to bring it back.
    box.SetContentHeight(150.0f);
    box.UpdateAbsolutePosition();
    EXPECT_EQ(box.InputDelegate(), nullptr);
    EXPECT_FLOAT_EQ(box.scrollY, 0.0f);
    EXPECT_FLOAT_EQ(row->rect.top, 150.0f);
    EXPECT_EQ(box.created, 2);
}

// With its scroll bar shown, a notch of the wheel over the container scrolls it by 40 pixels
// (up: back towards the top); elsewhere, hidden or without a bar the wheel passes on.
TEST_F(ContainerTest, WheelOverAScrollingContainerScrollsIt)
{
    struct Case {
        const char* what;
        int pointerX, pointerY, up;
        float content;
        bool hidden;
        bool taken;
        int position; // from 80
    };
    const Case cases[] = {
        {"down over it", 150, 150, 0, 500.0f, false, true, 120},
        {"up over it", 150, 150, 1, 500.0f, false, true, 40},
        {"beside it", 400, 150, 0, 500.0f, false, false, 80},
        {"hidden", 150, 150, 0, 500.0f, true, false, 80},
        {"content that fits: no bar", 150, 150, 0, 150.0f, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollingBox box;
        box.containerFlags = kContainerAutoScroll;
        box.SetPosition(100, 100);
        box.SetContentHeight(c.content);
        box.SetSize(200, 199);
        // Content that fits has no bar to place at 80, so its expected position is 0. From 80, one
        // notch leads to 120 or 40.
        if (box.Bar())
            box.Bar()->SetScrollPosition(80, true);
        // Hidden only after the bar exists and stands at 80, so visibility is the one thing that
        // differs from the first case.
        box.visible = c.hidden ? 0 : 1;
        // OnWheel receives only the direction, so the pointer must be placed beforehand.
        UpdateGuiInput(c.pointerX, c.pointerY);
        EXPECT_EQ(box.OnWheel(c.up), c.taken ? &box : nullptr);
        EXPECT_FLOAT_EQ(box.scrollY, float(c.position));
    }
}

TEST_F(ContainerTest, ModalContainerRegistersItselfOnUpdate)
{
    auto* dialog = MakeWindow("dialog", 0, 0, 10, 10);
    dialog->containerFlags = kContainerModal | kContainerModalBlocks;
    OpenWindow(dialog, true);
    // The dialog becomes the modal window in its own update, so the checks must come after it.
    dialog->Update();
    EXPECT_EQ(GetModalWindow(), dialog);
    EXPECT_TRUE(IsModalActive());
    delete dialog; // the routing forgets it
    EXPECT_EQ(GetModalWindow(), nullptr);
    EXPECT_FALSE(IsModalActive());
    EXPECT_TRUE(OpenWindows().empty());
}

} // namespace
