#pragma once
// DemoSource: the built-in scene, needing no file. A textured background with sensor noise and a
// slow lighting drift; objects cross the frame one after another on a fixed schedule: object k
// starts entering 2 s + 6 s x k after frame 0 and takes 4 s to cross, alternately from the left
// and from the right, at a height and with a size and colour drawn from the seed. The same
// options always give the same frames.

#include "corvana/FrameSource.h"

#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvana {

struct DemoOptions {
    uint32_t width = 640;
    uint32_t height = 480;
    double frameRate = 30.0;
    uint64_t seed = 1;
    bool mono16 = false;                          // Mono16 with 12 real bits instead of BGR24
    uint64_t frameCount = 0;                      // frames before the end of stream; 0: endless
    int64_t startMicros = 1'704'067'200'000'000;  // timestamp of frame 0 (2024-01-01 00:00 UTC)
};

// One object of the scene in one frame; its rectangle may reach outside the frame.
struct DemoObject {
    uint32_t id = 0;  // its number in the schedule, from 0
    QRect rect;
};

// When an object is in view: frames firstFrame .. lastFrame show part of it.
struct DemoCrossing {
    uint64_t firstFrame = 0;
    uint64_t lastFrame = 0;
};

class DemoSource final : public FrameSource {
public:
    explicit DemoSource(DemoOptions options = {});

    QString Name() const override;
    bool Open() override;
    FrameFormat Format() const override;
    ReadStatus ReadFrame(ZImage& image) override;

    // Draws frame `index` (any order, same pixels as reading it); false before Open().
    bool RenderFrame(uint64_t index, ZImage& image) const;
    // Timestamp of frame `index`: the start time plus index / frame rate, in whole microseconds.
    int64_t FrameTimeMicros(uint64_t index) const;
    // The objects that are at least partly in view in frame `index`.
    std::vector<DemoObject> ObjectsAt(uint64_t index) const;
    // The frames in which object `id` is in view.
    DemoCrossing Crossing(uint32_t id) const;
    // The first frame from `from` on in which an object overlaps `area`, searching `frames` frames.
    std::optional<uint64_t> FirstFrameOverlapping(const QRect& area, uint64_t from, uint64_t frames) const;

private:
    struct Placement {
        uint64_t start;     // frame where the object touches the frame edge from outside
        QRect startRect;    // its rectangle then
        int travel;         // signed horizontal distance it covers in `crossingFrames_`
        uint8_t colour[3];  // B, G, R
    };
    Placement PlacementOf(uint32_t id) const;
    QRect RectAt(const Placement& placement, uint64_t index) const;

    DemoOptions options_;
    uint64_t firstStart_ = 0;        // frames before object 0 starts
    uint64_t period_ = 1;            // frames between two objects' starts
    uint64_t crossingFrames_ = 1;    // frames an object takes to cross
    std::vector<float> background_;  // per pixel and channel, 0..1, before lighting and noise
    uint64_t next_ = 0;
};

}  // namespace corvana
