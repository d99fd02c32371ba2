// The plug-in's reference file loader: each input is the whole ".dat" file of a workspace.
#include "FuzzSupport.h"
#include "RawImageManager.h"
#include "zorvex/ZImage.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        qputenv("XDG_DATA_HOME", fuzz::ScratchFolder().toUtf8());  // where the store keeps its files
        return QDir().mkpath(QFileInfo(CRawImageManager::ReferenceFilePath("Fuzz")).path());
    }();
    if (!ready || !fuzz::WriteFile(CRawImageManager::ReferenceFilePath("Fuzz"), fuzz::Bytes(data, size))) return 0;
    CRawImageManager store(nullptr);
    if (store.LoadRawImageManagerFromDisk("Fuzz")) {
        const ZImage* image = store.GetImage();
        // A loaded reference is a whole image: its pixels are all there to read.
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < image->GetImageSizeBytes(); i += 4096) sink = sink ^ image->GetRedChannel()[i];
        (void)store.MatchesImage(image);
    }
    return 0;
}
