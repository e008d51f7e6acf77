/*
 * Holds one bonus item from loading to unlocking. Load reads the type word and the item id, then
 * LoadGraphics looks the id up in BonusItemList and fetches the images that Draw shows. Activate
 * works with that looked-up item, so the lookup has to come before it. The base's sprite pointer
 * merely borrows one of this trap's three image references; ReleaseGraphics gives those back and
 * clears the borrowed pointer with them.
 */
#include "traps/BonusTrap.h"

#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/XmlUtil.h"
#include "gui/ListBox.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "traps/TrapSheetDraw.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/StateHash.h"

#include <algorithm>

namespace {

const TrapKindRegistration kBonusTrapRegistration(BonusTrap::kKind, [] { return std::unique_ptr<Trap>(new BonusTrap); });

constexpr float kStampScale = 0.5f;


} // namespace

BonusTrap::BonusTrap() : Trap(kKind) {}

BonusTrap::~BonusTrap()
{
    BonusTrap::ReleaseGraphics();
}

void BonusTrap::CopyKindFields(const Trap& source)
{
    // The image pointers are left out because they are owned references: two traps holding the
    // same one would both release it.
    const auto& other = static_cast<const BonusTrap&>(source);
    bonusType = other.bonusType;
    bonusTypeWord = other.bonusTypeWord;
    bonusItemId = other.bonusItemId;
    applyDecor = other.applyDecor;
    item = other.item;
}

void BonusTrap::ResetRuntime()
{
    // Clears the pointers without releasing them, so it fits a trap whose pointers belong to
    // another; references of its own would be lost here.
    decorationSprite = figureSprite = stampSprite = nullptr;
}

std::string BonusTrap::TypeWord() const
{
    // A type without a name gives an empty word, and the word kept by Load then stands in for it.
    const char* word = BonusItemInfo::TypeName(bonusType);
    return *word ? std::string(word) : bonusTypeWord;
}

void BonusTrap::ReleaseGraphics()
{
    // The trap's sprite is one of these, never a reference of its own.
    sprite = nullptr;
    ReleaseSheet(stampSprite);
    ReleaseSheet(decorationSprite);
    ReleaseSheet(figureSprite);
}

void BonusTrap::LoadGraphics()
{
    if (bonusItemId.empty())
        return;
    item = BonusItemList::FindById(bonusItemId);
    if (bonusType == BonusItemInfo::kDecoration) {
        // A sheet already held is kept, so a repeated call takes no second reference.
        if (!decorationSprite)
            decorationSprite = AnimationSpec::LoadDecoration(item.filePath, kFigureType, kFigureFrameSet);
        if (!figureSprite)
            figureSprite = AnimationSpec::GetGroupAnimation(kFigureGroup, kFigureType, kFigureFrameSet, true);
        sprite = figureSprite;
    } else if (bonusType == BonusItemInfo::kStamp) {
        if (!stampSprite && !item.filePath.empty())
            stampSprite = ImageCache::GetImage(item.filePath);
        sprite = stampSprite;
    }
}

void BonusTrap::Activate(Flimb* by)
{
    if (!enabled)
        return;
    if (applyDecor && bonusType == BonusItemInfo::kDecoration && by) {
        by->overlaySet = FindDecorationAnimation(item.filePath);
        by->PlayMorphEffect();
        FireEvent(1, by, false);
    }
    alive = 0;
    PlayerProfile& profile = CurrentProfile();
    // The profile is written only when AddBonusItem returns true; event 0 fires either way.
    if (profile.AddBonusItem(UnlockedBonusItem{TypeWord(), item.id})) {
        WriteLog("Bonus item [%s] unlocked\n", item.id.c_str());
        profile.Save();
    }
    FireEvent(0, by, false);
}

void BonusTrap::Draw()
{
    if (bonusType == BonusItemInfo::kStamp && stampSprite) {
        DrawTrapSheet(*stampSprite, 0, *this, rotation, kStampScale, kStampScale, alpha);
    } else if (bonusType == BonusItemInfo::kDecoration && figureSprite) {
        DrawTrapSheet(*figureSprite, 0, *this, rotation, 1.0f, 1.0f, alpha);
        if (decorationSprite)
            DrawTrapSheet(*decorationSprite, 0, *this, rotation, scale_x, scale_y, alpha);
    }
}

void BonusTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    xmlNewTextChild(node, nullptr, BAD_CAST "bonus_type", BAD_CAST TypeWord().c_str());
    xmlNewTextChild(node, nullptr, BAD_CAST "bonus_item_id", BAD_CAST bonusItemId.c_str());
    AppendKindChild(node, "bonus_apply_decor", applyDecor);
}

void BonusTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    const std::string word = XmlGetTagText(node, "bonus_type", defaults);
    bonusType = BonusItemInfo::TypeFromName(word);
    bonusTypeWord = bonusType < 0 ? word : std::string();
    if (bonusType < 0)
        WriteLog("Bonus trap: type [%s] is none of Decoration, Stamp, Level; kept as it is\n", word.c_str());
    bonusItemId = XmlGetTagText(node, "bonus_item_id", defaults);
    // LoadGraphics fills only null pointers, so without this release a second Load with another
    // item id would go on showing the old images.
    ReleaseGraphics();
    LoadGraphics();
    applyDecor = XmlGetTagBool(node, "bonus_apply_decor", defaults, "force_action") ? 1 : 0;
}

void BonusTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(bonusType);
    hasher.Add(applyDecor);
    hasher.AddBytes(bonusItemId.data(), bonusItemId.size());
}
