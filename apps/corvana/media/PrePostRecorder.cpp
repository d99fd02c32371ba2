/*
 * Records a sequence around a trigger. Before the trigger the last preFrames_ frames are kept as
 * clones in a ring. Once triggered, the next Push writes them oldest first and then postFrames_
 * frames, after which the writer closes and keeping starts again. The state goes from Keeping
 * through Opening, Triggered and Recording back to Keeping. mutex_ guards only the state and the
 * last error; the ring and its counters are used outside it.
 */
#include "corvana/PrePostRecorder.h"

#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

namespace corvana {
namespace {

bool SameShape(const ZImage& a, const ZImage& b) {
    return a.GetImageWidth() == b.GetImageWidth() && a.GetImageHeight() == b.GetImageHeight() &&
           a.GetImageFormat() == b.GetImageFormat() && a.GetImageBitDepthReal() == b.GetImageBitDepthReal();
}

}  // namespace

PrePostRecorder::PrePostRecorder(uint32_t preFrames, uint32_t postFrames, RecordingHooks hooks, uint64_t memoryBudget)
    : preFrames_(preFrames), postFrames_(postFrames), memoryBudget_(memoryBudget), writer_(std::move(hooks)) {}

PrePostRecorder::~PrePostRecorder() {
    for (ZImage* image : ring_) ZImage::DeleteZImage(image);
}

bool PrePostRecorder::CanTrigger() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Keeping;
}

QString PrePostRecorder::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool PrePostRecorder::Trigger(const QString& folder) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Keeping) {
            lastError_ = QStringLiteral("A pre/post sequence is already being recorded");
            platform::OutputDebugLine(lastError_);
            return false;
        }
        // While the writer opens, Opening lets Push go on filling the ring and makes a second
        // Trigger fail; a failed open returns to Keeping with the ring intact.
        state_ = State::Opening;
    }
    const bool opened = writer_.Open(folder);  // calls the started hook: no lock held
    std::lock_guard lock(mutex_);
    state_ = opened ? State::Triggered : State::Keeping;
    if (!opened) lastError_ = writer_.LastError();
    return opened;
}

bool PrePostRecorder::Push(const ZImage& image) {
    State state;
    {
        std::lock_guard lock(mutex_);
        state = state_;
    }
    if (state == State::Keeping || state == State::Opening) {
        Keep(image);
        return true;
    }
    bool stored = true;
    if (state == State::Triggered) {
        // Example: preFrames_ 3, oldest_ 1 and kept_ 3 write slots 1, 2 and 0; with postFrames_ 2,
        // this frame and the next one follow, five frames in all.
        for (uint32_t i = 0; i < kept_; ++i) stored = Store(*ring_[(oldest_ + i) % preFrames_]) && stored;
        kept_ = oldest_ = 0;
        postLeft_ = postFrames_;
        {
            std::lock_guard lock(mutex_);
            state_ = State::Recording;
        }
        // With no post frames the sequence ends with the kept ones, and this frame starts the ring
        // for the next sequence.
        if (postLeft_ == 0) {
            EndSequence();
            Keep(image);
            return stored;
        }
    }
    stored = Store(image) && stored;
    if (--postLeft_ == 0) EndSequence();
    return stored;
}

void PrePostRecorder::Finish() {
    State state;
    {
        std::lock_guard lock(mutex_);
        state = state_;
    }
    if (state == State::Triggered) {
        for (uint32_t i = 0; i < kept_; ++i) Store(*ring_[(oldest_ + i) % preFrames_]);
        kept_ = oldest_ = 0;
    }
    // In Keeping or Opening, Finish does nothing.
    if (state == State::Triggered || state == State::Recording) EndSequence();
}

void PrePostRecorder::Keep(const ZImage& image) {
    if (preFrames_ == 0) return;
    // A sequence holds frames of one shape: a change of size or format forgets the older ones.
    if (kept_ > 0 && !SameShape(image, *ring_[(oldest_ + kept_ - 1) % preFrames_])) kept_ = oldest_ = 0;
    // A full ring of frames this size must fit the budget (below 2^32 * 2^31: no overflow).
    if (memoryBudget_ != 0 && uint64_t{preFrames_} * image.GetImageSizeBytes() > memoryBudget_) return NotKept();
    // Until the ring is full the next slot follows the newest frame; once it is full the oldest is
    // overwritten and oldest_ advances. Example: preFrames_ 3, oldest_ 1 and kept_ 3 give slot 1,
    // then oldest_ 2.
    const uint32_t slot = kept_ < preFrames_ ? (oldest_ + kept_) % preFrames_ : oldest_;
    // The ring grows by one image at a time, only as far as it is filled.
    if (slot == ring_.size()) {
        ZImage* fresh = ZImage::CreateZImage();
        if (fresh == nullptr) return NotKept();
        ring_.push_back(fresh);
    }
    if (!ZImage::CloneZImage(&image, ring_[slot])) return NotKept();  // the slot keeps its frame
    if (kept_ < preFrames_)
        ++kept_;
    else
        oldest_ = (oldest_ + 1) % preFrames_;
}

// The ring stays as it was; notKept_ counts the dropped frames.
void PrePostRecorder::NotKept() {
    ++notKept_;
    std::lock_guard lock(mutex_);
    lastError_ = QStringLiteral("the pre-trigger ring could not keep a frame (not enough memory)");
}

bool PrePostRecorder::Store(const ZImage& image) {
    // A frame that the save hook skipped counts as stored.
    if (writer_.AppendFrame(image) != SaveResult::Failed) return true;
    std::lock_guard lock(mutex_);
    lastError_ = writer_.LastError();
    return false;
}

void PrePostRecorder::EndSequence() {
    writer_.Close();  // calls the stopped hook: no lock held
    std::lock_guard lock(mutex_);
    state_ = State::Keeping;
}

}  // namespace corvana
