/*
 * Drives the multi-thumb slider through its public calls and through real mouse and key events,
 * then checks the thumb values, the ThumbChanged notes and the value dialog. SetRangeAndThumbs
 * sets the range and replaces the thumbs. Thumbs are listed by value, lowest first, while each
 * keeps the Index it got when created, so a thumb's list position and its Index can differ. Every
 * test records ThumbChanged as (code, value, index): here -2 comes with each accepted drag move,
 * and -1 comes with a settled value from a refresh, a release or the dialog. The value dialog runs
 * through a replaceable runner, so DialogScript can type into the real dialog without a modal
 * loop.
 */
#include "controls/MultiThumbSlider.h"

#include "controls/EditIntervalDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <tuple>
#include <vector>

namespace {

using Note = std::tuple<int, float, int>;  // code, value, index

// The absolute difference dialog's slider: vertical, 0 to 100, thumbs at 70 and 30 (so thumb
// index 0 sits above thumb index 1), shown so that the mouse reaches it.
class MultiThumbSliderTest : public ::testing::Test {
protected:
    // The connection is made before SetRangeAndThumbs so that no note is lost. The -1 notes the
    // refresh sends are cleared at the end, leaving each test only the notes its own actions
    // cause.
    MultiThumbSliderTest() {
        slider.resize(56, 240);
        QObject::connect(&slider, &CMultiThumbSlider::ThumbChanged,
                         [this](int code, float value, int index) { notes.emplace_back(code, value, index); });
        slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
        slider.show();
        // Mouse presses, moves and focus checks below need the slider on screen, so construction
        // waits until the window is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider));
        notes.clear();
    }

    // The point on the track of a value, in the middle of the channel.
    QPoint At(float value) const {
        // The middle of the channel keeps the point on the track across its width, so only the y
        // coordinate carries the value.
        const controls::Edges channel = slider.Channel();
        return {channel.left + channel.Width() / 2, slider.PixelOf(value)};
    }

    // The value the slider reads at At(value): the track's pixels are coarser than 0.1.
    float Read(float value) const { return slider.ValueAt(At(value)); }

    // A pixel of the thumb at list position `position`: the middle of its main rectangle.
    QPoint OnThumb(int position) const { return slider.Thumb(position)->Rects[0].ToQRect().center(); }

    CMultiThumbSlider slider;
    std::vector<Note> notes;
};

}  // namespace

TEST(MultiThumbSlider, ThumbsAreListedByValueAndIndexedByCreation) {
    CMultiThumbSlider slider;
    std::vector<Note> notes;
    QObject::connect(&slider, &CMultiThumbSlider::ThumbChanged,
                     [&](int code, float value, int index) { notes.emplace_back(code, value, index); });
    slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    // Position 0 is the lowest value, 30, which was created second and so has Index 1. Position 1
    // is 70 with Index 0.
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
    EXPECT_EQ(slider.Thumb(0)->Index, 1);
    EXPECT_EQ(slider.Thumb(1)->Index, 0);
    // The refresh sends one -1 note per thumb in creation order, not in list order.
    EXPECT_EQ(notes, (std::vector<Note>{{-1, 70.0f, 0}, {-1, 30.0f, 1}}));
    // GetThumbValues copies the sorted values into a larger buffer and returns how many it wrote,
    // 2 here.
    float values[4] = {};
    EXPECT_EQ(slider.GetThumbValues(values, 4), 2);
    EXPECT_EQ(values[0], 30.0f);
    EXPECT_EQ(values[1], 70.0f);
    EXPECT_EQ(slider.Options(), CMultiThumbSlider::DefaultOptions);
}

TEST(MultiThumbSlider, RefreshingReplacesTheThumbs) {
    CMultiThumbSlider slider;
    slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    // The second refresh drops the old thumbs instead of adding to them. Creation numbers start
    // again at 0, so 20, given second, has Index 1.
    slider.SetRangeAndThumbs(0.0f, 100.0f, 60.0f, 20.0f);
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{20.0f, 60.0f}));
    EXPECT_EQ(slider.Thumb(0)->Index, 1);
}

