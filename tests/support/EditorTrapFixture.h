#pragma once
// Traps placed in an open level editor's model, their panels opened as the editor opens
// them (the editor's open panel, the object selected), and the editor's notices.
#include "tests/support/TrapFixture.h"

#include "game/GameServices.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class EditorTrapFixture : public TrapFixture {
protected:
    void SetUp() override
    {
        TrapFixture::SetUp();
        // The level defaults, as undo's state texts are read with them.
        std::ifstream in(std::string(FLIMBS_SOURCE_DIR) + "/data/game/Level/level_defaults.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SetLevelDefaultsDocument(text.str());
        SetCurrentEditor(&model);
        model.Open();
    }
    void TearDown() override
    {
        CancelPicking();
        model.propsPanel = nullptr;
        panel.reset();
        MapObject::panelObject = nullptr;
        SetCurrentEditor(nullptr);
        model.Reset();
        SetLevelDefaultsDocument("");
        TrapFixture::TearDown();
    }

    // A placed trap of the kind at (px, py); its trap as T.
    template <class T = Trap>
    T* Place(int32_t kind, float px = 0.0f, float py = 0.0f, MapTrap** placedOut = nullptr)
    {
        auto placed = std::make_unique<MapTrap>(Trap::Create(kind));
        auto* trap = dynamic_cast<T*>(placed->GetTrap());
        EXPECT_NE(trap, nullptr) << "kind " << kind;
        placed->GetTrap()->x = px;
        placed->GetTrap()->y = py;
        if (placedOut)
            *placedOut = placed.get();
        model.AddObject(std::move(placed));
        return trap;
    }
    MapObject* ObjectOf(const Trap& trap) const { return model.FindTrap(trap.id); }

    // Selects only the trap and opens its panel as the editor's open panel.
    LayoutPanel& OpenPanel(Trap& trap)
    {
        model.propsPanel = nullptr;
        panel.reset();
        model.selection = {ObjectOf(trap)};
        panel.reset(dynamic_cast<LayoutPanel*>(ObjectOf(trap)->BuildPropertiesPanel()));
        model.propsPanel = panel.get();
        return *panel;
    }
    void SelectRow(const char* key, int row)
    {
        auto* list = dynamic_cast<ListBox*>(panel->Find(key));
        ASSERT_NE(list, nullptr) << key;
        list->SetSelection(row, false);
    }
    std::string LastNotice(int32_t* sender = nullptr) const
    {
        const auto& entries = model.messages.Entries();
        if (entries.empty())
            return {};
        if (sender)
            *sender = entries.back().sender;
        return entries.back().text;
    }

    MapEditor model;
    std::unique_ptr<LayoutPanel> panel;
};
