#pragma once
// The master of a FlimbMaster map (kind 37, type "FlimbMaster"): its name, its place on the
// planet or the moon, what a player needs to train with it, its world-map icon (the sprite,
// drawn at half its size), the welcome message and the end-of-match texts and pictures. It
// does nothing in play; the list of masters reads the same keys from the map files.
#include "traps/Trap.h"

#include <string>

// A FlimbMaster trap element's latitude: "lattitude", else "latitude", each looked for in the
// element before the defaults element.
int32_t ReadFlimbMasterLatitude(xmlNode* trap, xmlNode* defaults);

class FlimbMasterTrap : public Trap {
public:
    static constexpr int32_t kKind = 37;
    static constexpr const char* kFolder = "Graphics\\Traps\\FlimbMaster\\";
    static constexpr const char* kNoPicture = "Graphics\\Traps\\FlimbMaster\\nopic.png";
    static constexpr const char* kDefaultShield = "Graphics\\HUD\\InGame\\flimbmaster_display_shield.png";

    FlimbMasterTrap();

    void Update() override {}
    // The icon at its drawn size.
    void Draw() override;
    gfx::RECT GetBounds() const override;
    friend struct KindPanel<FlimbMasterTrap>;
    void Save(xmlNode* node) const override;
    void Load(xmlNode* node, xmlNode* defaults, int32_t mode) override;

    // The image as the icon, drawn at half its width and height (integer halves).
    void SetIcon(const std::string& name);
    int32_t IconWidth() const { return iconWidth_; }
    int32_t IconHeight() const { return iconHeight_; }

    std::string hud_shield_image = kDefaultShield;
    std::string image_win_large = kNoPicture, image_win_small = kNoPicture;
    std::string image_lose_large = kNoPicture, image_lose_small = kNoPicture;
    int32_t longitude = 0;
    int32_t latitude = 0;
    int32_t elevation = 700;
    int32_t planet_id = 0;
    int32_t minpoints = 0;
    int32_t minfragments = 0;
    std::string flimbmaster_name;
    std::string welcome_message;
    bool fm_hidden = false;
    bool show_planet = false;
    std::string text_win_large, text_win_small, text_lose_large, text_lose_small;

protected:
    void CopyKindFields(const Trap& source) override;

private:
    void TakeIconSize();

    int32_t iconWidth_ = 0, iconHeight_ = 0;
};
