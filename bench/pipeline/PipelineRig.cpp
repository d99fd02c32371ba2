#include "PipelineRig.h"

#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionModule.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace bench {

namespace {

const QString kWorkspaceName = QStringLiteral("Camera 1");

// The stored settings the module loads at Start: the measure's full path, no recording calls.
void StoreSettings(platform::CProfileStore& profile, const QString& section, const MeasureSetup& setup) {
    auto write = [&](const char* entry, int32_t value) {
        profile.WriteProfileNumber(section, QString::fromLatin1(entry), value);
    };
    write("SourceFromCamera", 1);
    write("MotionDetectionMode", setup.mode);
    write("OverlayColor", setup.overlay ? 1 : 0);
    write("RefByPrevious", 1);  // measure 1 compares with the previous frame
    write("SolbelMode", 2);     // both Sobel directions, the most work
    write("TriggerType", 0);    // the condition is judged, nothing is triggered
    write("TriggerFrames", 1);
    write("OffsetX", setup.roiX);
    write("OffsetY", setup.roiY);
    write("Width", setup.roiWidth);
    write("Height", setup.roiHeight);
}

}  // namespace

PipelineRig::PipelineRig(const MeasureSetup& setup)
    : host_(dir_.filePath(QStringLiteral("profile.ini"))), workspace_(kWorkspaceName, &host_.manager) {
    host_.manager.AddWorkspace(&workspace_);
    StoreSettings(host_.profile, QStringLiteral("Setups\\%1\\Motion Detection").arg(kWorkspaceName), setup);
    module_ = new CMotionDetectionModule();
    workspace_.modules.push_back(module_);
    module_->Attach(&workspace_, &host_);
    module_->Create();
    module_->Start();
    module_->CommandsEnabled = true;  // without waiting out the start delay
    module_->MainDialog->OnDetect();
    // Overlays are painted only while the host shows the display item: show it, as a user
    // watching the overlay would.
    if (setup.overlay) module_->Display->ShowItem();
    args_.emplace_back(&image_);
}

PipelineRig::~PipelineRig() {
    module_->WaitForEvents();
    workspace_.modules.clear();
    delete module_;
    host_.manager.RemoveWorkspace(&workspace_);
    QCoreApplication::sendPostedEvents();
}

void PipelineRig::Fire(ZImage* frame) {
    image_.SetImage(frame);
    workspace_.core.imageCaptured->Fire(args_);
}

uint64_t PipelineRig::MeasuredFrames() const { return module_->Display->MeasuredFrames(); }

uint64_t PipelineRig::DroppedFrames() const { return module_->Display->DroppedFrames(); }

bool PipelineRig::WorkerBusy() const { return module_->Display->IsWorkerBusy(); }

void PipelineRig::WaitIdle() const {
    while (WorkerBusy()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void PipelineRig::BlockUntilIdle() {
    module_->Display->RunWhileWorkerIdle([] {});
}

bool PipelineRig::SpinUntilMeasured(uint64_t before) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (MeasuredFrames() <= before) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace bench
