/*
 * Checks widget numbering through ui::SetControlId, ui::ControlId and ui::FindControl. A number
 * set on a widget is found from any ancestor, and setting 0 clears it. Zero is never found, and
 * null inputs answer 0 or null. A search does not enter a nested QDialog below its starting
 * widget, but it does match that dialog itself.
 */
#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

TEST(ControlId, NumbersAreFoundAtAnyDepthAndZeroMeansNone) {
    QWidget dialog;
    auto* box = new QWidget(&dialog);
    auto* deep = new QWidget(box);
    auto* plain = new QWidget(&dialog);
    ui::SetControlId(deep, 1027);

    EXPECT_EQ(ui::ControlId(deep), 1027);
    EXPECT_EQ(ui::ControlId(plain), 0);
    EXPECT_EQ(ui::ControlId(nullptr), 0);
    EXPECT_EQ(ui::FindControl(&dialog, 1027), deep);
    EXPECT_EQ(ui::FindControl(box, 1027), deep);
    // box and plain carry no number, yet neither is returned for 0, so zero is never matched.
    EXPECT_EQ(ui::FindControl(&dialog, 0), nullptr) << "widgets without a number are not control 0";
    EXPECT_EQ(ui::FindControl(nullptr, 1027), nullptr);

    ui::SetControlId(deep, 0);
    EXPECT_EQ(ui::FindControl(&dialog, 1027), nullptr);
    // A null widget is ignored, so the number is not kept anywhere.
    ui::SetControlId(nullptr, 5);  // no effect, no crash
}

TEST(ControlId, ADeletedControlIsNoLongerFound) {
    QWidget dialog;
    auto* control = new QWidget(&dialog);
    ui::SetControlId(control, 7);
    // Deleting the child removes it from dialog's children through Qt's parent-child ownership, so
    // the search no longer reaches it.
    delete control;
    EXPECT_EQ(ui::FindControl(&dialog, 7), nullptr);
}

TEST(ControlId, ANestedDialogKeepsItsNumbersToItself) {
    QWidget dialog;
    auto* section = new QDialog(&dialog);
    auto* inSection = new QWidget(section);
    auto* own = new QWidget(&dialog);
    ui::SetControlId(inSection, 14508);
    ui::SetControlId(own, 14508);
    ui::SetControlId(section, 14600);

    // own is found even though section was created before it, because the search from dialog skips
    // what lies inside section.
    EXPECT_EQ(ui::FindControl(&dialog, 14508), own) << "the section comes first but its control is its own";
    EXPECT_EQ(ui::FindControl(&dialog, 14600), section) << "the nested dialog itself is a control";
    EXPECT_EQ(ui::FindControl(section, 14508), inSection);
    ui::SetControlId(own, 0);
    EXPECT_EQ(ui::FindControl(&dialog, 14508), nullptr);
}
