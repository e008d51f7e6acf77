/*
 * Draws a caption and a bar whose green part is resized from a job's counters at each update. The
 * job is shared with whoever runs it, and this class only reads it; the job's status alone decides
 * when the window closes.
 */
#include "editor/FlimbsProgressBar.h"

#include "editor/PackageBuilder.h"
#include "gui/Label.h"
#include "gui/RectControl.h"
#include "gui/UiScale.h"

#include <algorithm>
#include <memory>

FlimbsProgressBar::FlimbsProgressBar(const std::string& caption, std::shared_ptr<const PackageJob> job)
    : job_(std::move(job))
{
    SetName(kSkinKey);
    const float margin = 10.0f;
    const float captionHeight = 24.0f;
    auto label = std::make_unique<SimpleLabel>(0, 0xFFFFFFFF, 0, caption);
    label->SetName("caption");
    label->SetSize(DesignUnitsX(325.0f), DesignUnitsY(captionHeight));
    label->SetPosition(DesignUnitsX(margin), DesignUnitsY(margin));
    AddChild(label.release());

    barWidth_ = DesignUnitsX(350.0f);
    const float barTop = DesignUnitsY(margin * 2.0f + captionHeight);
    auto frame = std::make_unique<RectControl>(0xFF7F7F7F, 0xFF7F7F7F);
    frame->SetName("bar_frame");
    frame->SetSize(barWidth_, DesignUnitsY(30.0f));
    frame->SetPosition(DesignUnitsX(margin), barTop);
    AddChild(frame.release());
    auto bar = std::make_unique<RectControl>(0xFF00FF00, 0);
    // The container takes the bar at release(), so bar_ is kept as a plain pointer for Update to
    // resize.
    bar_ = bar.get();
    bar_->SetName("bar");
    bar_->SetSize(0.0f, DesignUnitsY(30.0f));
    bar_->SetPosition(DesignUnitsX(margin), barTop);
    AddChild(bar.release());
    SetSize(barWidth_ + DesignUnitsX(2.0f * margin), barTop + DesignUnitsY(30.0f + margin));
    hAlign = kAlignHCentre;
    vAlign = kAlignVCentre;
    SetPosition(500.0f, 500.0f);
}

void FlimbsProgressBar::Update()
{
    PrimContainer::Update();
    // The status is read once, so the closing test and the fill work from the same value even if
    // it changes meanwhile.
    const int status = job_->status.load();
    if (status == -1) {
        Close();
        return;
    }
    // A status of 30 with a total of 40 gives 0.75; 50 of 40 is capped to 1.
    fill_ = job_->total > 0 ? float(std::min(status, job_->total)) / float(job_->total) : 0.0f;
    bar_->SetSize(barWidth_ * std::clamp(fill_, 0.0f, 1.0f), bar_->GetSizeVirtual().y);
}
