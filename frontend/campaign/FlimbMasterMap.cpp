/*
 * Shows one FlimbMaster's puzzles as a full-screen map that zooms out of a marker and lets the
 * player pick one. The constructor reads pictures and traps from the record's document, joins the
 * puzzle nodes with the player's saved progress and works out which are unlocked. Update drives
 * the zoom, and MapToScreen places pictures and traps by it; when the zoom in ends, the level last
 * played is opened. Clicks lead to OpenNode and CloseSelection, which change selected_ and
 * preview_ together and report through onSelection. CloseFlimbMasterMap runs the zoom back to 0
 * and then deactivates the map.
 */
#include "frontend/campaign/FlimbMasterMap.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "frontend/campaign/MapLevelPreview.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "game/LevelManager.h"
#include "gui/Animators.h"
#include "gui/GuiClock.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GuiDevice.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "media/KBManager.h"
#include "media/SoundManager.h"
#include "platform/input/ScanCodes.h"
#include "traps/Trap.h"
#include "traps_flow/BackgroundTrap.h"
#include "traps_flow/LevelTrap.h"
#include "traps_flow/SceneryServices.h"
#include "world/ConsoleValues.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr float kPulseMax = 1.1f;
constexpr float kPulseMin = 0.9f;
constexpr uint32_t kPulseStepMs = 20;
constexpr float kHoverRadius = 150.0f; // design pixels
constexpr float kHoverGrowth = 0.25f;
// The grey of a node at pulse 1.0; DrawTrapPass moves it by up to 25 either way as the pulse
// swings between 0.9 and 1.1.
constexpr uint32_t kGreyTintBase = 128;
constexpr float kFrameClearance = 20.0f; // design pixels above the bottom edge: the screen's frame and a gap

// Cuts off the fraction and then clamps: 255 at half zoom is 127.5 and gives 127, and values
// beyond a byte stop at 0 or 255 instead of wrapping.
uint8_t TruncAlpha(float value) { return uint8_t(std::clamp(int(value), 0, 255)); }

// Loads an overlay image with its hot spot at the middle of its frame.
AnimSurface* LoadOverlay(const char* name)
{
    AnimSurface* image = ImageCache::GetImage(name);
    ScaleSurfaceToScreen(image);
    // Taken from the frame size after the scaling, so the overlay is centred on its node at the
    // size it is drawn from.
    if (image)
        image->SetHotspot(image->frameWidth / 2, image->frameHeight / 2);
    return image;
}

// The node-select sheet: 3 columns by 4 rows, hot spot (46, 18).
AnimSurface* LoadRing()
{
    AnimSurface* ring = ImageCache::GetImage(FlimbMasterMap::kRingImage);
    ScaleSurfaceToScreen(ring);
    // A sheet smaller than the grid would give frames of zero width or height, so it is left
    // unsplit.
    if (ring && ring->imageWidth >= 3 && ring->imageHeight >= 4) {
        ring->SetFrameSize(ring->imageWidth / 3, ring->imageHeight / 4);
        ring->SetFrame(ring->currentFrame);
        ring->SetHotspot(FlimbMasterMap::kRingHotspotX, FlimbMasterMap::kRingHotspotY);
    }
    return ring;
}

// Draws the surface's current frame with its hot spot on (x, y) at the scale and alpha;
// the surface's own settings are restored.
void DrawSurfaceAt(AnimSurface* image, float x, float y, float scale, uint8_t alpha)
{
    if (!image || !image->bitmap)
        return;
    BaseSurface& bitmap = *image->bitmap;
    // Each bitmap field changed for this draw is kept here and put back, so the next user of the
    // bitmap does not inherit the node's scale or fade.
    const float keptX = bitmap.scaleX, keptY = bitmap.scaleY;
    const uint8_t keptAlpha = bitmap.alpha;
    bitmap.scaleX = scale;
    bitmap.scaleY = scale;
    bitmap.alpha = alpha;
    image->Draw(x, y);
    bitmap.scaleX = keptX;
    bitmap.scaleY = keptY;
    bitmap.alpha = keptAlpha;
}

