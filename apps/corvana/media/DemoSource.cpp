/*
 * Renders a repeatable synthetic scene: a seed-fixed textured background computed once in Open,
 * across which rectangular striped objects pass horizontally one after another, under a slow
 * lighting swing and per-pixel noise. Open checks the size and frame rate and turns the timing
 * constants into frame counts. ReadFrame then draws frames in order until frameCount is reached,
 * or forever when it is 0. Placements are recomputed from the seed and object id instead of being
 * stored, so ObjectsAt, Crossing and FirstFrameOverlapping can answer for any frame without
 * drawing it.
 */
#include "corvana/DemoSource.h"

#include "zorvex/ZImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvana {
namespace {

constexpr double kFirstStartSeconds = 2.0;
constexpr double kPeriodSeconds = 6.0;
constexpr double kCrossingSeconds = 4.0;
constexpr double kDriftPeriodSeconds = 20.0;
constexpr double kDriftAmplitude = 0.08;  // lighting gain swings by +-8 %
constexpr float kNoiseLevels8 = 3.0f;     // sensor noise peak in 8-bit grey levels
// Open refuses more than 2^26 pixels; 8192x8192 is exactly the limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// Hashes three inputs into 64 bits; equal inputs always give equal bits, which keeps every frame
// reproducible from the seed.
uint64_t Mix(uint64_t a, uint64_t b, uint64_t c) {
    uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xC2B2AE3D27D4EB4Full + c;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A value in [0, 1) fixed by the seed and a lattice point.
float LatticeValue(uint64_t seed, int64_t gx, int64_t gy, uint64_t layer) {
    // Keeping the top 24 bits and dividing by 2^24 gives a value a float holds exactly, below 1.
    // The layer in the top byte gives each noise field its own values for the same seed.
    return static_cast<float>(Mix(seed ^ (layer << 56), static_cast<uint64_t>(gx), static_cast<uint64_t>(gy)) >> 40) /
           static_cast<float>(1 << 24);
}

// Smoothly interpolated lattice noise with cells of `cell` pixels.
float ValueNoise(uint64_t seed, uint64_t layer, uint32_t x, uint32_t y, uint32_t cell) {
    // Example with cell 64 and x 96: gx is 1, x % cell is 32, t is 0.5 and the smoothed weight
    // stays 0.5, halfway between the two lattice values.
    const int64_t gx = x / cell, gy = y / cell;
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float fx = smooth(static_cast<float>(x % cell) / static_cast<float>(cell));
    const float fy = smooth(static_cast<float>(y % cell) / static_cast<float>(cell));
    const float top = std::lerp(LatticeValue(seed, gx, gy, layer), LatticeValue(seed, gx + 1, gy, layer), fx);
    const float bottom =
        std::lerp(LatticeValue(seed, gx, gy + 1, layer), LatticeValue(seed, gx + 1, gy + 1, layer), fx);
    return std::lerp(top, bottom, fy);
}

float Luminance(float b, float g, float r) { return 0.114f * b + 0.587f * g + 0.299f * r; }

// Triangular noise in [-1, 1] from two bytes of `bits`.
float NoiseSample(uint64_t bits, int slot) {
    // The sum of two uniform bytes minus 255 has a triangular spread over [-1, 1]. Slots 0 to 2
    // read bits 0-15, 16-31 and 32-47, so each channel gets its own sample.
    const int a = static_cast<int>((bits >> (16 * slot)) & 0xFF);
    const int b = static_cast<int>((bits >> (16 * slot + 8)) & 0xFF);
    return static_cast<float>(a + b - 255) / 255.0f;
}

}  // namespace

DemoSource::DemoSource(DemoOptions options) : options_(options) {}

QString DemoSource::Name() const { return QStringLiteral("demo"); }

bool DemoSource::Open() {
    const uint64_t pixels = uint64_t{options_.width} * options_.height;
    // The 64-bit product cannot overflow for two 32-bit sides; a zero side gives 0 pixels and is
    // refused.
    if (pixels == 0 || pixels > kMaxPixels) {
        Fail(QStringLiteral("Demo scene: unusable size %1x%2").arg(options_.width).arg(options_.height));
        return false;
    }
    // Written as a negated range test so that a NaN frame rate also fails.
    if (!(options_.frameRate > 0.0 && options_.frameRate <= 1000.0)) {
        Fail(QStringLiteral("Demo scene: frame rate %1 is not in (0, 1000]").arg(options_.frameRate));
        return false;
    }

    // At 25 fps the first object starts at frame 50, crosses in 100 frames and the next one
    // follows every 150. The period is kept above the crossing, so one object's crossing ends
    // before the next starts.
    auto frames = [&](double seconds) { return static_cast<uint64_t>(std::llround(seconds * options_.frameRate)); };
    firstStart_ = frames(kFirstStartSeconds);
    crossingFrames_ = std::max<uint64_t>(frames(kCrossingSeconds), 1);
    period_ = std::max(frames(kPeriodSeconds), crossingFrames_ + 1);

    const uint32_t w = options_.width, h = options_.height;
    const uint32_t channels = options_.mono16 ? 1 : 3;
    background_.assign(pixels * channels, 0.0f);
    const uint64_t seed = options_.seed;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Coarse noise, fine noise and a diagonal gradient add up to at most 0.85. Each
            // channel is then scaled by a factor in [0.85, 1.15] and clamped to [0, 1].
            const float light = 0.2f + 0.4f * ValueNoise(seed, 0, x, y, 64) + 0.15f * ValueNoise(seed, 1, x, y, 8) +
                                0.1f * static_cast<float>(x + y) / static_cast<float>(w + h);
            float bgr[3];
            for (uint64_t c = 0; c < 3; ++c)
                bgr[c] = std::clamp(light * (0.85f + 0.3f * ValueNoise(seed, 2 + c, x, y, 128)), 0.0f, 1.0f);
            // Samples are interleaved per pixel in B, G, R order, or a single grey value for
            // mono16.
            float* out = &background_[(uint64_t{y} * w + x) * channels];
            if (channels == 1)
                out[0] = Luminance(bgr[0], bgr[1], bgr[2]);
            else
                std::copy(bgr, bgr + 3, out);
        }
    }
    next_ = 0;
    return true;
}

