// Dialog templates: dialog units to pixels, and controls built from a table.
#include "DialogResources.h"
#include "DialogTemplate.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

using namespace dialog_template;

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Row {
        int a, b, c, result;
    };
    // Each row is a * b / c rounded half away from zero: 42 / 4 = 10.5 gives 11, 30 / 4 = 7.5
    // gives 8, and -0.5 gives -1. A zero divisor yields 0, and -7 * 6 / -4 is +10.5, which gives
    // 11.
    const Row rows[] = {{7, 6, 4, 11}, {5, 6, 4, 8}, {1, 1, 2, 1},   {-1, 1, 2, -1},
                        {3, 13, 8, 5}, {1, 1, 0, 0}, {-7, 6, -4, 11}};
    for (const Row& row : rows)
        EXPECT_EQ(MulDiv(row.a, row.b, row.c), row.result) << row.a << "*" << row.b << "/" << row.c;
}

TEST(MapDialogRect, QuartersOfTheCharacterWidthAndEighthsOfTheHeight) {
    const BaseUnits units{6, 13};
    // Four horizontal dialog units make one base x unit (6 px), and eight vertical ones make one
    // base y unit (13 px).
    EXPECT_EQ(MapDialogRect(units, QRect(0, 0, 4, 8)), QRect(0, 0, 6, 13));
    // 191 * 6 / 4 = 286.5 rounds to 287, and 78 * 13 / 8 = 126.75 rounds to 127.
    EXPECT_EQ(MapDialogRect(units, QRect(191, 78, 0, 0)).topLeft(), QPoint(287, 127));
    // Edges are mapped, so rectangles that touch in dialog units touch in pixels.
    const QRect left = MapDialogRect(units, QRect(3, 5, 7, 9));
    const QRect right = MapDialogRect(units, QRect(10, 14, 7, 9));
    // Mapping x and width on their own would give 5 + 11 = 16 from 4.5 and 10.5, while x = 10 maps
    // to 15. Mapping the right edge 10 instead keeps both at 15.
    EXPECT_EQ(RightEdge(left), right.x());
    EXPECT_EQ(BottomEdge(left), right.y());
}

// The base units scale with the font: y is the font-metrics height, and both x and y grow when the
// pixel size doubles.
TEST(BaseUnitsOf, FollowsTheFont) {
    QFont font;
    font.setPixelSize(12);
    const BaseUnits small = BaseUnitsOf(font);
    EXPECT_EQ(small.y, QFontMetrics(font).height());
    font.setPixelSize(24);
    const BaseUnits large = BaseUnitsOf(font);
    EXPECT_GT(small.x, 0);
    EXPECT_GT(large.x, small.x);
    EXPECT_GT(large.y, small.y);
}

// Build must return and apply the pixel size of the template's 191 x 78 units, and place every
// numbered control at its mapped rectangle.
TEST(Build, CreatesEveryControlWithItsNumberAtItsRectangle) {
    QWidget dialog;
    const QSize size = Build(&dialog, resources::MainDialog);
    const BaseUnits units = BaseUnitsOf(dialog.font());
    EXPECT_EQ(size, MapDialogRect(units, QRect(0, 0, 191, 78)).size());
    EXPECT_EQ(dialog.size(), size);
    for (const Control& control : resources::MainDialog.controls) {
        // Controls numbered IDC_STATIC are not looked up by number.
        if (control.id == IDC_STATIC) continue;
        QWidget* widget = ui::FindControl(&dialog, control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        const QRect expected = MapDialogRect(units, QRect(control.x, control.y, control.cx, control.cy));
        EXPECT_EQ(widget->pos(), expected.topLeft()) << control.id;
        EXPECT_EQ(widget->width(), expected.width()) << control.id;
        // Drop lists are checked against ClosedDropListHeight for the dialog font, not against
        // their template height.
        const int height = control.kind == Kind::DropList ? ClosedDropListHeight(dialog.font()) : expected.height();
        EXPECT_EQ(widget->height(), height) << control.id;
    }
    // Spot checks of the widget class and caption for two particular control numbers.
    EXPECT_NE(qobject_cast<QComboBox*>(ui::FindControl(&dialog, 14502)), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(ui::FindControl(&dialog, 14551))->text(), "Detect On");
}

TEST(Build, GroupBoxesLieBeneathTheControlsTheyFrame) {
    QWidget dialog;
    Build(&dialog, resources::MainDialog);
    const QObjectList children = dialog.children();
    auto* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    // Qt paints siblings in child order, so as the first child the group box is drawn before, and
    // therefore under, the controls it frames.
    EXPECT_EQ(children.indexOf(group), 0) << "first in stacking order: painted first";
}

TEST(Build, EveryTemplateFitsItsControlsInItsClientArea) {
    for (const Template* table :
         {&resources::MainDialog, &resources::RoiDialog, &resources::MeanGrayDialog, &resources::AbsDiffDialog,
          &resources::EdgeDialog, &resources::TriggerDialog, &resources::AdaptiveEdgeDialog}) {
        for (const Control& control : table->controls) {
            EXPECT_GE(control.x, 0) << table->id << "/" << control.id;
            EXPECT_LE(control.x + control.cx, table->cx) << table->id << "/" << control.id;
            // Drop lists are exempt from the bottom bound because their template height is not
            // what gets shown closed.
            if (control.kind != Kind::DropList) {
                EXPECT_LE(control.y + control.cy, table->cy) << table->id << "/" << control.id;
            }
        }
    }
}
