/*
 * Offer and Take trade two ZImage buffers between the frame thread and the window: Offer copies
 * into pending_ and clears wanted_, and Take swaps pending_ with the window's buffer and sets
 * wanted_ again.
 */
#include "FrameHandOff.h"

#include "zorvex/ZImage.h"

#include <utility>

namespace corvana {

FrameHandOff::FrameHandOff() : pending_(ZImage::CreateZImage()) {}

FrameHandOff::~FrameHandOff() { ZImage::DeleteZImage(pending_); }

bool FrameHandOff::Offer(const ZImage& frame) {
    ++offered_;
    if (!wanted_.load(std::memory_order_acquire)) return false;
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || pending_ == nullptr) return false;
    if (!ZImage::CloneZImage(&frame, pending_)) return false;
    fresh_ = true;
    // Until the next Take, later offers return at the wanted_ check, so this copy is not
    // overwritten before the window takes it.
    wanted_.store(false, std::memory_order_release);
    return true;
}

bool FrameHandOff::Take(ZImage*& shown) {
    bool taken = false;
    {
        std::lock_guard lock(mutex_);
        if (fresh_ && shown != nullptr) {
            std::swap(shown, pending_);
            fresh_ = false;
            taken = true;
        }
    }
    wanted_.store(true, std::memory_order_release);
    return taken;
}

}  // namespace corvana
