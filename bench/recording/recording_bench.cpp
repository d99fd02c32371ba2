// Recording a frame against one memcpy of it: the CPU a SequenceWriter spends per frame when the
// target keeps up (a tmpfs, /dev/shm, separates CPU from disk), and the rate it reaches on the
// real disk, at 1080p and 4K BGR24.
//
//   recording_bench [--frames N] [--folder DIR]
//
// DIR is the real-disk folder (default: the system's temporary folder). Ratio = recording CPU per
// frame / memcpy time per frame; the goal is at most 3 on the tmpfs.

#include "corvana/SequenceStore.h"
#include "zorvex/ZImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using ImagePtr = std::unique_ptr<ZImage, decltype(&ZImage::DeleteZImage)>;

ImagePtr Frame(uint32_t width, uint32_t height) {
    ImagePtr image(ZImage::CreateZImage(), &ZImage::DeleteZImage);
    image->ReallocateImage(width, height, 8, 8, Z_FORMAT_BGR24);
    uint8_t* bytes = image->GetRedChannel();
    for (uint32_t i = 0; i < image->GetImageSizeBytes(); ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return image;
}

// Seconds per memcpy of the frame, the mean of `count`. Like the recording, which writes each
// frame into new pages, the copy goes to a destination that is mapped but not in the cache: it
// rotates over buffers of at least 64 MB.
double MemcpySeconds(const ZImage& frame, int count) {
    const size_t bytes = frame.GetImageSizeBytes();
    const size_t buffers = std::max<size_t>(2, (size_t{64} << 20) / bytes + 1);
    std::vector<std::vector<uint8_t>> destinations(buffers, std::vector<uint8_t>(bytes, 1));
    const double start = CpuSeconds();
    for (int i = 0; i < count; ++i) {
        uint8_t* destination = destinations[size_t(i) % buffers].data();
        std::memcpy(destination, frame.GetRedChannel(), bytes);
        asm volatile("" : : "r"(destination) : "memory");
    }
    return (CpuSeconds() - start) / count;
}

struct Recording {
    double cpu = 0, wall = 0;
    bool ok = false;
};

Recording Record(const ZImage& frame, const QString& folder, int frames) {
    Recording result;
    corvana::SequenceWriter writer;
    const double cpu = CpuSeconds(), wall = WallSeconds();
    if (!writer.Open(folder)) {
        std::fprintf(stderr, "%s\n", writer.LastError().toUtf8().constData());
        return result;
    }
    for (int i = 0; i < frames; ++i) {
        if (writer.AppendFrame(frame) != corvana::SaveResult::Saved) {
            std::fprintf(stderr, "%s\n", writer.LastError().toUtf8().constData());
            return result;
        }
    }
    result.ok = writer.Close();
    result.cpu = CpuSeconds() - cpu;
    result.wall = WallSeconds() - wall;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int frames = 60;
    QString diskFolder = QDir::tempPath();
    const QStringList arguments = application.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--frames")
            frames = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == "--folder")
            diskFolder = arguments[i + 1];
    }
    QTemporaryDir shm(QStringLiteral("/dev/shm/recording-bench-XXXXXX"));
    QTemporaryDir disk(QDir(diskFolder).filePath(QStringLiteral("recording-bench-XXXXXX")));
    if (!shm.isValid() || !disk.isValid()) {
        std::fprintf(stderr, "recording_bench: cannot make its folders on /dev/shm and in '%s'\n",
                     diskFolder.toUtf8().constData());
        return 1;
    }

    std::printf("%-6s %-9s %7s %11s %12s %7s %10s %10s\n", "size", "target", "frames", "memcpy ms/f", "record ms/f",
                "ratio", "MB/s", "memcpy MB/s");
    const struct {
        const char* name;
        uint32_t width, height;
    } sizes[] = {{"1080p", 1920, 1080}, {"4K", 3840, 2160}};
    int run = 0;
    for (const auto& size : sizes) {
        const ImagePtr frame = Frame(size.width, size.height);
        const double megabytes = double(frame->GetImageSizeBytes()) / 1e6;
        const double copy = MemcpySeconds(*frame, 40);
        for (const bool onDisk : {false, true}) {
            const QString folder = (onDisk ? disk : shm).filePath(QStringLiteral("sequence-%1").arg(++run));
            const Recording recording = Record(*frame, folder, frames);
            QDir(folder).removeRecursively();
            if (!recording.ok) {
                std::printf("%-6s %-9s failed\n", size.name, onDisk ? "disk" : "/dev/shm");
                continue;
            }
            const double perFrame = recording.cpu / frames;
            std::printf("%-6s %-9s %7d %11.2f %12.2f %6.2fx %10.0f %10.0f\n", size.name, onDisk ? "disk" : "/dev/shm",
                        frames, copy * 1e3, perFrame * 1e3, perFrame / copy, megabytes * frames / recording.wall,
                        megabytes / copy);
            std::fflush(stdout);
        }
    }
    return 0;
}
