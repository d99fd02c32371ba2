// The command line's parsers: each input line goes through the source-spec parser (the SOURCE
// of --workspace) and the --set parser; the lines together are also parsed as one command line,
// one argument per line.
#include "FuzzSupport.h"
#include "corvana/CommandLine.h"
#include "corvana/ModuleSettings.h"
#include "corvana/SourceSpec.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchFolder();
    if (size > 4096) return -1;
    const QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        corvana::SourceSpec spec;
        QString error;
        if (corvana::ParseSourceSpec(line, &spec, &error)) (void)corvana::DescribeSource(spec);
        corvana::SettingAssignment assignment;
        corvana::ParseSettingAssignment(line, &assignment, &error);
    }
    corvana::CommandLine commandLine;
    QString error;
    corvana::ParseCommandLine(lines, &commandLine, &error);
    return 0;
}
