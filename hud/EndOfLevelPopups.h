#pragma once
// The queue of end-of-level pop-ups: an invisible node "POPUP_QUEUE" in the HUD's top
// container that keeps the pop-ups still to come and opens the next when the shown one
// closes. It goes with the HUD; what it still holds when the HUD gives way to another
// screen can be carried to the next screen that shows it (the planet).
#include "gui/Primitive.h"
#include "modes/MatchEffects.h"

#include <deque>
#include <memory>

class VoiceBubble;

class EndOfLevelPopupQueue : public Primitive {
public:
    EndOfLevelPopupQueue();
    Primitive* HitTest(int, int) override { return nullptr; }

    void Append(const std::vector<EndOfLevelPopup>& popups);
    // Opens the next pop-up when none is shown; false when none is left.
    bool ShowNext();
    size_t Pending() const { return pending_.size(); }
    bool Holds(EndOfLevelPopup::Kind kind) const;
    bool Showing() const { return showing_; }
    // Empties the queue of the pop-ups not yet shown and returns them.
    std::vector<EndOfLevelPopup> TakePending();

private:
    std::deque<EndOfLevelPopup> pending_;
    bool showing_ = false;
    bool first_ = true;
};

// The pop-up of a queue entry.
std::unique_ptr<VoiceBubble> MakeEndOfLevelPopup(const EndOfLevelPopup& popup);

// Whether the open HUD's queue still holds a pop-up of that kind.
bool EndOfLevelPopupWaits(EndOfLevelPopup::Kind kind);

// Queues the pop-ups on the open HUD and shows the next; false (nothing shown) without the
// HUD window.
bool QueueEndOfLevelPopups(const std::vector<EndOfLevelPopup>& popups);

// Moves the pop-ups the open HUD has not shown yet (its unlock notices, a beaten
// FlimbMaster's outro) out of its queue so that they outlive it; a result pop-up still
// waiting is dropped, its buttons act on the level left. Returns how many were carried.
size_t CarryPendingEndOfLevelPopups();
void CarryEndOfLevelPopups(const std::vector<EndOfLevelPopup>& popups);
size_t CarriedEndOfLevelPopups();
void DropCarriedEndOfLevelPopups();
// Shows the carried pop-ups over the screen, centred, one after another (each opens when
// the one before closes); each is shown once. False when none was waiting.
bool ShowCarriedEndOfLevelPopups(PrimContainer& screen);
