/*
 * Shared helpers for the fuzz harnesses.
 */
#include "FuzzSupport.h"

#include "platform/DebugOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace fuzz {

QString ScratchFolder() {
    // Built once per process. The debug sink is silenced first, and the static unique_ptr destroys
    // the temporary directory at exit.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        platform::SetDebugSink([](const QString&) {});
        return std::make_unique<QTemporaryDir>();
    }();
    return folder->path();
}

QList<QByteArray> Parts(const uint8_t* data, size_t size) {
    const QByteArray input = Bytes(data, size);
    const QByteArray separator("\n#=#\n");
    QList<QByteArray> parts;
    qsizetype from = 0;
    // "a\n#=#\nb" gives two parts. Input without the separator stays one part, and a trailing
    // separator adds an empty last part.
    for (qsizetype at = input.indexOf(separator); at >= 0; at = input.indexOf(separator, from)) {
        parts << input.mid(from, at - from);
        from = at + separator.size();
    }
    parts << input.mid(from);
    return parts;
}

bool WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // Also false on a short write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

}  // namespace fuzz