bool OwnsLevelBonus(const std::string& title)
{
    for (const UnlockedBonusItem& item : CurrentProfile().LoadBonusItems())
        if (item.type == "Level" && item.id == title)
            return true;
    return false;
}

bool Listed(const std::vector<int32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), int32_t(id)) != ids.end();
}

} // namespace

// A null boss gives an empty map: root stays null and the section loop does not run. Building a
// map also makes its boss the current FlimbMaster and sets the level points to 0, so it is more
// than a passive load.
FlimbMasterMap::FlimbMasterMap(const FlimbMasterEntry* boss) : boss_(boss)
{
    SetCurrentFlimbMaster(boss);
    SetCurrentLevelPoints(0);
    SetName(kWindowName);
    containerFlags |= kContainerTransparent;

    xmlNode* primDefaults = LevelDefaultsElement("primitives", "prim");
    xmlNode* trapDefaults = LevelDefaultsElement("traps", "trap");
    xmlNode* root = boss ? XmlRoot(boss->document.get()) : nullptr;
    for (xmlNode* section = root ? XmlChildren(root) : nullptr; section; section = XmlNext(section)) {
        const std::string sectionName = XmlName(section);
        if (sectionName == "primitives") {
            for (xmlNode* element = XmlChildren(section); element; element = XmlNext(element)) {
                if (XmlName(element) != "prim")
                    continue;
                auto primitive = std::make_unique<MapPrimitive>();
                primitive->ReadProps(element, primDefaults);
                // The file name comes from the element, so the image can be set only after
                // ReadProps.
                primitive->SetImage(primitive->fileName);
                primitives_.push_back(std::move(primitive));
            }
        } else if (sectionName == "traps") {
            for (xmlNode* element = XmlChildren(section); element; element = XmlNext(element)) {
                if (XmlName(element) != "trap")
                    continue;
                const std::string type = XmlGetTagText(element, "type", trapDefaults);
                const int32_t kind = Trap::KindFromName(type.c_str());
                // Only background layers and level nodes belong on the map; other trap kinds are
                // skipped before they are created.
                if (kind != BackgroundTrap::kKind && kind != LevelTrap::kKind)
                    continue;
                std::unique_ptr<Trap> made = Trap::Create(kind);
                if (!made)
                    continue;
                auto placed = std::make_unique<MapTrap>(std::move(made));
                placed->GetTrap()->id = placed->id;
                placed->ReadProps(element, trapDefaults);
                // Set again because reading the element may have changed the object's id. Unlock
                // targets and linked layers are matched against trap ids, so the trap must carry
                // the final one.
                placed->GetTrap()->id = placed->id;
                // nodes_ holds plain pointers to traps that live as long as their entries in
                // traps_. They stay good while traps_ grows, since the unique_ptrs move and the
                // objects do not.
                if (auto* node = dynamic_cast<LevelTrap*>(placed->GetTrap())) {
                    LoadNodeProgress(*node);
                    nodes_.push_back(node);
                }
                traps_.push_back(std::move(placed));
            }
        }
    }
    bounds_ = GetBounds();
    // Runs after the whole document is read, because a node can be unlocked by one that comes
    // later in it.
    UpdateNodeStates();
    float w = 0.0f, h = 0.0f;
    if (GetSize(&w, &h))
        SetSize(w, h);

    lock_ = LoadOverlay(kLockImage);
    ring_ = LoadRing();
    qdot_ = LoadOverlay(kQdotImage);

    // The level is only remembered here; Update opens it once the zoom in has ended.
    FlimbMasterProgress progress;
    if (boss && CurrentProfile().GetFlimbMasterProgress(boss->bossName, progress))
        lastLevel_ = progress.lastLevelPlayed;
}

FlimbMasterMap::~FlimbMasterMap()
{
    // The constructor fetched these three images from the cache, so each is given back once.
    ImageCache::ReleaseImage(ring_);
    ImageCache::ReleaseImage(lock_);
    ImageCache::ReleaseImage(qdot_);
    // The preview (a child) goes with the container; the nodes with their map objects.
    preview_ = nullptr;
}

