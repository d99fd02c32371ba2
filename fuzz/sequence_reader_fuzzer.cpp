// The sequence reader: each input is a sequence folder's files, cut by "\n#=#\n" in the order
// header.json, index.csv, bookmarks.json, frames.raw (a file the input does not reach is left
// out). The folder is opened, its bookmarks listed and every frame read, in order and then
// backwards by number.
#include "FuzzSupport.h"
#include "corvana/SequenceStore.h"
#include "zorvex/ZImage.h"

#include <QDir>
#include <memory>

namespace {

struct ImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QDir folder(fuzz::ScratchFolder() + QStringLiteral("/seq"));
    static const QStringList kFiles{"header.json", "index.csv", "bookmarks.json", "frames.raw"};
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    const QList<QByteArray> parts = fuzz::Parts(data, size);
    for (qsizetype i = 0; i < parts.size() && i < kFiles.size(); ++i)
        if (!fuzz::WriteFile(folder.filePath(kFiles[i]), parts[i])) return 0;

    corvana::SequenceReader reader(folder.path());
    if (!reader.Open()) return 0;
    (void)reader.Bookmarks().size();
    std::unique_ptr<ZImage, ImageDeleter> image(ZImage::CreateZImage());
    while (reader.ReadFrame(*image) == corvana::ReadStatus::Frame) {
    }
    for (uint32_t i = reader.FrameCount(); i-- > 0;) reader.ReadFrameAt(i, *image);
    reader.ReadFrameAt(reader.FrameCount(), *image);  // one past the end fails cleanly
    return 0;
}
