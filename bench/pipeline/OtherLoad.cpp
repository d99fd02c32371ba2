#include "OtherLoad.h"

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

namespace {

// The first line of /proc/stat: ticks of all CPUs.
struct CpuTicks {
    uint64_t busy = 0;    // user, nice, system, irq, softirq
    uint64_t stolen = 0;  // steal
};

CpuTicks AllTicks() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal)) return {};
    return {user + nice + system + irq + softirq, steal};
}

// User and system ticks of this process: fields 14 and 15 of /proc/self/stat, counted after the
// command name, which ends with the last ')'.
uint64_t OwnTicks() {
    std::ifstream file("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    uint64_t user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

}  // namespace

OtherLoad::OtherLoad() : start_(std::chrono::steady_clock::now()) {
    const CpuTicks all = AllTicks();
    allTicks_ = all.busy;
    stolenTicks_ = all.stolen;
    ownTicks_ = OwnTicks();
}

double OtherLoad::Cores() const {
    const uint64_t all = AllTicks().busy - allTicks_;
    const uint64_t own = OwnTicks() - ownTicks_;
    return all > own ? PerSecond(all - own) : 0.0;
}

double OtherLoad::StolenCores() const { return PerSecond(AllTicks().stolen - stolenTicks_); }

double OtherLoad::PerSecond(uint64_t ticks) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (seconds <= 0.0 || ticksPerSecond <= 0) return 0.0;
    return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / seconds;
}

}  // namespace bench
