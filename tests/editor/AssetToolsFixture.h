/*
 * Gives each test an empty game folder on disk and helpers that fill it. SetUp registers that
 * folder with the file manager next to the User and Cache folders, then indexes the names. The
 * helpers write straight to the host's disk and index again afterwards, so a test that changes
 * files by other means has to call Reindex itself.
 */
#pragma once
// The editor's asset tools over a small game folder of the test's own (pictures and sounds
// written by the test) and the user folders of the run, on the 1280 x 720 device.
#include "EditorWindowsFixture.h"

#include "app/StandardFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "media/KBManager.h"
#include "platform/image/ImageCodec.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class AssetToolsFixture : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        gameRoot_ = GetUserRoot() + "/asset-tools-game";
        // Clears what an interrupted run may have left behind.
        std::filesystem::remove_all(gameRoot_);
        std::filesystem::create_directories(gameRoot_);
        for (const char* folder : {"User", "Cache"})
            std::filesystem::create_directories(GetUserPath(folder));
        // The game folder has the empty prefix, so its files go by plain game paths, while "User"
        // and "Cache" lead to the run's own folders.
        manager_->AddMember(std::make_unique<StandardFileManager>(std::vector<StandardFileManager::Root>{
            {"User", GetUserPath("User")}, {"Cache", GetUserPath("Cache")}, {"", gameRoot_}}));
        Reindex();
    }
    void TearDown() override
    {
        // The base class is torn down before the files are deleted from under it.
        EditorWindowsFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(gameRoot_, error);
        for (const char* folder : {"User\\Sets", "User\\Assemblies", "Cache\\Thumbnails"})
            std::filesystem::remove_all(GetUserPath(folder), error);
    }
    void Reindex() { manager_->IndexNames(nullptr, 0, nullptr); }
    // Host path of a game path below the test's game folder.
    std::string GamePath(const std::string& gamePath) const { return gameRoot_ + "/" + ToHostSeparators(gamePath); }
    void WriteGameFile(const std::string& gamePath, const std::string& bytes)
    {
        const std::filesystem::path host = GamePath(gamePath);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
        Reindex();
    }
    void WriteGamePng(const std::string& gamePath, int width, int height, uint32_t colour = 0xFF3366CC)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
        std::vector<uint8_t> png;
        // A failed assertion here leaves only this helper, and the calling test goes on without
        // the picture. The row stride is width * 4 bytes, one 32-bit value per pixel.
        ASSERT_TRUE(platform::image::EncodePng(pixels.data(), width, height, width * 4, true, png));
        WriteGameFile(gamePath, std::string(png.begin(), png.end()));
    }
    void MakeFolder(const std::string& gamePath)
    {
        std::filesystem::create_directories(GamePath(gamePath));
        Reindex();
    }

    std::string gameRoot_;
};
