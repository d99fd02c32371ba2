#include "ui/ControlId.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ui::FindControl(&dialog, 0), nullptr) << "widgets without a number are not control 0";
    EXPECT_EQ(ui::FindControl(nullptr, 1027), nullptr);

    ui::SetControlId(deep, 0);
    EXPECT_EQ(ui::FindControl(&dialog, 1027), nullptr);
    ui::SetControlId(nullptr, 5);  // no effect, no crash
}

TEST(ControlId, ADeletedControlIsNoLongerFound) {
    QWidget dialog;
    auto* control = new QWidget(&dialog);
    ui::SetControlId(control, 7);
    delete control;
    EXPECT_EQ(ui::FindControl(&dialog, 7), nullptr);
}
