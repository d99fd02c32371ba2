/*
 * Compares timestamps and takes their difference, where each timestamp is split into seconds,
 * milliseconds and microseconds. Comparison folds each timestamp into one microsecond count. The
 * difference subtracts part by part, returns the magnitude with a sign flag, then borrows.
 */
#include "zorvex/ZTimestamp.h"

int CompareTimestamps(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                      uint16_t milliseconds2, uint16_t microseconds2) {
    // 64-bit arithmetic keeps seconds times 1000000 from overflowing.
    const int64_t a = int64_t{seconds1} * 1000000 + int64_t{milliseconds1} * 1000 + microseconds1;
    const int64_t b = int64_t{seconds2} * 1000000 + int64_t{milliseconds2} * 1000 + microseconds2;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void ComputeTimeDifference(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                           uint16_t milliseconds2, uint16_t microseconds2, int32_t& seconds, int16_t& milliseconds,
                           int16_t& microseconds, bool& positive) {
    // Part by part, then borrow; 64-bit seconds so extreme inputs cannot overflow.
    int64_t s = int64_t{seconds2} - seconds1;
    int32_t ms = int32_t{milliseconds2} - milliseconds1;
    int32_t us = int32_t{microseconds2} - microseconds1;
    positive = true;
    // The sign is decided by seconds first, then milliseconds, then microseconds.
    if (s < 0 || (s == 0 && ms < 0) || (s == 0 && ms == 0 && us < 0)) {
        s = -s;
        ms = -ms;
        us = -us;
        positive = false;
    }
    // From 1s 0ms 500us to 2s 0ms 200us, the parts start as 1, 0 and -300, and borrowing gives 0s
    // 999ms 700us.
    if (us < 0) {
        us += 1000;
        ms -= 1;
    }
    if (ms < 0) {
        ms += 1000;
        s -= 1;
    }
    seconds = static_cast<int32_t>(s);
    milliseconds = static_cast<int16_t>(ms);
    microseconds = static_cast<int16_t>(us);
}