FrameFormat DemoSource::Format() const {
    return {options_.width, options_.height, options_.mono16 ? uint32_t{Z_FORMAT_MONO16} : uint32_t{Z_FORMAT_BGR24},
            options_.mono16 ? 12u : 8u, options_.frameRate};
}

ReadStatus DemoSource::ReadFrame(ZImage& image) {
    // A frameCount of 0 means the scene never ends.
    if (options_.frameCount != 0 && next_ >= options_.frameCount) return ReadStatus::EndOfStream;
    if (!RenderFrame(next_, image)) return Fail(QStringLiteral("Demo scene: cannot draw frame %1").arg(next_));
    ++next_;
    return ReadStatus::Frame;
}

int64_t DemoSource::FrameTimeMicros(uint64_t index) const {
    // Example at 25 fps: frame 3 is stamped 120000 microseconds after startMicros.
    return options_.startMicros + std::llround(static_cast<double>(index) * 1e6 / options_.frameRate);
}

DemoSource::Placement DemoSource::PlacementOf(uint32_t id) const {
    const uint64_t bits = Mix(options_.seed, 0xD3E0, id);
    const int w = static_cast<int>(options_.width), h = static_cast<int>(options_.height);
    // Example with width 640: the object is 64 pixels wide plus 0 to 42 more, picked from the
    // hash's low bits. Bits 16, 32 and 48 onwards choose the height, the top and the colour.
    const int objectWidth = std::max(1, w / 10 + static_cast<int>(bits % static_cast<uint64_t>(w / 15 + 1)));
    const int objectHeight = std::max(1, h / 8 + static_cast<int>((bits >> 16) % static_cast<uint64_t>(h / 12 + 1)));
    // Objects cross the middle half of the frame's height.
    const int lowest = h / 4, highest = std::max(lowest, 3 * h / 4 - objectHeight);
    const int top = lowest + static_cast<int>((bits >> 32) % static_cast<uint64_t>(highest - lowest + 1));
    // Even ids enter from the left, odd ids from the right. Each starts just outside the frame and
    // travels its width plus the frame's, so it leaves on the far side.
    const bool fromLeft = id % 2 == 0;

    Placement placement{};
    placement.start = firstStart_ + uint64_t{id} * period_;
    placement.startRect = QRect(fromLeft ? -objectWidth : w, top, objectWidth, objectHeight);
    placement.travel = (fromLeft ? 1 : -1) * (w + objectWidth);
    // Alternately bright and dark, so that each stands out against the background.
    const bool bright = (id / 2) % 2 == 0;
    for (int c = 0; c < 3; ++c) {
        const int spread = static_cast<int>((bits >> (48 + 5 * c)) & 0x1F);
        placement.colour[c] = static_cast<uint8_t>(bright ? 210 + spread : 15 + spread);
    }
    return placement;
}

QRect DemoSource::RectAt(const Placement& placement, uint64_t index) const {
    const auto step = static_cast<int64_t>(index - placement.start);
    // The shift grows linearly and reaches the full travel at step crossingFrames. The 64-bit
    // product keeps travel times step from overflowing int.
    const auto shift = static_cast<int>(int64_t{placement.travel} * step / static_cast<int64_t>(crossingFrames_));
    return placement.startRect.translated(shift, 0);
}

