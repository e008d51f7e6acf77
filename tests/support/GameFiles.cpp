/*
 * Swaps the global fileManager for one of the test's own and puts the old one back when the object
 * goes. Members are added in order: the game folder, the user folders if there are some, then the
 * memory files, and AddPng and AddFile both store into that last member. Scopes can nest if they
 * end in reverse order, since each restores the pointer it found.
 */
#include "GameFiles.h"

#include "app/StandardFileManager.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

ScopedGameFiles::ScopedGameFiles(bool withGameFolder) : ScopedGameFiles(withGameFolder, {}) {}

ScopedGameFiles::ScopedGameFiles(bool withGameFolder, const std::vector<std::string>& userFolders)
    : manager_(std::make_unique<FileManager>()), previous_(fileManager)
{
    auto memory = std::make_unique<MemoryFileManager>();
    memory_ = memory.get();
    if (withGameFolder)
        manager_->AddMember(std::make_unique<StandardFileManager>(
            std::vector<StandardFileManager::Root>{{"", std::string(FLIMBS_GAME_DIR)}}));
    if (!userFolders.empty()) {
        auto user = std::make_unique<StandardFileManager>();
        for (const std::string& folder : userFolders)
            user->AddRootFolder(folder);
        manager_->AddMember(std::move(user));
    }
    // Names not indexed (files stored later) go to the last member: the memory files.
    manager_->AddMember(std::move(memory));
    manager_->IndexNames(nullptr, 0, nullptr);
    fileManager = manager_.get();
}

ScopedGameFiles::~ScopedGameFiles()
{
    // Runs before manager_ is destroyed, so the global does not point at a freed manager.
    fileManager = previous_;
}

void ScopedGameFiles::AddPng(const std::string& name, int width, int height, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> bytes;
    ASSERT_EQ(argb.size(), size_t(width) * size_t(height));
    ASSERT_TRUE(platform::image::EncodePng(argb.data(), width, height, width * 4, true, bytes));
    AddFile(name, std::string(bytes.begin(), bytes.end()));
}

void ScopedGameFiles::AddFile(const std::string& name, const std::string& bytes)
{
    memory_->AddFile(name, bytes.data(), bytes.size());
    manager_->IndexNames(nullptr, 0, nullptr);
}

