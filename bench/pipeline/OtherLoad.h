#pragma once
// How busy the rest of the machine was over a stretch of time: the CPU time every process
// used, less this process's own, in cores. Read from /proc; 0 where it cannot be read.

#include <chrono>
#include <cstdint>

namespace bench {

class OtherLoad {
public:
    // Starts the stretch now.
    OtherLoad();
    // Cores used by other processes on average since the start.
    double Cores() const;

private:
    uint64_t allTicks_;
    uint64_t ownTicks_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace bench
