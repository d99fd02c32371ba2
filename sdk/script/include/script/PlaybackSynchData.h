#pragma once
// CPlaybackSynchData: a lockable time range (start and end timestamps: seconds since 1970 UTC,
// milliseconds, microseconds) with an order number, comparable with another record. The setup
// manager holds one; the host sets it. The range and order number are written under the
// record's lock; the tag and the order number can be read without it.

#include <atomic>
#include <cstdint>
#include <mutex>

class CPlaybackSynchData {
public:
    CPlaybackSynchData() = default;
    virtual ~CPlaybackSynchData() = default;
    CPlaybackSynchData(const CPlaybackSynchData&) = delete;
    CPlaybackSynchData& operator=(const CPlaybackSynchData&) = delete;

    // Sets the range and the order number.
    void SetRange(int32_t startSeconds, uint16_t startMilliseconds, uint16_t startMicroseconds, int32_t endSeconds,
                  uint16_t endMilliseconds, uint16_t endMicroseconds, uint32_t orderNumber);
    // Reads the range.
    void GetRange(int32_t& startSeconds, uint16_t& startMilliseconds, uint16_t& startMicroseconds, int32_t& endSeconds,
                  uint16_t& endMilliseconds, uint16_t& endMicroseconds) const;
    // Reads the start of the range.
    void GetStart(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds) const;
    // Reads the end of the range.
    void GetEnd(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds) const;
    uint32_t GetOrderNumber() const { return orderNumber_.load(std::memory_order_relaxed); }

    // Copies the other record's range and order number (not its tag), holding both locks.
    void CopyFrom(const CPlaybackSynchData& other);

    // A value kept for the host; the framework does not read it.
    void SetTag(int32_t value) { tag_.store(value, std::memory_order_relaxed); }
    int32_t GetTag() const { return tag_.load(std::memory_order_relaxed); }
    bool IsTag(int32_t value) const { return GetTag() == value; }

    // Orders this record (A) against `other` (B): when both order numbers are set (not 0) they
    // decide: 0 equal, -1 when B's is smaller, else 1. Otherwise -1 when B ends before A starts,
    // 1 when B starts after A ends, each with the span from A's start to B's start (negated for
    // -1), and 0 with a zero span when the ranges overlap. `ownOrderNumber` receives A's order
    // number. Comparing a record with itself gives 0 and leaves the out-values untouched. The two
    // locks are taken in one fixed order (by address), whichever record compares.
    int Compare(const CPlaybackSynchData& other, int32_t& seconds, int16_t& milliseconds, int16_t& microseconds,
                uint32_t& ownOrderNumber) const;

private:
    // Holds the locks of this record and `other` (distinct), taken in address order.
    class PairLock;

    mutable std::recursive_mutex lock_;
    std::atomic<int32_t> tag_{0};
    int32_t startSeconds_ = 0;
    uint16_t startMilliseconds_ = 0;
    uint16_t startMicroseconds_ = 0;
    int32_t endSeconds_ = 0;
    uint16_t endMilliseconds_ = 0;
    uint16_t endMicroseconds_ = 0;
    std::atomic<uint32_t> orderNumber_{0};
};
