/*
 * Represents one level on a campaign map and draws it as a node picture with an optional solved
 * picture on top. Both pictures are chosen by row number from fixed tables, which also give the
 * drawn size, so the image files may have other dimensions. The node picture is set at once by
 * SetNodeImage, while the solved picture is loaded by the first DrawNode that needs it and then
 * kept. Links to other nodes and layers are stored as ids, not pointers, and are saved as repeated
 * child elements that Load collects again.
 */
#include "traps_flow/LevelTrap.h"

#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/AnimationSpec.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The maker is registered during static initialisation, under the kind number.
const TrapKindRegistration levelRegistration(LevelTrap::kKind,
                                             [] { return std::unique_ptr<Trap>(new LevelTrap); });

constexpr const char* kGroupLabelMark = "{group-label}";

// The scale that draws the sprite's frame at the given size (1 without a sprite).
float ScaleFor(const AnimSurface* sprite, int32_t size, bool across)
{
    // A 66-pixel frame to be drawn 33 wide gives 0.5. A missing sprite, an empty frame or a size
    // of 0 gives 1, so there is no division by zero.
    const int32_t frame = sprite ? (across ? sprite->frameWidth : sprite->frameHeight) : 0;
    return frame > 0 && size > 0 ? float(size) / float(frame) : 1.0f;
}

} // namespace

// node_id is an index into these rows and is stored in map files, so reordering or inserting rows
// would change the pictures of existing maps. The static is built on the first call and shared by
// all nodes.
const std::array<LevelTrap::Picture, 12>& LevelTrap::NodePictures()
{
    static const std::array<Picture, 12> rows = {{{"asteroid.png", 33, 20},
                                                  {"atom.png", 33, 19},
                                                  {"beachball.png", 33, 19},
                                                  {"dome.png", 39, 19},
                                                  {"ice.png", 32, 18},
                                                  {"molecule.png", 33, 21},
                                                  {"neutral.png", 33, 19},
                                                  {"node_cog.png", 33, 16},
                                                  {"rock.png", 34, 18},
                                                  {"sandcastle.png", 33, 34},
                                                  {"snowball.png", 33, 19},
                                                  {"snowflake.png", 35, 20}}};
    return rows;
}

// Indexed by beaten_id, so the order of rows matters here as well. DrawLabel replaces the mark in
// the name before loading the file.
const std::array<LevelTrap::Picture, 15>& LevelTrap::SolvedPictures()
{
    static const std::array<Picture, 15> rows = {{{"behind-hug-{group-label}.png", 32, 42},
                                                  {"fm-hoist-{group-label}.png", 47, 50},
                                                  {"left-lean-{group-label}.png", 42, 39},
                                                  {"right-hug-{group-label}.png", 10, 40},
                                                  {"right-lean-{group-label}.png", 10, 38},
                                                  {"right-yay-{group-label}.png", 2, 42},
                                                  {"sit-{group-label}.png", 28, 25},
                                                  {"top-{group-label}.png", 20, 51},
                                                  {"behind-left-{group-label}.png", 48, 45},
                                                  {"behind-right-{group-label}.png", 1, 42},
                                                  {"handstand-{group-label}.png", 20, 57},
                                                  {"front-jump-{group-label}.png", 24, 41},
                                                  {"front-leap-{group-label}.png", 25, 48},
                                                  {"front-sit-{group-label}.png", 32, 19},
                                                  {"left-sit-{group-label}.png", 53, 25}}};
    return rows;
}

LevelTrap::LevelTrap() : Trap(kKind) { SetNodeImage(); }

LevelTrap::~LevelTrap()
{
    // The label is this node's own image-cache reference, so it has to be given back here.
    ReleaseSheet(labelImage);
    unlockTargets.clear();
    linkedBackgrounds.clear();
}

std::unique_ptr<Trap> LevelTrap::Duplicate() const
{
    std::unique_ptr<Trap> copy = Trap::Duplicate();
    // A failed cast leaves the copy as Trap::Duplicate made it.
    if (auto* node = dynamic_cast<LevelTrap*>(copy.get())) {
        // The destructor releases labelImage, so a pointer shared with the original would be
        // released twice. The copy loads its own label when it is first drawn.
        node->labelImage = nullptr;
        // CopyKindFields carries node_id but not nodeWidth and nodeHeight, so picture and size are
        // set again from the row.
        node->SetNodeImage();
    }
    return copy;
}

void LevelTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const LevelTrap&>(source);
    // The ids are copied as they are, so a copy unlocks the same nodes as its source. Progress
    // such as isUnlocked and isBeaten is not carried over here.
    unlockTargets = other.unlockTargets;
    linkedBackgrounds = other.linkedBackgrounds;
    level_filename = other.level_filename;
    hidden = other.hidden;
    points = other.points;
    min_points = other.min_points;
    final_level = other.final_level;
    pre_level_message = other.pre_level_message;
    post_level_message = other.post_level_message;
    beaten_id = other.beaten_id;
    node_id = other.node_id;
    labelGroup = other.labelGroup;
    showBeaten = other.showBeaten;
}

void LevelTrap::SetNodeImage()
{
    ReleaseSheet(sprite);
    // The row is a local copy, so a bad node_id stays in the field and is saved unchanged. With
    // node_id 12, row 6 is drawn, neutral.png at 33 x 19.
    int32_t row = node_id;
    if (row < 0 || row >= int32_t(NodePictures().size())) {
        WriteLog("WARNING: level node %u has node_id %d outside 0-11; drawn as node %d\n", id, node_id, kDefaultNode);
        row = kDefaultNode;
    }
    const Picture& picture = NodePictures()[size_t(row)];
    sprite = ImageCache::GetImageFromParts(kFolder, picture.file);
    nodeWidth = picture.width;
    nodeHeight = picture.height;
}

gfx::RECT LevelTrap::GetBounds() const
{
    // Uses the same size factors as DrawNode, so the bounds follow the drawn picture and not the
    // image file's frame.
    return BoundsAtScale(scale_x * ScaleFor(sprite, nodeWidth, true), scale_y * ScaleFor(sprite, nodeHeight, false));
}

void LevelTrap::Draw() { DrawNode(true, float(RoundToInt(x)), float(RoundToInt(y))); }

void LevelTrap::DrawNode(bool withPosition, float atX, float atY)
{
    // Without withPosition the node picture is skipped and only the label may be drawn.
    if (withPosition && sprite) {
        SheetDraw how = TrapSheetLook(*this);
        how.frame = DisplayedFrame();
        how.scaleX *= ScaleFor(sprite, nodeWidth, true);
        how.scaleY *= ScaleFor(sprite, nodeHeight, false);
        // The scope ends with this block, so signed-add drawing applies to the node picture but
        // not to the label below.
        Draw2D::SignedAddScope addSigned;
        DrawSheet(sprite, atX, atY, how);
    }
    if (!showBeaten)
        return;
    if (!labelImage) {
        // A negative group means it is not known yet. The profile is asked once and the answer is
        // kept in the field, which must be set before DrawLabel builds the file name from it.
        if (labelGroup < 0)
            labelGroup = CurrentProfile().GetLevelGroup(level_filename);
        DrawLabel();
    }
    if (labelImage) {
        // The label starts from a plain look and takes only the trap's alpha, so scaling or
        // tinting the node leaves it unchanged.
        SheetDraw how;
        how.scaleX = ScaleFor(labelImage, labelWidth_, true);
        how.scaleY = ScaleFor(labelImage, labelHeight_, false);
        how.alpha = alpha;
        DrawSheet(labelImage, float(RoundToInt(x)), float(RoundToInt(y)), how);
    }
}

void LevelTrap::DrawLabel()
{
    // DrawNode calls this only while there is no label, so after changing beaten_id or labelGroup
    // the old picture stays until this is called or the label is released. The size is cleared
    // too, so a bad id ends with no picture and 0 x 0.
    ReleaseSheet(labelImage);
    labelWidth_ = labelHeight_ = 0;
    if (beaten_id < 0 || beaten_id >= int32_t(SolvedPictures().size())) {
        WriteLog("WARNING: level node %u has beaten_id %d outside 0-14; no solved picture\n", id, beaten_id);
        return;
    }
    const Picture& picture = SolvedPictures()[size_t(beaten_id)];
    std::string name = picture.file;
    // In "sit-{group-label}.png" the 13 characters from position 4 give way to the group's label,
    // and the rest of the name is kept.
    if (const size_t at = name.find(kGroupLabelMark); at != std::string::npos)
        name.replace(at, std::char_traits<char>::length(kGroupLabelMark), AnimationSpec::GroupLabel(labelGroup));
    labelImage = ImageCache::GetImageFromParts(kFolder, name);
    labelWidth_ = picture.width;
    labelHeight_ = picture.height;
}

