/*
 * Tests CLabel, a caption widget whose setters chain, and the gradient helper behind its
 * background. GradientBands splits a rectangle into at most a hundred touching bands whose colours
 * step linearly from the first colour. The widget tests cover plain, solid and gradient
 * backgrounds, a turned transparent caption over its parent, blink modes that replace one another,
 * and clicks that either open a link through an injected opener or only emit Notify. Colours are
 * written as 0xBBGGRR values: 0x0000FF paints red.
 */
#include "controls/Label.h"

#include "ui/ColorRef.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

using controls::Edges;
namespace label = controls::label;

// A rectangle gets one band per column until it is a hundred wide. Wider ones get a hundred bands
// whose widths differ by at most one: 250 columns give bands of 2 or 3, starting with 2.
TEST(LabelGradient, BandsAreOnePerColumnUpToAHundred) {
    struct Row {
        const char* name;
        int width;
        size_t bands;
        int firstWidth;
    };
    const Row rows[] = {
        {"40 wide: 40 bands of 1", 40, 40, 1},
        {"400 wide: 100 bands of 4", 400, 100, 4},
        {"250 wide: 100 bands of 2 or 3", 250, 100, 2},
        {"1 wide: one band", 1, 1, 1},
        {"empty: no band", 0, 0, 0},
    };
    for (const Row& row : rows) {
        const auto bands = label::GradientBands({10, 0, 10 + row.width, 20}, 0x000000, 0xFFFFFF);
        ASSERT_EQ(bands.size(), row.bands) << row.name;
        if (bands.empty()) continue;
        EXPECT_EQ(bands.front().rect.left, 10) << row.name;
        EXPECT_EQ(bands.front().rect.Width(), row.firstWidth) << row.name;
        EXPECT_EQ(bands.back().rect.right, 10 + row.width) << row.name;
        // Each band starts where the previous one ends, so the bands cover the rectangle with no
        // gap or overlap.
        for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].rect.left, bands[i - 1].rect.right) << row.name;
    }
}

TEST(LabelGradient, ColoursStepLinearlyFromTheFirstColour) {
    // Red 0 -> 200 over 4 bands: steps of 200 x 256 / 4 / 256 = 50; blue 100 -> 0: steps of -25.
    const auto bands = label::GradientBands({0, 0, 4, 1}, 0x640000, 0x0000C8);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].color, 0x640000u);
    // Band 1 is one step on: blue 100 - 25 = 75 (0x4B), red 0 + 50 = 50 (0x32).
    EXPECT_EQ(bands[1].color, 0x4B0032u);
    // The last band is three steps on (blue 25, red 150), not the second colour itself.
    EXPECT_EQ(bands[3].color, 0x190096u);
}

// Every setter returns the same label, so calls chain.
TEST(Label, SettersChainAndDescribeTheFont) {
    CLabel caption;
    CLabel& same = caption.SetText(QStringLiteral("Mean Gray"))
                       .SetTransparent(true)
                       .SetRotationAngle(90, true)
                       .SetFontName(QStringLiteral("Tahoma"), 0)
                       .SetFontSize(8)
                       .SetFontBold(true);
    EXPECT_EQ(&same, &caption);
    EXPECT_EQ(caption.text(), QStringLiteral("Mean Gray"));
    EXPECT_TRUE(caption.IsTransparent());
    EXPECT_EQ(caption.RotationAngle(), 90);
    // The font record keeps the angle in tenths of a degree, so 90 becomes 900. Bold is weight
    // 700. The record's height matches the QFont pixel size.
    EXPECT_EQ(caption.GetFontRecord().angle, 900);
    EXPECT_EQ(caption.GetFontRecord().faceName, QStringLiteral("Tahoma"));
    EXPECT_EQ(caption.GetFontRecord().weight, 700);
    EXPECT_EQ(caption.LabelFont().bold(), true);
    EXPECT_GT(caption.GetFontRecord().height, 0);
    EXPECT_EQ(caption.LabelFont().pixelSize(), caption.GetFontRecord().height);
    // Face names longer than 32 characters are cut to 32.
    caption.SetFontName(QString(40, QLatin1Char('x')));
    EXPECT_EQ(caption.GetFontRecord().faceName.size(), 32);
}

// Only one blink mode runs at a time. Starting text blinking replaces background blinking, and
// turning text blinking off leaves no blinking at all.
TEST(Label, StartingOneBlinkReplacesTheOther) {
    CLabel blinking(QStringLiteral("Alarm"));
    blinking.FlashBackground(true);
    EXPECT_TRUE(blinking.IsBlinking());
    EXPECT_EQ(blinking.GetBlinkMode(), CLabel::BlinkBackground);
    blinking.FlashText(true);
    EXPECT_TRUE(blinking.IsBlinking());
    EXPECT_EQ(blinking.GetBlinkMode(), CLabel::BlinkText);
    blinking.FlashText(false);
    EXPECT_FALSE(blinking.IsBlinking());
    EXPECT_EQ(blinking.GetBlinkMode(), CLabel::BlinkOff);
}

