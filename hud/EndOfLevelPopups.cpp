/*
 * Shows end-of-level pop-ups one at a time, each opening when the one before it closes.
 * QueueEndOfLevelPopups puts them in a queue widget under the HUD's top container, and ShowNext
 * opens the first and chains the rest through the bubble's onClosed. When the HUD is about to go,
 * CarryPendingEndOfLevelPopups moves what still waits into a static list, and
 * ShowCarriedEndOfLevelPopups runs the same kind of chain over another screen.
 */
#include "hud/EndOfLevelPopups.h"

#include "hud/HudGame.h"
#include "hud/HudServices.h"
#include "hud/HudWindow.h"
#include "hud/MatchResultVoice.h"
#include "hud/PopupSupport.h"
#include "hud/UnlockPopups.h"

#include <algorithm>

namespace {

// The queue is found again by this name instead of through a stored pointer, so a callback that
// outlives the HUD finds nothing and does nothing.
constexpr const char* kQueueName = "POPUP_QUEUE";
constexpr int kFirstPopupEffect = 19;

EndOfLevelPopupQueue* FindQueue(PrimContainer* top)
{
    return top ? dynamic_cast<EndOfLevelPopupQueue*>(top->FindChild(kQueueName)) : nullptr;
}

// The pop-ups carried past the HUD that queued them, oldest first.
std::deque<EndOfLevelPopup>& Carried()
{
    // Belongs to no window, so entries stay until they are shown or dropped.
    static std::deque<EndOfLevelPopup> carried;
    return carried;
}

// Opens the next carried pop-up over the layer; the one after opens when it closes.
bool ShowNextCarried(PrimContainer& layer)
{
    std::deque<EndOfLevelPopup>& carried = Carried();
    while (!carried.empty()) {
        const EndOfLevelPopup next = carried.front();
        // Taken off before the bubble is made, so an entry that yields none is skipped and not
        // tried again.
        carried.pop_front();
        std::unique_ptr<VoiceBubble> bubble = MakeEndOfLevelPopup(next);
        if (!bubble)
            continue;
        // The layer is reached again through the closing bubble's wrapper, which it holds.
        bubble->onClosed = [](VoiceBubble* closed) {
            // Two steps up: the bubble's parent is the wrapper and the wrapper's parent is the
            // layer. If either is missing the chain stops and the remaining entries stay carried.
            Primitive* wrapper = closed ? closed->parent : nullptr;
            if (auto* owner = dynamic_cast<PrimContainer*>(wrapper ? wrapper->parent : nullptr))
                ShowNextCarried(*owner);
        };
        return ShowBubbleOver(layer, std::move(bubble), kPopupFadeMs, 500.0f) != nullptr;
    }
    return false;
}

} // namespace

// A null result means there is nothing to show; both callers then go on to the next entry.
std::unique_ptr<VoiceBubble> MakeEndOfLevelPopup(const EndOfLevelPopup& popup)
{
    switch (popup.kind) {
    case EndOfLevelPopup::Kind::MatchResult: return MatchResultVoice::Create(popup.text);
    case EndOfLevelPopup::Kind::FlimbMasterUnlocked: return FlimbMasterUnlockedVoice::Create(popup.text, popup.path);
    case EndOfLevelPopup::Kind::BonusItemUnlocked:
        return BonusItemUnlockVoice::Create(popup.type, popup.path, popup.message);
    case EndOfLevelPopup::Kind::FinalVideo: return std::make_unique<FinalVideoVoicePopup>(popup.text);
    }
    return nullptr;
}

EndOfLevelPopupQueue::EndOfLevelPopupQueue()
{
    SetName(kQueueName);
    excludeFromBounds = 1;
}

void EndOfLevelPopupQueue::Append(const std::vector<EndOfLevelPopup>& popups)
{
    pending_.insert(pending_.end(), popups.begin(), popups.end());
}