void FlimbMasterMap::LoadNodeProgress(LevelTrap& node)
{
    const std::string title = GetFileTitle(node.level_filename, true);
    node.showBeaten = false; // the map draws the label itself
    if (node.hidden)
        node.hiddenFound = OwnsLevelBonus(title);
    // Without a record the node keeps the state it was built with.
    if (std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(node.level_filename, false)) {
        node.isBeaten = stats->nPasses > 0;
        node.statsFlag = stats->qdotsObtained ? 1 : 0;
        bool skills[3] = {false, false, false};
        CurrentProfile().GetSkillLevel(*stats, skills);
        // Only the third skill flag counts for the map: it turns the node gold in DrawTrapPass.
        node.goldTint = skills[2];
    }
    if (ConsoleInt("god") == 1)
        node.hidden = false;
    // Lets DrawTrapPass find the node a layer belongs to, so that the layer hides and pulses with
    // it. A layer named by two nodes goes to the one read last.
    for (int32_t layer : node.linkedBackgrounds)
        layerNodes_[uint32_t(layer)] = &node;
}

void FlimbMasterMap::UpdateNodeStates()
{
    for (LevelTrap* node : nodes_) {
        // A negative group means none is set yet; a group already present is kept.
        if (node->isBeaten && node->labelGroup < 0)
            node->labelGroup = CurrentProfile().GetLevelGroup(node->level_filename);
        bool referenced = false, unlocked = false;
        // One solved node that lists this one is enough, and a node that no other lists is open
        // from the start. If A and B both list C, solving either unlocks C.
        for (const LevelTrap* other : nodes_) {
            if (!Listed(other->unlockTargets, node->id))
                continue;
            referenced = true;
            unlocked = unlocked || other->isBeaten;
        }
        node->isUnlocked = unlocked || !referenced;
    }
}

gfx::RECT FlimbMasterMap::GetBounds() const
{
    // The first rectangle is taken whole, because uniting it with the zero rectangle would stretch
    // the result to (0, 0). With no objects at all the zero rectangle is the result.
    gfx::RECT all{};
    bool first = true;
    const auto unite = [&](const gfx::RECT& r) {
        if (first) {
            all = r;
            first = false;
            return;
        }
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    };
    for (const auto& primitive : primitives_)
        unite(primitive->GetBounds());
    for (const auto& trap : traps_)
        unite(trap->GetBounds());
    return all;
}

bool FlimbMasterMap::GetSize(float* width, float* height)
{
    // A full-screen container: the map is drawn over the whole screen and its preview
    // slides in anywhere on it, so nothing of either is clipped.
    if (width)
        *width = 1000.0f;
    if (height)
        *height = 1000.0f;
    return true;
}

// Blends from the marker at zoom 0 to the map's own layout at zoom 1, while the map also grows
// from its centre. With UI scale 1, no side offset, map centre 500 and marker 200, a point at 100
// lands at 0.5 * 200 + 0.5 * (500 + 0.5 * (100 - 500)) = 250 at zoom 0.5, at 200 at zoom 0 and at
// 100 at zoom 1.
FloatPoint FlimbMasterMap::MapToScreen(float px, float py) const
{
    const float s = GetUiScale();
    const float z = zoom_;
    // The layout is 1024 units wide and centred: at 1920 by 1080 the scale is 1.40625, the map
    // takes 1440 pixels and 240 remain on each side.
    const float offX = (float(GetScreenWidth()) - 1024.0f * s) / 2.0f;
    const float w = float(bounds_.right - bounds_.left), h = float(bounds_.bottom - bounds_.top);
    const float cx = s * (float(bounds_.left) + w / 2.0f), cy = s * (float(bounds_.top) + h / 2.0f);
    FloatPoint at;
    at.x = (1.0f - z) * float(originX) + z * (offX + cx + z * (s * px - cx));
    at.y = (1.0f - z) * float(originY) + z * (cy + z * (s * py - cy));
    return at;
}

