#include "corvana/ModuleProbe.h"

#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"

namespace corvana {

ModuleProbe::ModuleProbe(CModule* module) {
    if (module != nullptr && module->GetName() == QLatin1String("Motion Detection") &&
        module->GetDLLName() == QLatin1String("MotionDetection.dll"))
        motion_ = static_cast<CMotionDetectionModule*>(module);
}

bool ModuleProbe::AcceptsCommands() const { return motion_ == nullptr || motion_->CommandsEnabled; }

bool ModuleProbe::DetectionOn() const { return motion_ != nullptr && motion_->DetectOn; }

uint64_t ModuleProbe::MeasuredFrames() const {
    return motion_ != nullptr && motion_->Display != nullptr ? motion_->Display->MeasuredFrames() : 0;
}

}  // namespace corvana
