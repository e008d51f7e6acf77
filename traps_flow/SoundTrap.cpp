/*
 * Plays a sound file on activation; the route Activate takes depends first on whether the editor
 * is open and then on set_background, and the remaining methods mostly carry those two fields
 * through saving, loading, copying and hashing.
 */
#include "traps_flow/SoundTrap.h"

#include "app/XmlUtil.h"
#include "world/EditorOpen.h"
#include "media/SoundManager.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/ScriptTargets.h"
#include "world/StateHash.h"
#include "world/TrapKinds.h"

namespace {

constexpr int32_t kSoundKind = SoundTrap::kKind;
const TrapKindRegistration kSoundTrapRegistration(kSoundKind, [] { return std::unique_ptr<Trap>(new SoundTrap); });

} // namespace

SoundTrap::SoundTrap() : Trap(kSoundKind)
{
    LoadGraphics();
}

void SoundTrap::Activate(Flimb* /*by*/)
{
    if (LevelEditorOpen()) {
        // The designer's preview: once, whatever the trap is set to.
        soundManager.StopMusic();
        soundManager.PlayMusic(sound_file, false, true, 1.0f);
        return;
    }
    if (set_background) {
        // Stopped first, so that the same track starts again from its beginning.
        soundManager.StopMusic();
        soundManager.PlayMusic(sound_file, true, true, 1.0f);
        return;
    }
    // Nothing stops the music on this route, so an effect does not interrupt it from here.
    soundManager.PlaySoundFile(sound_file, 1.0f);
}

void SoundTrap::Draw()
{
    DrawIconInEditor(*this);
}

void SoundTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapChild(node, "sound_file", sound_file);
    AppendTrapInt(node, "set_background", set_background ? 1 : 0);
}

void SoundTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    // Both fields are replaced by what is read; the trap's earlier values are not offered as
    // fallbacks.
    sound_file = XmlGetTagText(node, "sound_file", defaults);
    set_background = XmlGetTagBool(node, "set_background", defaults);
}

void SoundTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const SoundTrap&>(source);
    sound_file = other.sound_file;
    set_background = other.set_background;
}

void SoundTrap::HashState(StateHasher& hasher) const
{
    // The two fields decide what an activation plays, so both belong in the hash.
    hasher.Add(set_background);
    HashText(hasher, sound_file);
}