// Looks only at waiting entries. The pop-up on screen has already left the list and is not
// counted.
bool EndOfLevelPopupQueue::Holds(EndOfLevelPopup::Kind kind) const
{
    return std::any_of(pending_.begin(), pending_.end(), [kind](const EndOfLevelPopup& p) { return p.kind == kind; });
}

std::vector<EndOfLevelPopup> EndOfLevelPopupQueue::TakePending()
{
    std::vector<EndOfLevelPopup> taken(pending_.begin(), pending_.end());
    pending_.clear();
    return taken;
}

bool EndOfLevelPopupWaits(EndOfLevelPopup::Kind kind)
{
    HudWindow* hud = FindHud();
    const EndOfLevelPopupQueue* queue = FindQueue(hud ? hud->TopContainer() : nullptr);
    return queue && queue->Holds(kind);
}

// With A, B and C queued, A opens while B and C wait; closing A opens B. A batch added meanwhile
// lines up behind C. True means a pop-up is open, whether new or already there.
bool EndOfLevelPopupQueue::ShowNext()
{
    if (showing_)
        return true;
    while (!pending_.empty()) {
        const EndOfLevelPopup next = pending_.front();
        pending_.pop_front();
        std::unique_ptr<VoiceBubble> bubble = MakeEndOfLevelPopup(next);
        if (!bubble)
            continue;
        // The next one opens when this one closes (the queue is looked up again then: the
        // HUD may have gone in between).
        bubble->onClosed = [](VoiceBubble*) {
            HudWindow* hud = FindHud();
            if (EndOfLevelPopupQueue* queue = FindQueue(hud ? hud->TopContainer() : nullptr)) {
                // Must be cleared before ShowNext, which otherwise returns at once and leaves the
                // rest waiting.
                queue->showing_ = false;
                queue->ShowNext();
            }
        };
        if (!ShowBubbleOverHud(std::move(bubble), kPopupFadeMs))
            return false;
        showing_ = true;
        // The sound plays once in the queue's life, with the first bubble that really opens.
        if (first_)
            CurrentHudGame().PlayEffect(kFirstPopupEffect, 1.0f);
        first_ = false;
        return true;
    }
    return false;
}

// False means there was no HUD to hold the queue and the pop-ups were not stored. True means only
// that they were queued, not that one opened.
bool QueueEndOfLevelPopups(const std::vector<EndOfLevelPopup>& popups)
{
    HudWindow* hud = FindHud();
    PrimContainer* top = hud ? hud->TopContainer() : nullptr;
    if (!top)
        return false;
    EndOfLevelPopupQueue* queue = FindQueue(top);
    if (!queue) {
        auto made = std::make_unique<EndOfLevelPopupQueue>();
        queue = made.get();
        // The container takes ownership here; the raw pointer is still good for the calls below.
        top->AddChild(made.release());
    }
    queue->Append(popups);
    queue->ShowNext();
    return true;
}

size_t CarryPendingEndOfLevelPopups()
{
    HudWindow* hud = FindHud();
    EndOfLevelPopupQueue* queue = FindQueue(hud ? hud->TopContainer() : nullptr);
    if (!queue)
        return 0;
    std::vector<EndOfLevelPopup> taken = queue->TakePending();
    // Match results are not carried on or counted: a waiting match result and a final video give
    // 1.
    std::erase_if(taken, [](const EndOfLevelPopup& p) { return p.kind == EndOfLevelPopup::Kind::MatchResult; });
    CarryEndOfLevelPopups(taken);
    return taken.size();
}

void CarryEndOfLevelPopups(const std::vector<EndOfLevelPopup>& popups)
{
    Carried().insert(Carried().end(), popups.begin(), popups.end());
}

size_t CarriedEndOfLevelPopups() { return Carried().size(); }

void DropCarriedEndOfLevelPopups() { Carried().clear(); }

// Call it once per screen. It does not check for an open pop-up, and each close already opens the
// next.
bool ShowCarriedEndOfLevelPopups(PrimContainer& screen)
{
    return ShowNextCarried(screen);
}
