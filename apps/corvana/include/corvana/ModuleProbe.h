#pragma once
// ModuleProbe: what the host can tell about a module's frame processing, for pacing and
// statistics only, asked through the module contract (CModule::QueryActivity): whether it takes
// commands yet (the motion detection module ignores them for a second after Start), whether it
// processes frames (detection is on), and how many frames it has finished. A module that reports
// nothing is "unknown": the host then neither waits for it nor counts its dropped frames.
// Every operation may be called from any thread.

#include <cstdint>

class CModule;
struct CModuleActivity;

namespace corvana {

class ModuleProbe {
public:
    explicit ModuleProbe(CModule* module);

    // True when the module reports its activity.
    bool Known() const { return known_; }
    // True once the module takes commands (always true when unknown).
    bool AcceptsCommands() const;
    // True while detection is on (false when unknown).
    bool DetectionOn() const;
    // Frames the module's detection has measured since it was created (0 when unknown).
    uint64_t MeasuredFrames() const;
    // Why its last frame yielded no result (CModuleIdleReason bits; 0 when unknown).
    uint32_t IdleReasons() const;
    // True while it still processes the last frame it took, so that it would drop a frame given
    // now (false when unknown).
    bool Busy() const;

private:
    bool Query(CModuleActivity& activity) const;

    CModule* module_ = nullptr;
    bool known_ = false;
};

}  // namespace corvana