bool FlimbMasterMap::NodeShown(const LevelTrap& node) { return !node.hidden || node.hiddenFound; }

LevelTrap* FlimbMasterMap::NodeAt(int x, int y) const
{
    // The drawing's factor: the UI scale (H / 768 whenever W / H >= 4 / 3).
    const float s = GetUiScale();
    const float offX = (float(GetScreenWidth()) - 1024.0f * s) / 2.0f;
    for (size_t i = 0; i < traps_.size(); ++i) {
        auto* node = dynamic_cast<LevelTrap*>(traps_[i]->GetTrap());
        if (!node || !NodeShown(*node))
            continue;
        // The test uses the full-size layout; zoom and pulse play no part. Left and top edges
        // belong to the node, right and bottom ones do not, so nodes that just touch share no
        // pixel. Where bounds overlap, the trap read first wins.
        const gfx::RECT b = traps_[i]->GetBounds();
        const int left = int(float(int(float(b.left) * s)) + offX);
        const int right = int(float(int(float(b.right) * s)) + offX);
        const int top = int(float(b.top) * s), bottom = int(float(b.bottom) * s);
        if (x >= left && x < right && y >= top && y < bottom)
            return node;
    }
    return nullptr;
}

LevelTrap* FlimbMasterMap::FindNodeByLevel(const std::string& levelName) const
{
    // Both names go through GetFileTitle, so they are compared in the same form.
    const std::string title = GetFileTitle(levelName, true);
    for (LevelTrap* node : nodes_)
        if (GetFileTitle(node->level_filename, true) == title)
            return node;
    return nullptr;
}

LevelTrap* FlimbMasterMap::NodeOfLayer(uint32_t layerId) const
{
    const auto found = layerNodes_.find(layerId);
    return found == layerNodes_.end() ? nullptr : found->second;
}

int FlimbMasterMap::RingFrame() const { return ring_ ? ring_->currentFrame : 0; }

void FlimbMasterMap::ZoomTo(float target)
{
    // A zoom turned round midway starts with the speed it has and so does not jerk; from rest the
    // speed is 0.
    const float rate = zoomAnimation_.running ? zoomAnimation_.Rate(zoomAnimation_.time) : 0.0f;
    // The animation counts down from 1500 to 0, so the curve's rate is the negated rate of
    // the zoom in time.
    zoomAnimation_.SetValues(zoom_, target, rate);
    zoomAnimation_.Set(float(kZoomMs), 0.0f);
    // Update works only while running is set and finished is not, so a second zoom needs this flag
    // cleared.
    zoomAnimation_.finished = false;
    zoomAnimation_.Start();
}

// OpenNode passes false, so moving from one node to another reports once, after the new preview is
// in place.
void FlimbMasterMap::CloseSelection(bool notify)
{
    if (!selected_)
        return;
    if (preview_) {
        auto* slide = new AnimatePosition(preview_);
        // The callback needs its own pointer: preview_ is cleared below and may name a newer
        // preview by the time the slide ends.
        MapLevelPreview* leaving = preview_;
        slide->onFinished = [leaving, slide](Primitive*, Primitive*) {
            leaving->Deactivate();
            slide->Deactivate();
        };
        slide->Start(-500.0f, 500.0f, 500);
        // The slide is a child of the map and not of the preview, because its callback deactivates
        // the preview first and then still uses the slide.
        AddChild(slide);
        // The map forgets the preview it slides out: it is no longer the open one.
        preview_ = nullptr;
    }
    selected_ = nullptr;
    if (notify && onSelection)
        onSelection(0, this);
}

