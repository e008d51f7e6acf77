/*
 * Posts a stored message to the chat under a speaker's name when activated, and does nothing else
 * in play. Both texts are level data: they are saved, loaded and hashed.
 */
#include "traps_flow/ChatTrap.h"

#include "app/XmlUtil.h"
#include "world/GameHooks.h"
#include "traps/EditorOnlyDraw.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/ScriptTargets.h"
#include "world/StateHash.h"

namespace {

constexpr int32_t kChatKind = ChatTrap::kKind;
// The sender of a local notice: no player.
constexpr int32_t kNoticeSender = -2;
const TrapKindRegistration kChatTrapRegistration(kChatKind, [] { return std::unique_ptr<Trap>(new ChatTrap); });

} // namespace

ChatTrap::ChatTrap() : Trap(kChatKind)
{
    LoadGraphics();
}

std::unique_ptr<Trap> ChatTrap::Duplicate() const
{
    std::unique_ptr<Trap> copy = Trap::Duplicate();
    // Emptied on the finished copy, because CopyKindFields takes the message along with the
    // speaker.
    if (auto* chat = dynamic_cast<ChatTrap*>(copy.get()))
        chat->message.clear();
    return copy;
}

void ChatTrap::Activate(Flimb* /*by*/)
{
    // Without a client there is no chat to post to, so the trigger is dropped, not kept for later.
    if (GameClientExists())
        SendChat(speaker, message, kNoticeSender, false);
}

void ChatTrap::Draw()
{
    DrawInEditorOnly(*this);
}

void ChatTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapChild(node, "message", message);
    AppendTrapChild(node, "speaker", speaker);
}

void ChatTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    message = XmlGetTagText(node, "message", defaults);
    speaker = XmlGetTagText(node, "speaker", defaults);
}

void ChatTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const ChatTrap&>(source);
    message = other.message;
    speaker = other.speaker;
}

// Both texts count, so games whose chat traps differ only in wording hash differently.
void ChatTrap::HashState(StateHasher& hasher) const
{
    HashText(hasher, message);
    HashText(hasher, speaker);
}
