#pragma once
// How busy the rest of the machine was over a stretch of time, in cores: the CPU time other
// processes used, and the time the hypervisor kept from this machine's CPUs (steal). Read from
// /proc; 0 where it cannot be read.

#include <chrono>
#include <cstdint>

namespace bench {

class OtherLoad {
public:
    // Starts the stretch now.
    OtherLoad();
    // Cores used by other processes on average since the start.
    double Cores() const;
    // Cores taken by the hypervisor on average since the start.
    double StolenCores() const;

private:
    double PerSecond(uint64_t ticks) const;

    uint64_t allTicks_ = 0;
    uint64_t stolenTicks_ = 0;
    uint64_t ownTicks_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace bench