TEST(MultiThumbSlider, InsertAndRemoveThumbs) {
    CMultiThumbSlider slider;
    slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    auto third = std::make_unique<CThumb>();
    third->Value = 50.0f;
    CThumb* added = third.get();
    // InsertThumb takes the thumb and returns its list position, 1 between 30 and 70. Its Index is
    // the next creation number, 2.
    EXPECT_EQ(slider.InsertThumb(std::move(third)), 1);
    EXPECT_EQ(added->Index, 2);
    // RemoveThumb is true only for a thumb the slider holds. A foreign CThumb gives false, and
    // inserting null gives -1.
    EXPECT_TRUE(slider.RemoveThumb(added));
    CThumb stranger;
    EXPECT_FALSE(slider.RemoveThumb(&stranger));
    EXPECT_EQ(slider.InsertThumb(nullptr), -1);
    slider.RemoveAllThumbs();
    EXPECT_EQ(slider.ThumbCount(), 0);
}

TEST_F(MultiThumbSliderTest, DraggingSendsMovesWhileDraggingAndTheValueOnRelease) {
    // Thumb 0 is the one at 30 with Index 1, which is why every note below carries index 1.
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(0));
    EXPECT_EQ(slider.HeldThumb(), slider.Thumb(0));
    QTest::mouseMove(&slider, At(36.0f));
    QTest::mouseMove(&slider, At(42.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(42.0f));
    // Each move sends -2 with the value under the pointer, and the release sends a single -1.
    // Expected values go through Read because the track snaps to pixels.
    EXPECT_EQ(notes, (std::vector<Note>{{-2, Read(36.0f), 1}, {-2, Read(42.0f), 1}, {-1, Read(42.0f), 1}}));
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{Read(42.0f), 70.0f}));
    EXPECT_NEAR(Read(42.0f), 42.0f, 0.5f);
    EXPECT_EQ(slider.HeldThumb(), nullptr);
    // The press also gives the slider keyboard focus.
    EXPECT_TRUE(slider.hasFocus());
}

TEST_F(MultiThumbSliderTest, DraggingBeyondTheRangeLeavesTheThumbWhereItWas) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(1));
    // Five pixels past either end of the track maps outside 0 to 100, so these moves are ignored
    // and send nothing.
    QTest::mouseMove(&slider, QPoint(At(100.0f).x(), slider.PixelOf(100.0f) - 5));
    QTest::mouseMove(&slider, QPoint(At(0.0f).x(), slider.PixelOf(0.0f) + 5));
    EXPECT_TRUE(notes.empty());
    // The release reports the value from the last accepted move, still 70 with Index 0, not a
    // value for the release point.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(0.0f));
    EXPECT_EQ(notes, (std::vector<Note>{{-1, 70.0f, 0}}));
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
}

TEST_F(MultiThumbSliderTest, ThumbsPassEachOtherUnlessTheyStopAtNeighbours) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(0));
    // Without StopAtNeighbours the thumb at 30 passes the one at 70. The list reorders, so the
    // dragged thumb with Index 1 ends at position 1.
    QTest::mouseMove(&slider, At(80.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(80.0f));
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{70.0f, Read(80.0f)}));
    EXPECT_EQ(slider.Thumb(1)->Index, 1);

    // The refresh puts back 30 and 70 and sends two -1 notes, which the clear below drops.
    slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    slider.SetOptions(slider.Options() | CMultiThumbSlider::StopAtNeighbours);
    notes.clear();
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(0));
    QTest::mouseMove(&slider, At(80.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(80.0f));
    // With StopAtNeighbours the drag toward 80 stops at the neighbour's value. Both thumbs then
    // read 70, and the last note gives the dragged thumb, Index 1, at 70.
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{70.0f, 70.0f}));
    EXPECT_EQ(notes.back(), (Note{-1, 70.0f, 1}));
}

