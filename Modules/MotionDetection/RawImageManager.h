#pragma once
// CRawImageManager: the constant reference image of the absolute difference measure. It captures
// a gray frame on request, keeps it in memory and in a raw file per workspace, and reads the
// file back when the settings are loaded, so the reference survives restarts.
//
// File: <per-user data folder>/Altemir/<workspace name>.dat, a 24-byte header of six 32-bit
// little-endian fields (width, height, real bit depth, stored bit depth, pixel byte count N,
// format) followed by the N pixel bytes. Characters that could lead outside the folder are
// percent-encoded in the file name: '/', '\', NUL and '%' itself; "." and ".." become "%2E" and
// "%2E%2E" and an empty name "%". Every other name is used as it is.
//
// Threads: SaveRawImageManager runs on the frame-delivery thread, the rest on the interface
// thread; `captured` is the hand-off between them.

#include <QString>
#include <atomic>

class CMotionDetectionModule;
class ZImage;

class CRawImageManager {
public:
    explicit CRawImageManager(CMotionDetectionModule* module);
    ~CRawImageManager();
    CRawImageManager(const CRawImageManager&) = delete;
    CRawImageManager& operator=(const CRawImageManager&) = delete;

    ZImage* Image = nullptr;           // the reference, owned; empty until loaded or captured
    bool saved = false;                // the image in memory is the one in the file
    std::atomic<bool> captured{true};  // false asks for a capture from the next frame

    ZImage* GetImage() const { return Image; }

    // Reads the workspace's reference file into the image; sets `saved` and `captured`. Fails,
    // leaving the record as it was, when the file is missing, shorter than its header says, or
    // describes an image that cannot be made or holds more bytes than it.
    bool LoadRawImageManagerFromDisk(const QString& workspaceName);
    // While a capture is pending: `gray` becomes the reference and is written to the file of the
    // module's workspace; the capture is then done even if the file could not be written.
    void SaveRawImageManager(const ZImage* gray);
    // Writes the image unless the file already holds it. The file is replaced whole (written
    // aside, then renamed over the old one), so a failed write leaves the former file.
    bool SaveRawImageManagerToDisk(const QString& workspaceName);
    // The reference and `frame` agree in width, height, stored and real bit depth and format.
    bool MatchesImage(const ZImage* frame) const;

    // The reference file of a workspace; empty when the platform has no per-user data folder.
    static QString ReferenceFilePath(const QString& workspaceName);

private:
    CMotionDetectionModule* module_;  // not owned; gives the workspace's name
};
