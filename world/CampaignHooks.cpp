/*
 * Hands out one shared hook table, built on first use.
 */
#include "world/CampaignHooks.h"

CampaignHooks& TheCampaignHooks()
{
    static CampaignHooks hooks;
    return hooks;
}