void LevelTrap::ForgetTrap(Trap* dying)
{
    if (!dying)
        return;
    // Ids are compared, not pointers. If an id is listed twice, one entry remains.
    const auto listed = std::find(unlockTargets.begin(), unlockTargets.end(), int32_t(dying->id));
    if (listed != unlockTargets.end())
        unlockTargets.erase(listed);
}

void LevelTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "points", points);
    AppendTrapChild(node, "level_filename", level_filename);
    // Load below chooses the picture by node_id, not by this name.
    AppendTrapChild(node, "image_filename", sprite && sprite->GetName() ? sprite->GetName() : "");
    AppendTrapInt(node, "final_level", final_level ? 1 : 0);
    AppendTrapChild(node, "pre_level_message", pre_level_message);
    AppendTrapChild(node, "post_level_message", post_level_message);
    AppendTrapInt(node, "beaten_id", beaten_id);
    AppendTrapInt(node, "node_id", node_id);
    AppendTrapInt(node, "min_points", min_points);
    AppendTrapInt(node, "hidden", hidden ? 1 : 0);
    // Each target becomes its own element of the same name, in list order, and an empty list
    // writes none.
    for (int32_t target : unlockTargets)
        AppendTrapInt(node, "unlock_leveltrap_id", target);
    for (int32_t layer : linkedBackgrounds)
        AppendTrapInt(node, "linked_backtrap_id", layer);
}

void LevelTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    const int32_t stored = XmlGetTagInt(node, "points", defaults, points);
    if (stored < 0 || stored > 255)
        WriteLog("WARNING: level node %u has points %d; kept within 0-255\n", id, stored);
    // Clamping comes before the narrowing cast: 300 becomes 255, where the cast alone would wrap
    // it to 44.
    points = uint8_t(std::clamp(stored, 0, 255));
    // A node without a level is kept (the editor shows it), with a log line.
    if (XmlGetChild(XmlChildren(node), "level_filename") || XmlGetChild(XmlChildren(defaults), "level_filename")) {
        level_filename = XmlGetTagText(node, "level_filename", defaults);
    } else {
        // Clearing keeps a second Load from leaving the previous level's name in place. A tag that
        // is present but empty does not come here.
        level_filename.clear();
        WriteLog("WARNING: level node %u names no level_filename\n", id);
    }
    final_level = XmlGetTagBool(node, "final_level", defaults);
    pre_level_message = XmlGetTagText(node, "pre_level_message", defaults);
    post_level_message = XmlGetTagText(node, "post_level_message", defaults);
    beaten_id = XmlGetTagInt(node, "beaten_id", defaults, beaten_id);
    node_id = XmlGetTagInt(node, "node_id", defaults, node_id);
    min_points = XmlGetTagInt(node, "min_points", defaults, min_points);
    hidden = XmlGetTagBool(node, "hidden", defaults);
    if (beaten_id < 0 || beaten_id >= int32_t(SolvedPictures().size()))
        WriteLog("WARNING: level node %u has beaten_id %d outside 0-14; no solved picture\n", id, beaten_id);
    // Must follow the reading of node_id, and replaces whatever sprite was held before.
    SetNodeImage();
    // Dropping the old label lets the next DrawNode build one for the new beaten_id.
    ReleaseSheet(labelImage);
    // The loops below append, so loading again without clearing would double the links.
    unlockTargets.clear();
    linkedBackgrounds.clear();
    const auto readAll = [node](const char* name, std::vector<int32_t>& list) {
        // Children of one name are counted from 1, and the first missing number ends the list.
        // Only the node itself is searched, not the defaults.
        for (int n = 1;; ++n) {
            xmlNode* child = XmlGetChild(XmlChildren(node), name, n);
            if (!child)
                break;
            // Duplicates and order are kept: elements 4, 9, 9 give the list 4, 9, 9. Text that is
            // not a number becomes 0.
            list.push_back(std::atoi(XmlNodeText(child).c_str()));
        }
    };
    readAll("unlock_leveltrap_id", unlockTargets);
    readAll("linked_backtrap_id", linkedBackgrounds);
}
