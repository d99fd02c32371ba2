#pragma once
// What the harnesses share: a quiet diagnostic sink, a private folder for the files they write,
// and the input cut into parts.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Silences the diagnostic lines (once per process) and returns a folder of the process's own,
// removed at exit.
QString ScratchFolder();

// The input as bytes.
inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at each "\n#=#\n": the seed corpora use it between the files of one case.
QList<QByteArray> Parts(const uint8_t* data, size_t size);

// Writes `contents` to `path`, replacing it; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& contents);

}  // namespace fuzz