void FlimbMasterMap::OpenNode(LevelTrap* node)
{
    // Closing comes before the null test, so a level that is not on this map leaves nothing
    // selected.
    CloseSelection(false);
    if (!node)
        return;
    selected_ = node;
    const int god = ConsoleInt("god");
    if (god != 0) {
        // With god on, Page Up held during the click records a pass worth the node's points, and
        // Page Down resets the level's record. Both recompute the unlock states, since other nodes
        // depend on isBeaten.
        if (kbManager.IsKeyDown(kKeyPageUp)) {
            if (std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(node->level_filename, true)) {
                SessionRecord session;
                session.passed = true;
                session.points = node->points;
                session.final = node->final_level;
                session.group = CurrentProfile().GetLevelGroup(node->level_filename);
                CurrentProfile().RecordSession(*stats, session);
            }
            node->isBeaten = true;
            UpdateNodeStates();
        } else if (kbManager.IsKeyDown(kKeyPageDown)) {
            if (std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(node->level_filename, false)) {
                CurrentProfile().ResetLevelStats(*stats);
                CurrentProfile().Save();
            }
            node->isBeaten = false;
            UpdateNodeStates();
        }
    }
    // Read after the key shortcuts, which can change the records. The points are needed even for a
    // solved node: with 40 points and a min_points of 50 it is not playable unless god is on.
    const int32_t points = CurrentProfile().LoadSingleplayerTotals().pointsTotal;
    const bool playable = god != 0 || ((node->isUnlocked || node->isBeaten) && points >= node->min_points);

    auto* preview = new MapLevelPreview(node, boss_, playable);
    preview_ = preview;
    // It starts at the bottom edge of the 1000-unit screen. If the clearance comes to 26 units, a
    // preview 600 high stops at 1000 - 600 - 26 = 374, and one 300 high stops at 500 because 674
    // is above that limit.
    preview->SetPosition(40.0f, 1000.0f);
    auto* slide = new AnimatePosition(preview);
    slide->onFinished = [slide](Primitive*, Primitive*) { slide->Deactivate(); };
    preview->AddChild(slide);
    AddChild(preview);
    // It rises to the screen's middle, its bottom clear of the frame round the screen.
    slide->Start(40.0f, std::min(500.0f, 1000.0f - preview->GetSizeVirtual().y - DesignUnitsY(kFrameClearance)), 500);
    if (onSelection)
        onSelection(0, this);
    soundManager.PlayEffect(kOpenEffect, 0.6f);
}

// The order of the tests decides the text: nothing without a selection or for a locked node, then
// the experience text when points are short, then the level's own message for after or before it
// is solved.
std::string FlimbMasterMap::GetSelectedNodeMessage() const
{
    if (!selected_)
        return std::string();
    if (!selected_->isUnlocked && !selected_->isBeaten && ConsoleInt("god") == 0)
        return std::string();
    if (CurrentProfile().LoadSingleplayerTotals().pointsTotal < selected_->min_points)
        return kExperienceText;
    return selected_->isBeaten ? selected_->post_level_message : selected_->pre_level_message;
}

Primitive* FlimbMasterMap::HitTest(int x, int y)
{
    // Children such as the preview take the pointer first. hovered_ then keeps its old node, which
    // is why Update also checks GetHoverPrimitive before it shows a tip.
    if (Primitive* hit = PrimContainer::HitTest(x, y))
        return hit;
    hovered_ = NodeAt(x, y);
    return hovered_ ? this : nullptr;
}

std::string FlimbMasterMap::GetCursorName() { return hovered_ ? "highlight" : "regular"; }

Primitive* FlimbMasterMap::OnLeftButton(int x, int y, int phase)
{
    if (Primitive* taker = PrimContainer::OnLeftButton(x, y, phase))
        return taker;
    if (phase != kPhaseDown)
        return nullptr;
    hovered_ = NodeAt(x, y);
    if (hovered_) {
        // A click on the node already selected is taken too, but does not rebuild its preview.
        if (hovered_ != selected_)
            OpenNode(hovered_);
        return this;
    }
    // A press beside the nodes clears the selection, and the null result leaves the click to
    // others.
    CloseSelection(true);
    return nullptr;
}

