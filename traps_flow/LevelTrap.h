#pragma once
// The level node of a FlimbMaster map (kind 36): the level file it stands for, the
// experience it gives and needs, the master's words before and after it is solved, its
// picture and the picture shown on it once solved, and the nodes it unlocks and the
// background layers linked to it. It does nothing in play; the campaign map reads it, fills
// its runtime fields and draws it through DrawNode.
#include "traps/Trap.h"

#include <array>
#include <string>
#include <vector>

class LevelTrap : public Trap {
public:
    static constexpr int32_t kKind = 36;
    static constexpr const char* kFolder = "Graphics\\Traps\\Level\\";
    static constexpr int32_t kDefaultNode = 6;
    static constexpr uint32_t kLockedTint = 0xFF484848u;
    static constexpr uint32_t kGoldTint = 0xFFB88A00u;

    // A picture of one of the two tables and its drawn size in pixels.
    struct Picture {
        const char* file;
        int32_t width, height;
    };
    static const std::array<Picture, 12>& NodePictures();
    // Names hold "{group-label}".
    static const std::array<Picture, 15>& SolvedPictures();

    LevelTrap();
    ~LevelTrap() override;

    std::unique_ptr<Trap> Duplicate() const override;
    // The node picture at its drawn size.
    gfx::RECT GetBounds() const override;
    void Update() override {}
    void Draw() override;
    // Blue lines to the unlocked nodes, green ones to the linked backgrounds.
    bool DrawEditorLinks(MapObject* filter, bool draw) override;
    friend struct KindPanel<LevelTrap>;
    void Save(xmlNode* node) const override;
    void Load(xmlNode* node, xmlNode* defaults, int32_t mode) override;
    // A removed trap leaves the unlock list once (its first entry).
    void ForgetTrap(Trap* dying) override;

    // The node_id row's picture as the sprite; an id outside the table takes the default
    // row (logged).
    void SetNodeImage();
    // The node (when withPosition, at the world point) and, with showBeaten, its label.
    void DrawNode(bool withPosition, float atX, float atY);
    // The beaten_id row's picture for labelGroup; none (logged) for an id outside the table.
    void DrawLabel();
    // The drawn size of the label picture (0 x 0 without one).
    int32_t LabelWidth() const { return labelWidth_; }
    int32_t LabelHeight() const { return labelHeight_; }

    std::vector<int32_t> unlockTargets;
    std::vector<int32_t> linkedBackgrounds;
    std::string level_filename;
    bool isUnlocked = false;
    bool isBeaten = false;
    uint8_t statsFlag = 0;
    bool hidden = false;
    bool hiddenFound = false;
    bool goldTint = false;
    uint8_t points = 10;
    int32_t min_points = 0;
    bool final_level = false;
    std::string pre_level_message;
    std::string post_level_message;
    int32_t beaten_id = 0;
    int32_t node_id = kDefaultNode;
    AnimSurface* labelImage = nullptr; // one image-cache reference, owned
    int32_t labelGroup = -1;
    int32_t nodeWidth = 0, nodeHeight = 0;
    float pulse = 1.0f, pulseStep = 0.02f, pulseScale = 1.0f;
    bool showBeaten = false;

    // The editor's picks of "Set Unlock" (a level node) and "Link" (a background layer);
    // anything else is refused with a notice.
    static void OnUnlockPicked(MapObject* source, MapObject* clicked);
    static void OnLinkPicked(MapObject* source, MapObject* clicked);

protected:
    void CopyKindFields(const Trap& source) override;

private:

    int32_t labelWidth_ = 0, labelHeight_ = 0;
};
