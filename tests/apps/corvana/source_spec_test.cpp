/*
 * Checks, row by row, that ParseSourceSpec splits a video source string into kind, path and the
 * gray and accurate flags, and that DescribeSource turns the parsed spec back into text. Each
 * VideoSpecRow holds one input and every expected result. The parameterised suite runs one test
 * per row, named after the row. The rows show that a colon suffix is read as options only when it
 * is made of known option words. Otherwise the whole text, colon included, stays the path.
 */
#include "corvana/SourceSpec.h"

#include <gtest/gtest.h>

namespace {

using corvana::SourceSpec;

// One case: the input text, the expected kind, path, flags and description, and a name used for
// the test's name and in failure output.
struct VideoSpecRow {
    const char* name;
    const char* text;
    // In these rows a /dev/video path parses as Camera and any other path parses as File.
    SourceSpec::Kind kind;
    const char* path;
    bool gray;
    bool accurate;
    const char* description;
};
// Lets gtest print a failing row as its name rather than as raw bytes.
void PrintTo(const VideoSpecRow& row, std::ostream* out) { *out << row.name; }

class VideoSourceSpec : public testing::TestWithParam<VideoSpecRow> {};

TEST_P(VideoSourceSpec, SplitsKnownOptionsFromThePath) {
    const VideoSpecRow& row = GetParam();
    SourceSpec spec;
    QString error;
    // Stops here if parsing fails, so no field of a half-filled spec is checked, and prints the
    // parser's error message.
    ASSERT_TRUE(corvana::ParseSourceSpec(QString::fromUtf8(row.text), &spec, &error)) << error.toStdString();
    EXPECT_EQ(spec.kind, row.kind);
    EXPECT_EQ(spec.path, QString::fromUtf8(row.path));
    EXPECT_EQ(spec.video.gray, row.gray);
    EXPECT_EQ(spec.video.accurate, row.accurate);
    // The description lists gray before accurate whatever the input order:
    // "clip.mp4:accurate,gray" gives "file clip.mp4, gray, accurate".
    EXPECT_EQ(corvana::DescribeSource(spec), QString::fromUtf8(row.description));
}

// The name generator returns each row's name, so row names stay identifier-like, with no spaces.
INSTANTIATE_TEST_SUITE_P(Rows, VideoSourceSpec,
                         testing::Values(VideoSpecRow{"PlainFile", "clip.mp4", SourceSpec::Kind::File, "clip.mp4",
                                                      false, false, "file clip.mp4"},
                                         VideoSpecRow{"GrayFile", "clip.mp4:gray", SourceSpec::Kind::File, "clip.mp4",
                                                      true, false, "file clip.mp4, gray"},
                                         VideoSpecRow{"AccurateFile", "/v/clip.mkv:accurate", SourceSpec::Kind::File,
                                                      "/v/clip.mkv", false, true, "file /v/clip.mkv, accurate"},
                                         VideoSpecRow{"BothOptions", "clip.mp4:accurate,gray", SourceSpec::Kind::File,
                                                      "clip.mp4", true, true, "file clip.mp4, gray, accurate"},
                                         VideoSpecRow{"GrayCamera", "/dev/video0:gray", SourceSpec::Kind::Camera,
                                                      "/dev/video0", true, false, "camera /dev/video0, gray"},
                                         // A colon followed by anything but known options belongs to the file's name.
                                         VideoSpecRow{"ColonInName", "take:2.mp4", SourceSpec::Kind::File, "take:2.mp4",
                                                      false, false, "file take:2.mp4"},
                                         VideoSpecRow{"UnknownOption", "clip.mp4:grey", SourceSpec::Kind::File,
                                                      "clip.mp4:grey", false, false, "file clip.mp4:grey"},
                                         VideoSpecRow{"TrailingColon", "clip.mp4:", SourceSpec::Kind::File,
                                                      "clip.mp4:", false, false, "file clip.mp4:"},
                                         VideoSpecRow{"OnlyAnOption", ":gray", SourceSpec::Kind::File, ":gray", false,
                                                      false, "file :gray"}),
                         [](const testing::TestParamInfo<VideoSpecRow>& info) { return info.param.name; });

}  // namespace