namespace {

// A shown label whose clicks reach a recording opener.
class LabelClickTest : public ::testing::Test {
protected:
    // The opener records each URL and reports success, so clicks never reach a real browser.
    // Notify codes are collected in the same way.
    LabelClickTest() {
        link.resize(160, 20);
        link.SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        QObject::connect(&link, &CLabel::Notify, [this](int code) { notes.push_back(code); });
        link.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&link));
    }

    // The text has no scheme, so it shows how a bare text link becomes an address.
    CLabel link{QStringLiteral("example.org/help")};
    std::vector<QUrl> opened;
    std::vector<int> notes;
};

}  // namespace

TEST_F(LabelClickTest, LinkWithoutAddressOpensItsText) {
    link.SetLink(true, false);
    QTest::mouseClick(&link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://example.org/help")));
}

// An address set with SetLinkUrl takes precedence over the text.
TEST_F(LabelClickTest, LinkWithAddressOpensTheAddress) {
    link.SetLink(true, false).SetLinkUrl(QStringLiteral("https://example.com/a"));
    QTest::mouseClick(&link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com/a")));
}

TEST_F(LabelClickTest, MailLinkOpensMailtoWithTheText) {
    link.SetText(QStringLiteral("support@example.org")).SetMailLink(true, false);
    QTest::mouseClick(&link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:support@example.org")));
}

// With its second argument true, SetLink makes a left click emit ClickNotification and open
// nothing. Once the link is off, neither left nor right clicks emit or open anything.
TEST_F(LabelClickTest, NotifyingLabelOnlyNotifies) {
    link.SetLink(true, true);
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(notes, (std::vector<int>{CLabel::ClickNotification}));
    EXPECT_TRUE(opened.empty());
    link.SetLink(false, false);
    QTest::mouseClick(&link, Qt::LeftButton);
    QTest::mouseClick(&link, Qt::RightButton);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_TRUE(opened.empty());
}

namespace {

// Converting to RGB32 lets pixels be compared directly with qRgb values.
QImage Shot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The bounding box of the pixels of `image` that differ from `background`.
QRect InkBox(const QImage& image, QRgb background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

// A transparent caption over a dark-blue parent: the corner keeps the parent's colour, and the
// text turned 90 degrees makes the ink box tall and narrow.
TEST(Label, TurnedTransparentCaptionShowsItsParentAndRunsUpwards) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 80));
    parent.setPalette(palette);
    parent.resize(40, 140);
    auto* caption = new CLabel(&parent);
    caption->setGeometry(0, 0, 40, 140);
    caption->setAlignment(Qt::AlignCenter);
    caption->SetText(QStringLiteral("Mean Gray"))
        .SetTransparent(true)
        .SetTextColor(0xFFFFFF)
        .SetRotationAngle(90, true)
        .SetFontName(QStringLiteral("Tahoma"))
        .SetFontSize(8)
        .SetFontBold(true);
    const QImage image = Shot(parent);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 80));
    const QRect ink = InkBox(image, qRgb(0, 0, 80));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());  // turned: taller than wide
    // AlignCenter keeps the turned text centred on the 140-row height.
    EXPECT_NEAR(ink.center().y(), 70, 3);
}

TEST(Label, BackgroundIsTheColourTheGradientOrTheFace) {
    CLabel plain(QStringLiteral(""));
    plain.resize(400, 10);
    EXPECT_EQ(Shot(plain).pixel(5, 5), ui::ToQColor(plain.FaceColor()).rgb());
    plain.SetBkColor(0x0000FF);
    // 0x0000FF is BBGGRR, so it paints pure red.
    EXPECT_EQ(Shot(plain).pixel(5, 5), qRgb(255, 0, 0));
    // On a 400-pixel width the black-to-white gradient gets 100 bands of 4 columns. Each band adds
    // about 2.55 per channel, truncated: band 1 gives 2, and band 99 gives 252, never 255.
    plain.SetBkColor(0x000000, 0xFFFFFF, true);
    const QImage image = Shot(plain);
    EXPECT_EQ(image.pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 5), qRgb(0, 0, 0));  // bands of 4
    EXPECT_EQ(image.pixel(4, 5), qRgb(2, 2, 2));
    EXPECT_EQ(image.pixel(399, 5), qRgb(252, 252, 252));
}

// Changing the palette's Button colour updates FaceColor, and the next paint uses it.
TEST(Label, PaletteChangeRenewsTheFace) {
    CLabel plain(QStringLiteral(""));
    plain.resize(20, 10);
    QPalette palette = plain.palette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    plain.setPalette(palette);
    EXPECT_EQ(plain.FaceColor(), ui::ToColorRef(QColor(10, 20, 30)));
    EXPECT_EQ(Shot(plain).pixel(5, 5), qRgb(10, 20, 30));
}
