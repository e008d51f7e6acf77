/*
 * Numbers the group records 0 to 7 by array position.
 */
#include "game/LevelChooserEntry.h"

LevelChooserEntry::LevelChooserEntry()
{
    for (size_t slot = 0; slot < groups.size(); ++slot)
        groups[slot].slot = static_cast<uint8_t>(slot);
}