void FlimbMasterMap::Update()
{
    if (ring_) {
        ringCarry_ += GuiFrameElapsed();
        // The carry keeps the time left over from each frame, so the ring's speed does not depend
        // on the frame rate; after a long frame it catches up by several steps.
        while (ringCarry_ >= kRingFrameMs) {
            ringCarry_ -= kRingFrameMs;
            ring_->SetFrame(ring_->frameCount > 0 ? (ring_->currentFrame + 1) % ring_->frameCount : 0);
        }
    }
    if (zoomAnimation_.running && !zoomAnimation_.finished) {
        if (!zoomAnimation_.AtEnd()) {
            zoom_ = zoomAnimation_.Advance(-float(GuiFrameElapsed()));
        }
        // Tested again after the step, so the end is handled in the frame that reaches it. The
        // flags are set before the callback, so a zoom started from there is not switched off
        // again.
        if (zoomAnimation_.AtEnd()) {
            zoomAnimation_.finished = true;
            zoomAnimation_.running = false;
            zoom_ = zoomAnimation_.value;
            if (onZoomFinished)
                onZoomFinished(0, this);
            // Zoom 0 is the end of a closing, where no preview may open.
            if (zoom_ != 0.0f && !lastLevel_.empty())
                OpenNode(FindNodeByLevel(lastLevel_));
        }
    }
    // The map itself carries the tip of the node under the pointer (made here, on the GUI
    // thread: the map is built on a loader's).
    if (!toolTip_) {
        toolTip_ = new FlimbsToolTip(250.0f);
        toolTip_->excludeFromBounds = 1;
        AddChild(toolTip_);
    }
    // The container's own tip is the tooltip's text: set only while the map itself, not
    // the preview over it, lies under the pointer.
    toolTip_->SetText(hovered_ && zoom_ == 1.0f && GetHoverPrimitive() == this ? NodeTip(*hovered_) : std::string());
    PrimContainer::Update();
}

std::string FlimbMasterMap::NodeTip(const LevelTrap& node)
{
    if (!node.isUnlocked && !node.isBeaten && ConsoleInt("god") == 0)
        return TranslateText("Locked puzzle");
    // Update asks for the tip every frame the pointer rests on a node, so the title is resolved
    // once and kept, including the fallback to the file name. The lock test comes before the
    // lookup, so the tip changes as soon as the node unlocks.
    auto known = titles_.find(&node);
    if (known == titles_.end()) {
        LevelChooserEntry facts;
        if (!node.level_filename.empty())
            Levels().ResolveLevel(node.level_filename, facts);
        known = titles_.emplace(&node, facts.title.empty() ? node.level_filename : facts.title).first;
    }
    return known->second;
}

float FlimbMasterMap::NodeScale(LevelTrap& node, float x, float y)
{
    if (node.isUnlocked && !node.isBeaten) {
        // The pulse of an open puzzle; solved ones keep theirs where it stopped.
        const uint32_t now = GuiNow();
        uint32_t& last = lastPulse_[&node];
        // At most one step is made per call, however long the pause was. At either limit the pulse
        // is set to the limit and the step changes sign, so the node swings back.
        if (now - last > kPulseStepMs) {
            last = now;
            node.pulse += node.pulseStep;
            if (node.pulse > kPulseMax) {
                node.pulse = kPulseMax;
                node.pulseStep = -node.pulseStep;
            } else if (node.pulse < kPulseMin) {
                node.pulse = kPulseMin;
                node.pulseStep = -node.pulseStep;
            }
        }
    }
    // Stored on the node as well as returned, because linked background layers are drawn with it.
    node.pulseScale = node.pulse;
    int mx = 0, my = 0;
    GetPointerPosition(&mx, &my);
    const float radius = kHoverRadius * GetUiScale();
    const float distance = std::sqrt((float(mx) - x) * (float(mx) - x) + (float(my) - y) * (float(my) - y));
    // At UI scale 1 the radius is 150 pixels: a pointer 75 away gives 1 + 0.25 * 0.5 = 1.125 times
    // the pulse, one on the centre gives 1.25, and from 150 on nothing is added.
    if (radius > 0.0f && distance < radius)
        node.pulseScale = node.pulse * (1.0f + kHoverGrowth * (1.0f - distance / radius));
    return node.pulseScale;
}