std::vector<DemoObject> DemoSource::ObjectsAt(uint64_t index) const {
    std::vector<DemoObject> objects;
    if (index < firstStart_) return objects;
    const QRect frame(0, 0, static_cast<int>(options_.width), static_cast<int>(options_.height));
    // k starts at the newest object that has begun and counts down. The loop stops at the first
    // object whose crossing ended before `index`, since older ones ended earlier. Example at 25
    // fps, frame 400: object 2 (350 to 450) is kept, and object 1 (ended at 300) stops the loop.
    // Inserting at the front leaves the list in rising id order.
    for (uint64_t k = (index - firstStart_) / period_ + 1; k-- > 0;) {
        const Placement placement = PlacementOf(static_cast<uint32_t>(k));
        if (placement.start + crossingFrames_ < index) break;
        const QRect rect = RectAt(placement, index);
        if (rect.intersects(frame)) objects.insert(objects.begin(), DemoObject{static_cast<uint32_t>(k), rect});
    }
    return objects;
}

DemoCrossing DemoSource::Crossing(uint32_t id) const {
    const Placement placement = PlacementOf(id);
    const QRect frame(0, 0, static_cast<int>(options_.width), static_cast<int>(options_.height));
    // First and last start inverted so that min and max can narrow them. An object never inside
    // the frame leaves firstFrame greater than lastFrame.
    DemoCrossing crossing{placement.start + crossingFrames_, placement.start};
    for (uint64_t f = placement.start; f <= placement.start + crossingFrames_; ++f) {
        if (!RectAt(placement, f).intersects(frame)) continue;
        crossing.firstFrame = std::min(crossing.firstFrame, f);
        crossing.lastFrame = std::max(crossing.lastFrame, f);
    }
    return crossing;
}

std::optional<uint64_t> DemoSource::FirstFrameOverlapping(const QRect& area, uint64_t from, uint64_t frames) const {
    // Tries frames from..from+frames-1 in turn, building each frame's object list.
    for (uint64_t f = from; f < from + frames; ++f)
        for (const DemoObject& object : ObjectsAt(f))
            if (object.rect.intersects(area)) return f;
    return std::nullopt;
}

bool DemoSource::RenderFrame(uint64_t index, ZImage& image) const {
    // The background is empty until Open has succeeded.
    if (background_.empty()) return false;
    const FrameFormat format = Format();
    if (!image.ReallocateImage(format.width, format.height, options_.mono16 ? 16 : 8, format.bitDepthReal,
                               format.format))
        return false;
    SetTimestampMicros(image, FrameTimeMicros(index));

    const bool mono = options_.mono16;
    const uint32_t channels = mono ? 1 : 3;
    const float top = mono ? 4095.0f : 255.0f;
    // Noise stays at 3 levels of 8-bit scale, which is about 48 levels of the 12-bit range.
    const float noiseAmplitude = kNoiseLevels8 * top / 255.0f;
    const double time = static_cast<double>(index) / options_.frameRate;
    // The gain follows a 20-second sine between 0.92 and 1.08.
    const auto gain =
        static_cast<float>(1.0 + kDriftAmplitude * std::sin(2.0 * std::numbers::pi * time / kDriftPeriodSeconds));

    struct Painted {
        QRect rect;
        float value[3];
    };
    std::vector<Painted> painted;
    for (const DemoObject& object : ObjectsAt(index)) {
        const Placement placement = PlacementOf(object.id);
        Painted p{object.rect, {}};
        float bgr[3];
        for (int c = 0; c < 3; ++c) bgr[c] = placement.colour[c] / 255.0f;
        if (mono)
            p.value[0] = Luminance(bgr[0], bgr[1], bgr[2]);
        else
            std::copy(bgr, bgr + 3, p.value);
        painted.push_back(p);
    }

    uint8_t* bytes = image.GetRedChannel();
    auto* words = reinterpret_cast<uint16_t*>(bytes);
    const uint32_t w = format.width;
    for (uint32_t y = 0; y < format.height; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t pixel = uint64_t{y} * w + x;
            const float* scene = &background_[pixel * channels];
            float stripe = 1.0f;
            // A later object in the list overrides an earlier one at the same pixel. The stripe
            // counts 4-pixel bands from the object's left edge, and every second band is dimmed to
            // 85 %.
            for (const Painted& p : painted) {
                if (!p.rect.contains(static_cast<int>(x), static_cast<int>(y))) continue;
                scene = p.value;
                // Vertical stripes that travel with the object give it texture and edges.
                stripe = ((static_cast<int>(x) - p.rect.x()) / 4) % 2 == 0 ? 1.0f : 0.85f;
            }
            // Hashing the frame and the pixel changes the noise on every frame and pixel, yet
            // repeats it exactly for the same seed.
            const uint64_t noise = Mix(options_.seed, index + 1, pixel);
            for (uint32_t c = 0; c < channels; ++c) {
                const float value =
                    scene[c] * stripe * gain * top + NoiseSample(noise, static_cast<int>(c)) * noiseAmplitude;
                // Adding 0.5 before the truncating cast rounds to the nearest level.
                const float level = std::clamp(value + 0.5f, 0.0f, top);
                if (mono)
                    words[pixel] = static_cast<uint16_t>(level);
                else
                    bytes[pixel * 3 + c] = static_cast<uint8_t>(level);
            }
        }
    }
    return true;
}

}  // namespace corvana
