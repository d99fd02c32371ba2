/*
 * Tests the colour swatch widget: its starting state, its painting, the registered focus message
 * and its reactions to the mouse. The fixture places the swatch under MessageRecorder, which keeps
 * each posted focus message as a (wParam, lParam) pair and counts every other window message.
 * SetColorChooser swaps the colour dialog for a lambda that records the starting colour and
 * returns chosen. Because the swatch posts its messages, Delivered flushes the parent's queue
 * before reading them. The tests expect a left press to post (id, 0) and a colour picked by double
 * click to post (id, 1), each enabled by its own flag bit.
 */
#include "ui/ColorStatic.h"

#include "ui/ColorRef.h"
#include "ui/ControlId.h"

#include "module/RegisteredMessages.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <utility>
#include <vector>

namespace {

// Any distinct id will do. The tests expect it back as the wParam of each message.
constexpr int kSwatchId = 14570;

// A dialog stand-in that records the window messages posted to it.
struct MessageRecorder : QWidget {
    std::vector<std::pair<uintptr_t, intptr_t>> focusMessages;
    int otherMessages = 0;

    bool event(QEvent* event) override {
        // Events that are not window messages go to QWidget, so normal widget handling continues.
        if (event->type() != platform::CWindowMessageEvent::EventType()) return QWidget::event(event);
        const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
        if (message->Message() ==
            platform::RegisterWindowMessage(QStringLiteral("MOTION_DECTECTION_ON_STATIC_GET_FOCUS")))
            focusMessages.emplace_back(message->WParam(), message->LParam());
        else
            ++otherMessages;
        return true;
    }
};

class ColorStaticTest : public ::testing::Test {
protected:
    ColorStaticTest() {
        swatch->resize(30, 20);
        ui::SetControlId(swatch, kSwatchId);
        // An invalid QColor returned here stands for a cancelled choice.
        swatch->SetColorChooser([this](const QColor& initial) {
            chooserStarts.push_back(initial);
            return chosen;
        });
    }