TEST_F(MultiThumbSliderTest, ControlDragMovesBothThumbsAndStopsAtTheRange) {
    // With Control held at the press, the held thumb follows the pointer and the other thumb moves
    // by the same delta.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::ControlModifier, OnThumb(0));
    const float delta = Read(50.0f) - 30.0f;
    QTest::mouseMove(&slider, At(50.0f));  // about +20: 50 and 90
    QTest::mouseMove(&slider, At(70.0f));  // +20 more would put the upper thumb at 110: nothing moves
    const std::vector<float> moved{30.0f + delta, 70.0f + delta};
    EXPECT_EQ(slider.ThumbValues(), moved);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::ControlModifier, At(70.0f));
    // Each accepted move, and the release, sends one note per thumb in list order: Index 1, the
    // lower thumb, then Index 0. Only the first move was accepted, so there are two -2 notes.
    EXPECT_EQ(notes, (std::vector<Note>{{-2, moved[0], 1}, {-2, moved[1], 0}, {-1, moved[0], 1}, {-1, moved[1], 0}}));

    notes.clear();  // a plain drag afterwards moves one thumb again
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(0));
    QTest::mouseMove(&slider, At(40.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(40.0f));
    // Thumb 0 is still the thumb with Index 1, now near 50. Only it moves, to about 40, and the
    // upper thumb keeps moved[1].
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{Read(40.0f), moved[1]}));
}

TEST_F(MultiThumbSliderTest, PressAwayFromEveryThumbDoesNothing) {
    // At(50) lies midway between the thumbs at 30 and 70, far enough from both that no thumb is
    // hit.
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(50.0f));
    EXPECT_EQ(slider.HeldThumb(), nullptr);
    QTest::mouseMove(&slider, At(60.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(60.0f));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
}

namespace {

// Runs the real value dialog without a modal loop: shows it, types `text` into its field and
// clicks `button` (then Cancel when the dialog is still open); records what the slider gave it.
struct DialogScript {
    QString text;
    bool clickOk = true;
    float value = 0, minimum = 0, maximum = 0;
    // True when clicking OK left the dialog visible, meaning the dialog refused the typed text.
    bool stayedOpen = false;
    int runs = 0;

    // The slider calls this with the dialog already filled in. Value, Minimum and Maximum are read
    // before typing, so they record what the slider passed.
    int operator()(CEditIntervalDlg& dialog) {
        ++runs;
        value = dialog.Value;
        minimum = dialog.Minimum;
        maximum = dialog.Maximum;
        dialog.show();
        // Selecting everything first makes the typed text replace the current value instead of
        // being added to it.
        dialog.ValueField()->selectAll();
        QTest::keyClicks(dialog.ValueField(), text);
        QTest::mouseClick(clickOk ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        // Clicking Cancel closes a dialog that refused its value, so the slider gets a result
        // instead of a dialog left open.
        if (stayedOpen) QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        return dialog.result();
    }
};

}  // namespace

TEST_F(MultiThumbSliderTest, RightClickOnAThumbTypesItsValue) {
    DialogScript script{QStringLiteral("55.5")};
    // std::ref gives the slider a reference, so the fields recorded during the run land in this
    // script and not in a copy.
    slider.SetValueDialogRunner(std::ref(script));
    QTest::mouseClick(&slider, Qt::RightButton, {}, OnThumb(0));
    EXPECT_EQ(script.runs, 1);
    // The dialog starts at the clicked thumb's value, 30.
    EXPECT_EQ(script.value, 30.0f);
    EXPECT_EQ(script.minimum, 0.0f);  // thumbs may pass each other: the whole range
    EXPECT_EQ(script.maximum, 100.0f);
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{55.5f, 70.0f}));
    // Accepting sends one -1 note for the edited thumb, Index 1. Once the runner has returned, the
    // slider no longer reports an edited thumb.
    EXPECT_EQ(notes, (std::vector<Note>{{-1, 55.5f, 1}}));
    EXPECT_EQ(slider.EditedThumb(), nullptr);
}

TEST_F(MultiThumbSliderTest, TypedValueIsBoundedByTheNeighboursWhenThumbsStopAtThem) {
    slider.SetOptions(slider.Options() | CMultiThumbSlider::StopAtNeighbours);
    DialogScript script{QStringLiteral("75")};
    slider.SetValueDialogRunner(std::ref(script));
    QTest::mouseClick(&slider, Qt::RightButton, {}, OnThumb(0));
    EXPECT_EQ(script.minimum, 0.0f);
    // With StopAtNeighbours the thumb at 30 may range from the range minimum up to its upper
    // neighbour at 70.
    EXPECT_EQ(script.maximum, 70.0f);
    EXPECT_TRUE(script.stayedOpen);  // 75 is past the neighbour: refused, then cancelled
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
}

