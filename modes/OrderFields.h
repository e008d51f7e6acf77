#pragma once
// The fields of the orders a game mode reads: a record as the session passes it on, a
// six-byte header (the command id first) and the order's payload, little-endian.
#include <cstddef>
#include <cstdint>

namespace orderfield {
constexpr size_t kCommand = 0;
// FLIMB_TYPE: the flimb (or, with the sub-kind 'B', the group), the type, the sub-kind.
constexpr size_t kFlimbTypeFlimb = 6, kFlimbTypeSubKind = 9;
// HIGHLIGHT: the flimb.
constexpr size_t kHighlightFlimb = 6;
// UPDATE_MODIFIER: the modifier's index and the flimb it works on.
constexpr size_t kModifierIndex = 6, kModifierFlimb = 8;

inline int32_t ReadU16At(const uint8_t* record, size_t at)
{
    return int32_t(record[at] | record[at + 1] << 8);
}
} // namespace orderfield
