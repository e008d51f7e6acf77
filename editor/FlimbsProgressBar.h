#pragma once
// The modal progress window of a package build or upload: a caption over a grey frame with
// a green fill of min(status, total) / total of its width (none while total is 0). It reads
// the job once a frame and closes itself when the job's status turns -1.
#include "gui/PrimContainer.h"

#include <memory>
#include <string>

struct PackageJob;
class RectControl;

class FlimbsProgressBar : public PrimContainer {
public:
    static constexpr const char* kSkinKey = "flimbs_pbar";

    FlimbsProgressBar(const std::string& caption, std::shared_ptr<const PackageJob> job);

    void Update() override;
    // The fill's share of the bar, 0..1.
    float Fill() const { return fill_; }

private:
    std::shared_ptr<const PackageJob> job_;
    RectControl* bar_ = nullptr;
    float barWidth_ = 0.0f;
    float fill_ = 0.0f;
};
