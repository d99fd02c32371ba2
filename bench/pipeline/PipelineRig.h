#pragma once
// One motion detection module set up as the host sets it up (attached to a workspace, created,
// started, commands enabled, detection switched on through the main dialog's Detect button),
// fed through the real "On Image Captured" event of the workspace's "CorvanaCore".

#include "TestHost.h"
#include "script/CommandParam.h"
#include "script/ScriptVariable.h"

#include <QTemporaryDir>
#include <cstdint>
#include <memory>

class CMotionDetectionModule;
class ZImage;

namespace bench {

// The stand-in host shared with the tests.
using Host = standin::Host;
using Workspace = standin::Workspace;

// A measure and the settings it runs with.
struct MeasureSetup {
    const char* name;
    int32_t mode;  // MotionDetectionMode
    bool overlay;  // OverlayColor: the edge measures paint their edges into the frame
    // The stored ROI ("OffsetX", "OffsetY", "Width", "Height"); all 0: the whole frame.
    int32_t roiX = 0, roiY = 0, roiWidth = 0, roiHeight = 0;
};

class PipelineRig {
public:
    // Must be created on the interface thread (the dialogs are widgets).
    explicit PipelineRig(const MeasureSetup& setup);
    // Waits for events in progress, destroys the module and delivers what it posted.
    ~PipelineRig();
    PipelineRig(const PipelineRig&) = delete;
    PipelineRig& operator=(const PipelineRig&) = delete;

    // Fires "On Image Captured" with this frame. Allocates nothing: the argument list is built
    // once. One firing thread at a time.
    void Fire(ZImage* frame);
    // Frames the detection worker has measured so far.
    uint64_t MeasuredFrames() const;
    // Frames the module's hand-over dropped because its worker was busy.
    uint64_t DroppedFrames() const;
    // True while the worker measures a frame.
    bool WorkerBusy() const;
    // Sleeps in short steps until the worker is idle.
    void WaitIdle() const;
    // Blocks until the worker is idle, without polling (the CPU it takes is the wait's own).
    void BlockUntilIdle();
    // Spins (yielding) until MeasuredFrames() exceeds `before`; false after a second without it.
    bool SpinUntilMeasured(uint64_t before) const;

    CMotionDetectionModule& Module() { return *module_; }

private:
    QTemporaryDir dir_;
    Host host_;
    Workspace workspace_;
    CMotionDetectionModule* module_;
    CVarImage image_;
    CParamList args_;
};

}  // namespace bench
