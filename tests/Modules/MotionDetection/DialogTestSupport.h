#pragma once
// Helpers for the tests that drive the module's dialogs with real mouse and key input.

#include "platform/WindowMessages.h"

#include <QDir>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <map>

namespace dialog_test {

// Renders `widget` as the user would see it. With CORVANA_DIALOG_PICTURES set, the picture is
// also saved there as <name>.png, to be looked at.
inline QImage Picture(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("CORVANA_DIALOG_PICTURES");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// The enabled state of every widget below `root`.
inline std::map<const QWidget*, bool> EnabledStates(const QWidget* root) {
    std::map<const QWidget*, bool> states;
    for (const QWidget* child : root->findChildren<QWidget*>()) states[child] = child->isEnabled();
    return states;
}

// Counts the window messages with number `message` posted to the object it watches.
class MessageCounter final : public QObject {
public:
    MessageCounter(QObject* watched, uint32_t message) : message_(message) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == platform::CWindowMessageEvent::EventType() &&
            static_cast<platform::CWindowMessageEvent*>(event)->Message() == message_)
            ++count;
        return false;
    }

private:
    uint32_t message_;
};

}  // namespace dialog_test