void FlimbMasterMap::DrawTrapPass(bool behind)
{
    const float s = GetUiScale();
    const float z = zoom_;
    std::vector<Overlay> overlays;
    for (const auto& placed : traps_) {
        Trap* trap = placed->GetTrap();
        // A zorder of 0 belongs to the front pass and any other value to the back one, so the two
        // calls in Draw cover each trap once.
        if (!trap || (trap->zorder != 0) != behind)
            continue;
        int px = 0, py = 0;
        placed->GetPosition(px, py);
        const FloatPoint at = MapToScreen(float(px), float(py));
        const float x = std::round(at.x), y = std::round(at.y);
        float k = 1.0f;
        auto* node = dynamic_cast<LevelTrap*>(trap);
        auto* layer = dynamic_cast<BackgroundTrap*>(trap);
        if (node) {
            if (!NodeShown(*node))
                continue;
            k = NodeScale(*node, x, y);
        } else if (layer && layer->play_on_load) {
            // The layer takes the scale from its node's latest NodeScale call; if it is drawn
            // before the node, that is the value of the frame before. Hidden nodes and their
            // layers are skipped before any trap field is changed, so nothing has to be put back.
            if (LevelTrap* owner = NodeOfLayer(trap->id)) {
                if (!NodeShown(*owner))
                    continue;
                k = owner->pulseScale;
            }
        }
        // The factors below hold for this draw only. If the kept values were not put back, scale
        // and fade would pile up from frame to frame.
        const float keptX = trap->scale_x, keptY = trap->scale_y;
        const uint8_t keptAlpha = trap->alpha;
        const uint32_t keptTint = trap->tint;
        trap->scale_x = s * z * keptX * k;
        trap->scale_y = s * z * keptY * k;
        trap->alpha = TruncAlpha(float(keptAlpha) * z);
        if (layer) {
            StepBackgroundLayer(*trap);
            DrawBackgroundLayerAt(*trap, x, y, LayerPlacement{});
        } else if (node) {
            // Pulse 1.0 gives 128, 0.9 gives 128 - 25 = 103 and 1.1 gives 128 + 25 = 153, so an
            // open node brightens as it grows.
            const int grey = std::clamp(int(kGreyTintBase) - int((1.0f - node->pulse) * 255.0f), 0, 255);
            uint32_t tint = 0xFF000000u | uint32_t(grey) << 16 | uint32_t(grey) << 8 | uint32_t(grey);
            if (!node->isUnlocked)
                tint = LevelTrap::kLockedTint;
            // Tested last, so gold wins over the locked colour.
            if (node->goldTint)
                tint = LevelTrap::kGoldTint;
            node->tint = tint;
            node->StepFrame();
            node->DrawNode(true, x, y);
            const float scale = k * s * z;
            const uint8_t alpha = TruncAlpha(z * 255.0f);
            // Overlays are collected and drawn after the loop, so no later trap of this pass
            // covers them. For one node they stack in the order added: lock or label, then the
            // dot, then the ring.
            if (!node->isBeaten && !node->isUnlocked)
                overlays.push_back(Overlay{lock_, x, y, scale, alpha});
            if (node->isBeaten) {
                if (!node->labelImage)
                    node->DrawLabel();
                if (node->labelImage)
                    overlays.push_back(Overlay{node->labelImage, x, y, scale, alpha});
                if (node->statsFlag)
                    overlays.push_back(Overlay{qdot_, x, y, scale, 255});
            }
            if (node == selected_)
                overlays.push_back(Overlay{ring_, x, y, scale, 255});
        }
        trap->scale_x = keptX;
        trap->scale_y = keptY;
        trap->alpha = keptAlpha;
        trap->tint = keptTint;
    }
    DrawOverlays(overlays);
}

