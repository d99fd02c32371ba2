/*
 * Asks a module about its activity afresh on each call. When the module gives no answer,
 * DetectionOn and Busy are false, the counts are 0 and AcceptsCommands is true; known_ keeps
 * whether the first query at construction answered.
 */
#include "corvana/ModuleProbe.h"

#include "module/CModule.h"

namespace corvana {

ModuleProbe::ModuleProbe(CModule* module) : module_(module) {
    CModuleActivity activity;
    known_ = Query(activity);
}

bool ModuleProbe::Query(CModuleActivity& activity) const {
    return module_ != nullptr && module_->QueryActivity(activity);
}

bool ModuleProbe::AcceptsCommands() const {
    CModuleActivity activity;
    return !Query(activity) || activity.acceptsCommands;
}

bool ModuleProbe::DetectionOn() const {
    CModuleActivity activity;
    return Query(activity) && activity.processing;
}

uint64_t ModuleProbe::MeasuredFrames() const {
    CModuleActivity activity;
    return Query(activity) ? activity.processedFrames : 0;
}

uint32_t ModuleProbe::IdleReasons() const {
    CModuleActivity activity;
    return Query(activity) ? activity.idleReasons : 0;
}

bool ModuleProbe::Busy() const {
    CModuleActivity activity;
    return Query(activity) && activity.busy;
}

}  // namespace corvana
