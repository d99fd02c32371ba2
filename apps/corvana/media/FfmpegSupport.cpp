/*
 * Sets FFmpeg up once per process and turns its error codes and log output into Qt text for the
 * app's diagnostics. Initialise registers the capture devices and installs a log callback that
 * joins FFmpeg's pieces into whole lines. ErrorText and ConversionFlags keep no state.
 */
#include "FfmpegSupport.h"

#include "platform/DebugOutput.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

namespace corvana::ffmpeg {
namespace {

// FFmpeg writes a line in pieces; each thread gathers its pieces until the line ends.
void LogToDiagnostics(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels rise with verbosity, so only warnings, errors and worse pass.
    if (level > AV_LOG_WARNING) return;
    thread_local std::string line;
    thread_local int printPrefix = 1;
    char piece[1024];
    // printPrefix carries across calls so that only a line's first piece gets FFmpeg's context
    // prefix.
    av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    line += piece;
    if (line.empty() || line.back() != '\n') return;
    line.pop_back();
    platform::OutputDebugLine(QStringLiteral("FFmpeg: ") + QString::fromUtf8(line.c_str()));
    line.clear();
}

}  // namespace

QString ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

int ConversionFlags(bool accurate) {
    return accurate ? SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_FAST_BILINEAR;
}

void Initialise() {
    static std::once_flag once;
    // call_once makes concurrent first calls register and install the callback only once.
    std::call_once(once, [] {
        avdevice_register_all();
        av_log_set_callback(LogToDiagnostics);
    });
}

}  // namespace corvana::ffmpeg
