#pragma once
// The package creator screen: levels picked in the level chooser and ordered in "levels",
// the package's file name, title and description, "Create/Refresh Package" (a build on a
// worker behind a progress bar) and the upload to the community web site (another worker).
// Workers get copies of everything they need; the screen shows their results when they end
// and waits for them when it goes.
#include "gui/FlimbsWindow3.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

class CheckBox;
class ComboBox;
class EditBox;
class FlimbsListBox;
class LevelChooser;
class SimpleLabel;
struct PackageBuildResult;
struct PackageJob;

class PackageCreator : public FlimbsWindow3 {
public:
    static constexpr const char* kName = "package_creator";
    static constexpr int kMaxSinglePlayerLevels = 15;

    PackageCreator();
    ~PackageCreator() override;

    // Takes the result of a worker that ended.
    void Update() override;

    // The commands of the buttons; false when refused (with the message box).
    bool AddLevel();
    bool RemoveLevel();
    bool MoveLevel(int step);
    bool CreatePackage();
    bool UploadPackage();
    // Lists a package of User\Packages (its levels, title and description).
    bool LoadPackage(const std::string& name);
    // Waits for a running worker and takes its result.
    void FinishWork();
    bool Busy() const { return worker_.joinable(); }

    std::vector<std::string> Levels() const;
    ::LevelChooser* Chooser() const { return chooser_; }

private:
    void ShowCount();
    void StartWorker(const std::string& caption, int total, std::function<void(PackageJob&)> work);

    ::LevelChooser* chooser_ = nullptr;
    FlimbsListBox* levels_ = nullptr;
    SimpleLabel* count_ = nullptr;
    CheckBox* order_ = nullptr;
    EditBox* fileName_ = nullptr;
    EditBox* title_ = nullptr;
    EditBox* description_ = nullptr;
    ComboBox* load_ = nullptr;
    std::shared_ptr<PackageJob> job_;
    std::thread worker_;
    std::shared_ptr<std::pair<std::string, std::string>> resultBox_; // title, text; empty title: none
};

// The package names of User\Packages (without ".fpak"), sorted.
std::vector<std::string> ListPackageNames();
