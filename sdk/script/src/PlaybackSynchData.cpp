/*
 * Holds a playback synchronisation record: a start and an end timestamp (seconds, milliseconds,
 * microseconds) and an order number, all guarded by one recursive lock. The lock is recursive
 * because GetRange holds it while calling GetStart and GetEnd, which take it again. CopyFrom and
 * Compare lock two records at once through PairLock. Compare orders two records by their order
 * numbers when both are set, and otherwise by whether their time ranges overlap.
 */
#include "script/PlaybackSynchData.h"

#include "zorvex/ZTimestamp.h"

#include <functional>

// Locks two records in address order, so two threads that copy or compare the same pair in
// opposite directions take the locks in the same order and cannot deadlock.
class CPlaybackSynchData::PairLock {
public:
    PairLock(const CPlaybackSynchData& a, const CPlaybackSynchData& b)
        : lower_(std::less<>()(&a, &b) ? a.lock_ : b.lock_), higher_(std::less<>()(&a, &b) ? b.lock_ : a.lock_) {
        lower_.lock();
        higher_.lock();
    }
    ~PairLock() {
        // Releases the locks in the reverse of the order they were taken.
        higher_.unlock();
        lower_.unlock();
    }
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

private:
    std::recursive_mutex& lower_;
    std::recursive_mutex& higher_;
};

void CPlaybackSynchData::SetRange(int32_t startSeconds, uint16_t startMilliseconds, uint16_t startMicroseconds,
                                  int32_t endSeconds, uint16_t endMilliseconds, uint16_t endMicroseconds,
                                  uint32_t orderNumber) {
    std::lock_guard guard(lock_);
    startSeconds_ = startSeconds;
    startMilliseconds_ = startMilliseconds;
    startMicroseconds_ = startMicroseconds;
    endSeconds_ = endSeconds;
    endMilliseconds_ = endMilliseconds;
    endMicroseconds_ = endMicroseconds;
    // The order number is atomic, but it is still written under the lock so CopyFrom and Compare
    // see it consistent with the timestamps.
    orderNumber_.store(orderNumber, std::memory_order_relaxed);
}

void CPlaybackSynchData::GetRange(int32_t& startSeconds, uint16_t& startMilliseconds, uint16_t& startMicroseconds,
                                  int32_t& endSeconds, uint16_t& endMilliseconds, uint16_t& endMicroseconds) const {
    std::lock_guard guard(lock_);
    GetStart(startSeconds, startMilliseconds, startMicroseconds);
    GetEnd(endSeconds, endMilliseconds, endMicroseconds);
}

void CPlaybackSynchData::GetStart(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds) const {
    std::lock_guard guard(lock_);
    seconds = startSeconds_;
    milliseconds = startMilliseconds_;
    microseconds = startMicroseconds_;
}

void CPlaybackSynchData::GetEnd(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds) const {
    std::lock_guard guard(lock_);
    seconds = endSeconds_;
    milliseconds = endMilliseconds_;
    microseconds = endMicroseconds_;
}

void CPlaybackSynchData::CopyFrom(const CPlaybackSynchData& other) {
    // A self-copy returns before locking and leaves the record as it is.
    if (&other == this) return;
    PairLock locks(*this, other);
    startSeconds_ = other.startSeconds_;
    startMilliseconds_ = other.startMilliseconds_;
    startMicroseconds_ = other.startMicroseconds_;
    endSeconds_ = other.endSeconds_;
    endMilliseconds_ = other.endMilliseconds_;
    endMicroseconds_ = other.endMicroseconds_;
    orderNumber_.store(other.GetOrderNumber(), std::memory_order_relaxed);
}

int CPlaybackSynchData::Compare(const CPlaybackSynchData& other, int32_t& seconds, int16_t& milliseconds,
                                int16_t& microseconds, uint32_t& ownOrderNumber) const {
    // Comparing a record with itself returns 0 without writing any out-parameter, so the caller's
    // values stay as they were.
    if (&other == this) return 0;
    PairLock locks(*this, other);
    seconds = 0;
    milliseconds = 0;
    microseconds = 0;
    ownOrderNumber = GetOrderNumber();
    const uint32_t otherOrderNumber = other.GetOrderNumber();
    // An order number of 0 in either record makes the comparison fall back to the time ranges. A
    // larger own order number gives -1; for example, own 7 and other 3 gives -1.
    if (ownOrderNumber != 0 && otherOrderNumber != 0) {
        if (otherOrderNumber == ownOrderNumber) return 0;
        return otherOrderNumber < ownOrderNumber ? -1 : 1;
    }
    int result = 0;
    if (CompareTimestamps(other.endSeconds_, other.endMilliseconds_, other.endMicroseconds_, startSeconds_,
                          startMilliseconds_, startMicroseconds_) == -1)
        result = -1;  // B ends before A starts
    else if (CompareTimestamps(other.startSeconds_, other.startMilliseconds_, other.startMicroseconds_, endSeconds_,
                               endMilliseconds_, endMicroseconds_) == 1)
        result = 1;  // B starts after A ends
    // Overlapping or touching ranges count as equal, and the span outputs stay zero.
    if (result == 0) return 0;
    bool positive = true;
    ComputeTimeDifference(startSeconds_, startMilliseconds_, startMicroseconds_, other.startSeconds_,
                          other.startMilliseconds_, other.startMicroseconds_, seconds, milliseconds, microseconds,
                          positive);
    // The span is measured from start to start, and its sign follows the result rather than the
    // `positive` flag, which is not read.
    if (result < 0) {
        seconds = -seconds;
        milliseconds = static_cast<int16_t>(-milliseconds);
        microseconds = static_cast<int16_t>(-microseconds);
    }
    return result;
}