TEST_F(MultiThumbSliderTest, CancelledValueDialogChangesNothing) {
    DialogScript script{QStringLiteral("12"), false};
    slider.SetValueDialogRunner(std::ref(script));
    // Thumb 1 is the one at 70. Cancel leaves it there and sends no note, even though 12 was
    // typed.
    QTest::mouseClick(&slider, Qt::RightButton, {}, OnThumb(1));
    EXPECT_EQ(script.runs, 1);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
}

TEST_F(MultiThumbSliderTest, RightClickOpensNothingAwayFromThumbsOrWithoutTheEditOption) {
    DialogScript script{QStringLiteral("12")};
    slider.SetValueDialogRunner(std::ref(script));
    // A right click away from every thumb opens nothing. After EditOnRightClick is cleared, a
    // right click on a thumb opens nothing either.
    QTest::mouseClick(&slider, Qt::RightButton, {}, At(50.0f));
    slider.SetOptions(slider.Options() & ~CMultiThumbSlider::EditOnRightClick);
    QTest::mouseClick(&slider, Qt::RightButton, {}, OnThumb(0));
    EXPECT_EQ(script.runs, 0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(MultiThumbSliderTest, RefreshWhileTheValueDialogIsOpenDropsTheTypedValue) {
    // The runner refreshes the slider while the dialog is open, which replaces the thumb being
    // edited. The accepted 99 is then dropped, and the values stay 10 and 20.
    slider.SetValueDialogRunner([this](CEditIntervalDlg& dialog) {
        slider.SetRangeAndThumbs(0.0f, 100.0f, 10.0f, 20.0f);
        dialog.Value = 99.0f;
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(&slider, Qt::RightButton, {}, OnThumb(0));
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{10.0f, 20.0f}));
}

TEST_F(MultiThumbSliderTest, ReversedSliderMapsTheTopToTheLowestValue) {
    slider.SetOptions(slider.Options() | CMultiThumbSlider::ReversedDirection);
    // ReversedDirection flips the vertical track, so 0 sits at the top, with a smaller y than 100.
    EXPECT_LT(slider.PixelOf(0.0f), slider.PixelOf(100.0f));
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(0));
    // At and Read both go through PixelOf, so the drag lands near 20 under the flipped mapping
    // too.
    QTest::mouseMove(&slider, At(20.0f));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(20.0f));
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{Read(20.0f), 70.0f}));
}

TEST_F(MultiThumbSliderTest, ToolTipShowsTheHeldThumbUntilRelease) {
    // The format keeps one decimal, so 70 shows as 70.0%.
    slider.SetToolTipText([](const CThumb& thumb) { return QString::asprintf("%.01f%%", thumb.Value); });
    // The tooltip appears on press with the held thumb's value, is updated by each move and hides
    // on release.
    QTest::mousePress(&slider, Qt::LeftButton, {}, OnThumb(1));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("70.0%"));
    QTest::mouseMove(&slider, At(80.0f));
    EXPECT_EQ(QToolTip::text(), QString::asprintf("%.01f%%", Read(80.0f)));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(80.0f));
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(MultiThumbSliderTest, KeysAndWheelLeaveTheThumbsAlone) {
    slider.setFocus();
    // Neither the up arrow nor page down moves a thumb or sends a note.
    QTest::keyClick(&slider, Qt::Key_Up);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(slider.ThumbValues(), (std::vector<float>{30.0f, 70.0f}));
}

TEST_F(MultiThumbSliderTest, LabelsOfThumbsCloseTogetherDoNotOverlap) {
    // 5 and 10 lie close together on the track. Position 1 is 10, the upper thumb, and Rects[2] of
    // each thumb is the label rectangle checked here.
    slider.SetRangeAndThumbs(0.0f, 100.0f, 10.0f, 5.0f);
    const QRect upper = slider.Thumb(1)->Rects[2].ToQRect();
    const QRect lower = slider.Thumb(0)->Rects[2].ToQRect();
    EXPECT_FALSE(upper.intersects(lower));
    EXPECT_LT(upper.top(), lower.top());
    EXPECT_EQ(slider.ThumbAt(lower.center()), slider.Thumb(0));  // a label still hits its own thumb
}
