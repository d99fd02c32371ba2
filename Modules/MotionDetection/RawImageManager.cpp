/*
 * Keeps the reference image of one workspace. It is captured once from a frame and saved to a
 * per-workspace ".dat" file under the user data folder. The file is a 24-byte little-endian header
 * of six uint32 fields, followed by the raw pixel bytes. Two flags hold the state: captured means
 * a reference is held and later frames are ignored; saved means the file already holds the current
 * image. Loading checks the header against the file size before allocating, and reads into a
 * scratch image. MatchesImage compares a frame's shape and format with the reference.
 */
#include "RawImageManager.h"

#include "MotionDetectionModule.h"
#include "host/Workspace.h"
#include "platform/DataFolder.h"
#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Six uint32 fields of four bytes each.
constexpr qint64 kHeaderBytes = 24;

// The header fields in file order.
struct ReferenceFileHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t realBitDepth = 8;
    uint32_t bitDepth = 0;
    uint32_t byteCount = 0;
    uint32_t format = 0;
};

std::array<char, kHeaderBytes> EncodeHeader(const ReferenceFileHeader& h) {
    std::array<char, kHeaderBytes> bytes{};
    const uint32_t fields[] = {h.width, h.height, h.realBitDepth, h.bitDepth, h.byteCount, h.format};
    // Field i goes to offset 4*i in little-endian order on any host, so a width of 640 (0x280) is
    // stored as bytes 80 02 00 00.
    for (size_t i = 0; i < 6; ++i) qToLittleEndian(fields[i], bytes.data() + 4 * i);
    return bytes;
}

ReferenceFileHeader DecodeHeader(const char* bytes) {
    auto field = [&](int i) { return qFromLittleEndian<uint32_t>(bytes + 4 * i); };
    return {field(0), field(1), field(2), field(3), field(4), field(5)};
}

// The file-name form of a workspace name (see the header).
QString EncodeFileName(const QString& name) {
    // Every literal '%' becomes "%25", so a lone "%" cannot come from a non-empty name. "." and
    // ".." are escaped so the file name never stands for the folder itself or its parent.
    if (name.isEmpty()) return QStringLiteral("%");
    if (name == QLatin1String(".")) return QStringLiteral("%2E");
    if (name == QLatin1String("..")) return QStringLiteral("%2E%2E");
    QString encoded;
    encoded.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'%': encoded += QLatin1String("%25"); break;
        // Both slashes are escaped so the name stays one path component: "a/b" gives "a%2Fb.dat".
        case u'/': encoded += QLatin1String("%2F"); break;
        case u'\\': encoded += QLatin1String("%5C"); break;
        case u'\0': encoded += QLatin1String("%00"); break;
        default: encoded += c; break;
        }
    }
    return encoded;
}

struct ImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};

}  // namespace

CRawImageManager::CRawImageManager(CMotionDetectionModule* module) : Image(ZImage::CreateZImage()), module_(module) {}

CRawImageManager::~CRawImageManager() { ZImage::DeleteZImage(Image); }

QString CRawImageManager::ReferenceFilePath(const QString& workspaceName) {
    const QString folder = platform::UserDataFolder();
    // Without a data folder the path is empty, and loading and saving both return false.
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/Altemir/") + EncodeFileName(workspaceName) + QStringLiteral(".dat");
}