void FlimbMasterMap::DrawOverlays(std::vector<Overlay>& overlays)
{
    for (const Overlay& overlay : overlays)
        DrawSurfaceAt(overlay.image, overlay.x, overlay.y, overlay.scale, overlay.alpha);
}

void FlimbMasterMap::DrawPrimitives()
{
    const float s = GetUiScale();
    const float z = zoom_;
    for (const auto& primitive : primitives_) {
        AnimSurface* image = primitive->Image();
        if (!image || !image->bitmap)
            continue;
        BaseSurface& bitmap = *image->bitmap;
        const uint8_t keptAlpha = bitmap.alpha;
        const uint32_t keptColour = bitmap.colour;
        const float keptX = bitmap.scaleX, keptY = bitmap.scaleY, keptTurn = bitmap.rotation;
        bitmap.alpha = TruncAlpha(float(primitive->alpha) * z);
        bitmap.colour = primitive->tint & 0xFFFFFFu;
        // Degrees become radians, plus a quarter turn that unwinds during the zoom: a picture
        // turned by 90 degrees stands at 135 at zoom 0.5 and at 90 at zoom 1.
        bitmap.rotation = primitive->rotation / 180.0f * kPi + (1.0f - z) * kPi / 2.0f;
        bitmap.scaleX = s * z * primitive->scaleX;
        bitmap.scaleY = s * z * primitive->scaleY;
        const FloatPoint at = MapToScreen(primitive->posX, primitive->posY);
        {
            // The scope object lives for this one draw call and ends with the block.
            Draw2D::SignedAddScope addSigned;
            image->Draw(at.x, at.y);
        }
        bitmap.alpha = keptAlpha;
        bitmap.colour = keptColour;
        bitmap.scaleX = keptX;
        bitmap.scaleY = keptY;
        bitmap.rotation = keptTurn;
    }
}

// From bottom to top: traps with a zorder, pictures, the other traps with their overlays, then the
// children, so the preview and the tooltip lie over the map.
void FlimbMasterMap::Draw()
{
    DrawTrapPass(true);
    DrawPrimitives();
    DrawTrapPass(false);
    PrimContainer::Draw();
}

FlimbMasterMap* BuildFlimbMasterMap(const FlimbMasterEntry* boss)
{
    // OpenFlimbMasterMap ignores a null map, so the two calls can be chained without a test
    // between them.
    if (!boss) {
        WriteLog("FlimbMaster map: no FlimbMaster to show\n");
        return nullptr;
    }
    return new FlimbMasterMap(boss);
}

void OpenFlimbMasterMap(FlimbMasterMap* map, int markerX, int markerY, FlimbMasterMap::Callback onSelection,
                        FlimbMasterMap::Callback onZoomFinished)
{
    if (!map)
        return;
    // Marker and callbacks must be in place before ZoomTo, because the opening starts at the
    // marker and its end calls onZoomFinished.
    map->originX = markerX;
    map->originY = markerY;
    map->onSelection = std::move(onSelection);
    map->onZoomFinished = std::move(onZoomFinished);
    map->SetPosition(0.0f, 0.0f);
    // Over an open planet screen the map becomes its child; without one it is opened as a window
    // of its own.
    if (auto* planet = dynamic_cast<PrimContainer*>(FindOpenWindow("PlanetInterface"))) {
        // The planet screen may have placed it already (just above its globe).
        if (!planet->HasChild(map))
            planet->AddChild(map);
    }
    else
        OpenWindow(map, true);
    map->ZoomTo(1.0f);
}

void CloseFlimbMasterMap(FlimbMasterMap* map, std::function<void()> onClosed)
{
    if (!map)
        return;
    map->CloseSelection(true);
    // Replaces the callback given at opening, so a map closed halfway through does not report that
    // opening as finished. The map is deactivated last, after onClosed has run.
    map->onZoomFinished = [onClosed = std::move(onClosed)](int, FlimbMasterMap* closing) {
        if (onClosed)
            onClosed();
        closing->Deactivate();
    };
    map->ZoomTo(0.0f);
}
