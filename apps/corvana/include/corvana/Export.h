#pragma once
// Export of a recorded sequence as a standard lossless video that common players open: FFV1
// (level 3, intra only, slice checksums) in Matroska. The pixel format follows the sequence's:
// BGR24 and RGB24 become bgr0, BGRA32 bgra, Mono8 gray, Mono16 gray9le, gray10le or gray12le
// when its significant bits fit, else gray16le, the values unchanged. Each frame's pts is its
// timestamp less the first frame's, in Matroska's milliseconds (kept strictly increasing); the
// first frame's timestamp is the file's creation time, to the microsecond.

#include <QString>

namespace corvana {

// Writes the sequence in `sequenceFolder` to `outputFile` (written aside and renamed into place,
// so a failure leaves no partial file), or to standard output when `outputFile` is "-"; false
// with a one-line `error` when it cannot. Refused, with nothing touched: an `outputFile` that
// exists and is not a regular file (a device, a symbolic link, a folder, a FIFO), one inside the
// sequence folder, and "-" while standard output is a terminal.
bool ExportSequence(const QString& sequenceFolder, const QString& outputFile, QString* error = nullptr);

}  // namespace corvana
