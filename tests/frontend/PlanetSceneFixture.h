#pragma once
// A software device with the game folder mounted, a 320 x 240 screen, the campaign's level
// list loaded and the profile's single-player totals put back afterwards.
#include "../gui/DeviceFixture.h"

#include "app/PlayerProfile.h"
#include "app/StandardFileManager.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"

#include <memory>
#include <string>
#include <vector>

class PlanetSceneFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        manager_->AddMember(std::make_unique<StandardFileManager>(
            std::vector<StandardFileManager::Root>{{"", std::string(FLIMBS_GAME_DIR)}}));
        manager_->IndexNames(nullptr, 0, nullptr);
        StartScreen(320, 240);
        savedTotals_ = CurrentProfile().LoadSingleplayerTotals();
        // The level list is read on the main thread before any loader starts.
        FlimbMasterLevelList::Global().Clear();
        FlimbMasterLevelList::Global().Load(false);
    }
    void TearDown() override
    {
        CurrentProfile().SetSingleplayerTotals(savedTotals_);
        FlimbMasterLevelList::Global().Clear();
        SetGuiFrameElapsed(0);
        DeviceFixture::TearDown();
    }
    SingleplayerTotals savedTotals_;
};
