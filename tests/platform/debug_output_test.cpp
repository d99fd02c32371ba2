/*
 * Checks the debug line output. ScopedDebugCapture collects every line sent while it lives, and
 * captures nest. The default sink writes to standard error only when an environment switch is set,
 * and a sink that throws never reaches the caller. OutputCaughtException turns the exception being
 * handled into a line naming where it was caught and what it said.
 */
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::OutputDebugLine;
using platform::ScopedDebugCapture;

TEST(DebugOutput, CaptureSeesEveryLineInOrder) {
    ScopedDebugCapture capture;
    OutputDebugLine(QStringLiteral("first"));
    OutputDebugLine(QStringLiteral("Waiting for 2 events to complete"));
    EXPECT_EQ(capture.Lines(), (QStringList{"first", "Waiting for 2 events to complete"}));
}

TEST(DebugOutput, LinesFromManyThreadsAreAllKept) {
    ScopedDebugCapture capture;
    std::vector<std::thread> threads;
    // Four threads send 250 lines each, and all 1000 must arrive.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) OutputDebugLine(QStringLiteral("x"));
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(capture.Lines().size(), 1000);
}

TEST(DebugOutput, NestedCaptureRestoresTheOuterOne) {
    ScopedDebugCapture outer;
    {
        // While the inner capture lives it takes the lines. Afterwards lines go to the outer
        // capture again, which never sees "inner".
        ScopedDebugCapture inner;
        OutputDebugLine(QStringLiteral("inner"));
        EXPECT_EQ(inner.Lines(), QStringList{"inner"});
    }
    OutputDebugLine(QStringLiteral("outer"));
    EXPECT_EQ(outer.Lines(), QStringList{"outer"});
}

TEST(DebugOutput, DefaultSinkWritesToStandardErrorOnlyWhenEnabled) {
    // With the switch unset nothing reaches stderr. Set to 1, each line is written with a trailing
    // newline, and the switch is unset again at the end.
    unsetenv("CORVANA_DEBUG");
    testing::internal::CaptureStderr();
    OutputDebugLine(QStringLiteral("hidden"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("CORVANA_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    OutputDebugLine(QStringLiteral("Load Background Image from disk...OK"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Load Background Image from disk...OK\n");
    unsetenv("CORVANA_DEBUG");
}

TEST(DebugOutput, AThrowingSinkDoesNotReachTheCaller) {
    // SetDebugSink returns the sink it replaced, which is put back so the throwing sink does not
    // outlive the test.
    auto previous = platform::SetDebugSink([](const QString&) { throw 1; });
    EXPECT_NO_THROW(OutputDebugLine(QStringLiteral("boom")));
    platform::SetDebugSink(std::move(previous));
}

TEST(DebugOutput, ACaughtExceptionIsReportedWithWhereAndWhat) {
    ScopedDebugCapture capture;
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // Called inside a catch block: a std::exception adds its what() text, and any other thrown
        // value gives "unknown exception".
        platform::OutputCaughtException("Recording");
    }
    try {
        throw 42;
    } catch (...) {
        platform::OutputCaughtException("Recording");
    }
    EXPECT_EQ(capture.Lines(), (QStringList{"Recording: disk full", "Recording: unknown exception"}));
}