bool CRawImageManager::LoadRawImageManagerFromDisk(const QString& workspaceName) {
    platform::OutputDebugLine(QStringLiteral("Try to load Background Image from disk..."));
    const QString path = ReferenceFilePath(workspaceName);
    if (path.isEmpty() || Image == nullptr) return false;
    // Only a regular file: a FIFO would block the start-up until something writes to it.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    char headerBytes[kHeaderBytes];
    if (file.read(headerBytes, kHeaderBytes) != kHeaderBytes) return false;
    const ReferenceFileHeader h = DecodeHeader(headerBytes);

    // The store writes the whole image: the count must be the size the header's fields give, and
    // the file must hold that many bytes, both checked before anything is allocated (a header
    // claiming 46000x46000 in a 24-byte file would cost gigabytes). In 64 bits: width * height
    // < 2^64, and once it is below 2^32, times at most 4 bytes per pixel stays below 2^34.
    const uint64_t pixelsPerImage = uint64_t{h.width} * h.height;
    // A format with zero bytes per pixel is rejected by the check below.
    const uint64_t bytesPerPixel = ZImageBytesPerPixel(h.format);
    // Example: a 640x480 image in a 1-byte-per-pixel format needs byteCount 307200 and a file of
    // at least 307224 bytes.
    if (bytesPerPixel == 0 || pixelsPerImage > UINT32_MAX || pixelsPerImage * bytesPerPixel != h.byteCount ||
        file.size() < kHeaderBytes + qint64{h.byteCount})
        return false;

    // Read into a scratch image, so that a bad file leaves the reference as it was.
    std::unique_ptr<ZImage, ImageDeleter> loaded(ZImage::CreateZImage());
    // The allocated image must report exactly byteCount, so the read below fills its buffer and no
    // more.
    if (loaded == nullptr || !loaded->ReallocateImage(h.width, h.height, h.bitDepth, h.realBitDepth, h.format) ||
        loaded->GetImageSizeBytes() != h.byteCount)
        return false;
    // A byteCount of 0 skips the read.
    if (h.byteCount > 0 &&
        file.read(reinterpret_cast<char*>(loaded->GetRedChannel()), h.byteCount) != qint64{h.byteCount})
        return false;
    if (!ZImage::CloneZImage(loaded.get(), Image)) return false;
    platform::OutputDebugLine(QStringLiteral("Load Background Image from disk...OK"));
    // The file already holds this image, so saved is set. captured is set so the next frame does
    // not replace the loaded reference.
    saved = true;
    captured = true;
    return true;
}

void CRawImageManager::SaveRawImageManager(const ZImage* gray) {
    // Once captured, SaveRawImageManager ignores every later frame.
    if (captured) return;
    platform::OutputDebugLine(QStringLiteral(" CRawImageManager::SaveRawImageManager()"));
    // A frame that cannot be copied leaves the capture pending for the next one.
    if (Image == nullptr || !ZImage::CloneZImage(gray, Image)) return;
    // Cleared before the disk write so SaveRawImageManagerToDisk does not stop early. Without a
    // workspace the image stays captured but unsaved.
    saved = false;
    CWorkspace* workspace = module_ != nullptr ? module_->GetWorkspace() : nullptr;
    if (workspace != nullptr) SaveRawImageManagerToDisk(workspace->GetName());
    captured = true;
}

bool CRawImageManager::SaveRawImageManagerToDisk(const QString& workspaceName) {
    if (Image == nullptr || Image->GetRedChannel() == nullptr) return false;
    // Nothing to write when the file already matches the held image.
    if (saved) return true;
    platform::OutputDebugLine(QStringLiteral("Call CRawImageManager::SaveRawImageManagerToDisk()"));
    const QString path = ReferenceFilePath(workspaceName);
    if (path.isEmpty()) return false;
    // The result of mkpath is not checked; a missing folder shows up as the open below failing.
    QDir().mkpath(QFileInfo(path).path());
    platform::OutputDebugLine(path);

    const ReferenceFileHeader header{Image->GetImageWidth(),        Image->GetImageHeight(),
                                     Image->GetImageBitDepthReal(), Image->GetImageBitDepth(),
                                     Image->GetImageSizeBytes(),    Image->GetImageFormat()};
    const std::array<char, kHeaderBytes> headerBytes = EncodeHeader(header);
    // QSaveFile replaces the target only on commit, so a failed or cancelled write leaves the
    // previous file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const qint64 pixelBytes = Image->GetImageSizeBytes();
    if (file.write(headerBytes.data(), kHeaderBytes) != kHeaderBytes ||
        file.write(reinterpret_cast<const char*>(Image->GetRedChannel()), pixelBytes) != pixelBytes || !file.commit()) {
        file.cancelWriting();
        return false;
    }
    saved = true;
    platform::OutputDebugLine(QStringLiteral("Call CRawImageManager::SaveRawImageManagerToDisk()...OK."));
    return true;
}

// Only width, height, both bit depths and format are compared, never pixel data. With no reference
// pixels this is always false.
bool CRawImageManager::MatchesImage(const ZImage* frame) const {
    if (frame == nullptr || Image == nullptr || Image->GetRedChannel() == nullptr) return false;
    return Image->GetImageWidth() == frame->GetImageWidth() && Image->GetImageHeight() == frame->GetImageHeight() &&
           Image->GetImageBitDepth() == frame->GetImageBitDepth() &&
           Image->GetImageBitDepthReal() == frame->GetImageBitDepthReal() &&
           Image->GetImageFormat() == frame->GetImageFormat();
}
