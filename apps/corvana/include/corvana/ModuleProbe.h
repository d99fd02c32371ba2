#pragma once
// ModuleProbe: what the host can tell about a module beyond the CModule contract, for pacing and
// statistics only. The host recognises the motion detection plug-in of this project (by its
// module and library names) and, built from the same headers, reads three of its run-time
// fields: whether it accepts commands yet (it ignores them for a second after Start), whether
// detection is on, and how many frames its detection worker has measured. Any other module is
// "unknown": the host then neither waits for it nor counts its dropped frames.

#include <cstdint>

class CModule;
class CMotionDetectionModule;

namespace corvana {

class ModuleProbe {
public:
    explicit ModuleProbe(CModule* module);

    bool Known() const { return motion_ != nullptr; }
    // True once the module takes commands (always true when unknown).
    bool AcceptsCommands() const;
    // True while detection is on (false when unknown).
    bool DetectionOn() const;
    // Frames the module's detection has measured since it was created (0 when unknown).
    uint64_t MeasuredFrames() const;

private:
    CMotionDetectionModule* motion_ = nullptr;
};

}  // namespace corvana