    void Mouse(QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at(5, 5);
        QMouseEvent event(type, at, swatch->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(swatch, &event);
    }

    // Press, release, double click, release: what a user's double click delivers.
    void DoubleClick() {
        Mouse(QEvent::MouseButtonPress);
        Mouse(QEvent::MouseButtonRelease);
        Mouse(QEvent::MouseButtonDblClick);
        Mouse(QEvent::MouseButtonRelease);
    }

    std::vector<std::pair<uintptr_t, intptr_t>> Delivered() {
        // Type 0 delivers every posted event waiting for parent. Without this, the posted messages
        // would not have arrived yet.
        QCoreApplication::sendPostedEvents(&parent, 0);
        return parent.focusMessages;
    }

    MessageRecorder parent;
    // parent is the swatch's Qt parent and deletes it when parent is destroyed.
    CColorStatic* swatch = new CColorStatic(&parent);
    QColor chosen;
    std::vector<QColor> chooserStarts;
};

using Messages = std::vector<std::pair<uintptr_t, intptr_t>>;

}  // namespace

TEST_F(ColorStaticTest, StartsWithAllFlagsTheButtonColourAndBlackText) {
    CColorStatic fresh;
    // A fresh swatch has all eight flag bits set.
    EXPECT_EQ(fresh.GetFlags(), 0xFF);
    EXPECT_EQ(fresh.GetColor(), ui::ToColorRef(fresh.palette().color(QPalette::Button)));
    EXPECT_EQ(fresh.GetTextColor(), 0u);
    EXPECT_GE(fresh.sizeHint().width(), 1);
    EXPECT_GE(fresh.sizeHint().height(), 1);
}

TEST_F(ColorStaticTest, PaintsItsBackgroundInColorWhateverItsFlags) {
    swatch->SetFlags(0);
    swatch->SetColor(0x00336699);
    const QImage picture = swatch->grab().toImage();
    EXPECT_EQ(picture.pixelColor(15, 10), QColor(0x99, 0x66, 0x33));
    // The corner pixel is also the background colour, even with all flags cleared.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0x99, 0x66, 0x33));
}

TEST_F(ColorStaticTest, TheRegisteredMessageIsTheLibrarysOwn) {
    EXPECT_NE(WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS, 0u);
    EXPECT_EQ(WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS,
              platform::RegisterWindowMessage(QStringLiteral("MOTION_DECTECTION_ON_STATIC_GET_FOCUS")));
}

TEST_F(ColorStaticTest, LeftPressPostsItsControlNumberAndZeroToTheParent) {
    Mouse(QEvent::MouseButtonPress);
    Mouse(QEvent::MouseButtonRelease);
    EXPECT_TRUE(parent.focusMessages.empty()) << "posted, not sent";
    EXPECT_EQ(Delivered(), (Messages{{kSwatchId, 0}}));

    Mouse(QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(Delivered().size(), 1u) << "only the left button notifies";
    // The right press neither adds a focus message nor posts any other message.
    EXPECT_EQ(parent.otherMessages, 0);
}

TEST_F(ColorStaticTest, ChosenColourIsKeptAndAnnouncedAfterTheDoubleClick) {
    const uint32_t before = swatch->GetColor();
    chosen = QColor(10, 20, 30);
    DoubleClick();
    // QColor(10, 20, 30) packs as 0x0A in the low byte, then 0x14, then 0x1E, which gives
    // 0x001E140A.
    EXPECT_EQ(swatch->GetColor(), 0x001E140Au);
    EXPECT_NE(swatch->GetColor(), before);
    // The press posts (id, 0). The double click then opens the chooser and, once a colour is
    // taken, posts (id, 1).
    EXPECT_EQ(Delivered(), (Messages{{kSwatchId, 0}, {kSwatchId, 1}}));
    ASSERT_EQ(chooserStarts.size(), 1u);
    // The chooser is started with black, not with the swatch's current colour.
    EXPECT_EQ(chooserStarts[0], QColor(Qt::black));
    EXPECT_EQ(swatch->grab().toImage().pixelColor(15, 10), QColor(10, 20, 30));
}

TEST_F(ColorStaticTest, CancellingTheChooserLeavesTheColourAndPostsNothingMore) {
    swatch->SetColor(0x00445566);
    chosen = QColor();  // cancelled
    DoubleClick();
    EXPECT_EQ(swatch->GetColor(), 0x00445566u);
    EXPECT_EQ(chooserStarts.size(), 1u);
    // A cancelled choice leaves only the press message.
    EXPECT_EQ(Delivered(), (Messages{{kSwatchId, 0}}));
}

TEST_F(ColorStaticTest, EachFlagBitEnablesOnlyItsOwnReaction) {
    struct Row {
        const char* name;
        uint8_t flags;
        Messages expected;
        size_t chooserOpenings;
    };
    // 0xFC sets every bit except the two lowest, and the row expects no reaction from them.
    const Row rows[] = {
        {"no bits", 0x00, {}, 0},
        {"notify only", CColorStatic::NotifyOnPress, {{kSwatchId, 0}}, 0},
        {"chooser only", CColorStatic::ChooseOnDoubleClick, {{kSwatchId, 1}}, 1},
        {"unused bits only", 0xFC, {}, 0},
    };
    for (const Row& row : rows) {
        parent.focusMessages.clear();
        chooserStarts.clear();
        swatch->SetColor(0);
        swatch->SetFlags(row.flags);
        chosen = QColor(1, 2, 3);
        DoubleClick();
        EXPECT_EQ(Delivered(), row.expected) << row.name;
        EXPECT_EQ(chooserStarts.size(), row.chooserOpenings) << row.name;
        // The colour changes only when the chooser opened. QColor(1, 2, 3) packs to 0x00030201.
        EXPECT_EQ(swatch->GetColor(), row.chooserOpenings ? 0x00030201u : 0u) << row.name;
    }
}

TEST_F(ColorStaticTest, ASwatchWithoutParentPostsNowhere) {
    CColorStatic orphan;
    orphan.SetColorChooser([](const QColor&) { return QColor(9, 9, 9); });
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&orphan, &press);
    // Without a parent the chosen colour is still taken, and no message has anywhere to go.
    EXPECT_EQ(orphan.GetColor(), 0x00090909u);
}

TEST_F(ColorStaticTest, UserDoubleClickPicksAColourUnlessTheSwatchIsDisabled) {
    parent.resize(60, 40);
    parent.show();
    // Mouse input from QTest needs the window shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    chosen = QColor(200, 100, 50);
    swatch->setEnabled(false);  // the gray swatch of the edge dialogs
    // Qt does not deliver mouse input to a disabled widget, so neither a notification nor the
    // chooser happens.
    QTest::mouseDClick(swatch, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(chooserStarts.empty());

    swatch->setEnabled(true);
    QTest::mouseDClick(swatch, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(swatch->GetColor(), ui::ToColorRef(QColor(200, 100, 50)));
    const Messages delivered = Delivered();
    ASSERT_FALSE(delivered.empty());
    // The message posted after the chooser comes last.
    EXPECT_EQ(delivered.back(), (std::pair<uintptr_t, intptr_t>{kSwatchId, 1}));
}
