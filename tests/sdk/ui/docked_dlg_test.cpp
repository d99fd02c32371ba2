/*
 * Tests CDockedDlg: its starting state, lookup of its controls by number, and button clicks posted
 * as window messages from any thread and handled on the interface thread. It also checks that
 * Enter, Escape, accept and reject leave the dialog open. TestDialog records each message that
 * reaches OnWindowMessage before passing it to the base class, so a test can see what arrived even
 * when nothing acted on it. DeliverPosted runs one object's posted events in place of an event
 * loop.
 */
#include "ui/DockedDlg.h"

#include "TestWorkspace.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kDetectId = 14551;
constexpr int kEditId = 14510;

// A docked dialog with a button, an edit field and a default button, recording every window
// message that reaches it.
struct TestDialog : CDockedDlg {
    QPushButton* detect = new QPushButton(QStringLiteral("Detect On"), this);
    QLineEdit* edit = new QLineEdit(this);
    // apply has no number and is the default button, so a click on it would mean that Enter or a
    // message triggered the default.
    QPushButton* apply = new QPushButton(QStringLiteral("Apply"), this);
    int detectClicks = 0;
    int applyClicks = 0;
    // Records the thread that ran the detect click handler.
    QThread* clickThread = nullptr;
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> messages;

    TestDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(detect);
        layout->addWidget(edit);
        layout->addWidget(apply);
        apply->setDefault(true);
        SetControlId(detect, kDetectId);
        SetControlId(edit, kEditId);
        QObject::connect(detect, &QPushButton::clicked, [this] {
            ++detectClicks;
            clickThread = QThread::currentThread();
        });
        QObject::connect(apply, &QPushButton::clicked, [this] { ++applyClicks; });
    }

    bool OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.emplace_back(message, wParam, lParam);
        // Forwarding after recording lets the base class still act on every message.
        return CDockedDlg::OnWindowMessage(message, wParam, lParam);
    }
};

// Event type 0 delivers all posted events for target, on the calling thread.
void DeliverPosted(QObject* target) { QCoreApplication::sendPostedEvents(target, 0); }

}  // namespace

TEST(CDockedDlg, StartsUnnamedHiddenModelessAndWithoutParentOrWorkspace) {
    TestDialog dialog;
    EXPECT_EQ(dialog.GetDialogName(), "Unnamed dialog");
    EXPECT_TRUE(dialog.GetModuleName().isEmpty());
    EXPECT_EQ(dialog.GetDockOrder(), 0);
    EXPECT_EQ(dialog.GetDockIndex(), 0);
    EXPECT_TRUE(dialog.GetDockFlag());
    EXPECT_EQ(dialog.GetWorkspace(), nullptr);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
}

TEST(CDockedDlg, KeepsTheNamesAndWorkspaceItIsGiven) {
    TestDialog dialog;
    TestWorkspace workspace;
    dialog.SetWorkspace(&workspace);
    dialog.SetDialogName(QStringLiteral("Motion Detection"));
    dialog.SetModuleName(QStringLiteral("Motion Detection"));
    EXPECT_EQ(dialog.GetWorkspace(), &workspace);
    EXPECT_EQ(dialog.GetDialogName(), "Motion Detection");
    EXPECT_EQ(dialog.GetModuleName(), "Motion Detection");
}

TEST(CDockedDlg, FindsItsControlsByNumber) {
    TestDialog dialog;
    auto* box = new QGroupBox(&dialog);
    auto* nested = new QPushButton(box);
    dialog.SetControlId(nested, 14600);
    EXPECT_EQ(dialog.Control(kDetectId), dialog.detect);
    EXPECT_EQ(dialog.Control(kEditId), dialog.edit);
    EXPECT_EQ(dialog.Control(14600), nested);
    EXPECT_EQ(dialog.Control(999), nullptr);
    // 0 finds nothing, although apply carries no number.
    EXPECT_EQ(dialog.Control(0), nullptr);
}

TEST(CDockedDlg, ClickPostedFromAnotherThreadIsHandledOnTheInterfaceThread) {
    TestDialog dialog;
    bool posted = false;
    // Posting from a worker thread only queues the click, and nothing runs until the interface
    // thread takes its posted events.
    std::thread worker([&] { posted = PostButtonClick(&dialog, kDetectId); });
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(dialog.detectClicks, 0) << "handled only when the interface thread takes its events";

    DeliverPosted(&dialog);
    EXPECT_EQ(dialog.detectClicks, 1);
    // The handler ran on the test's own thread, the one the dialog belongs to.
    EXPECT_EQ(dialog.clickThread, QThread::currentThread());
    EXPECT_FALSE(dialog.isVisible()) << "a click does not show the dialog";
}

TEST(CDockedDlg, OnlyButtonClicksOfItsOwnButtonsAreActedOn) {
    struct Row {
        const char* name;
        uint32_t message;
        uintptr_t wParam;
    };
    const Row rows[] = {
        {"unknown control", platform::WM_COMMAND, platform::MakeCommandParam(999, platform::BN_CLICKED)},
        {"control 0", platform::WM_COMMAND, platform::MakeCommandParam(0, platform::BN_CLICKED)},
        {"not a button", platform::WM_COMMAND, platform::MakeCommandParam(kEditId, platform::BN_CLICKED)},
        {"other notification", platform::WM_COMMAND, platform::MakeCommandParam(kDetectId, 1)},
        {"other message", platform::WM_USER + 3, platform::MakeCommandParam(kDetectId, platform::BN_CLICKED)},
    };
    // Each row gets a new dialog, so messages holds only that row's message. Each message arrives
    // unchanged with lParam 42 yet clicks nothing: an unknown id, id 0, an id that is not a
    // button, a notification other than BN_CLICKED, or a message other than WM_COMMAND.
    for (const Row& row : rows) {
        TestDialog dialog;
        ASSERT_TRUE(platform::PostMessage(&dialog, row.message, row.wParam, 42));
        DeliverPosted(&dialog);
        EXPECT_EQ(dialog.detectClicks + dialog.applyClicks, 0) << row.name;
        ASSERT_EQ(dialog.messages.size(), 1u) << row.name;
        EXPECT_EQ(dialog.messages[0], std::make_tuple(row.message, row.wParam, intptr_t{42})) << row.name;
    }
}

// A null dialog makes posting fail at once.
TEST(CDockedDlg, PostingWithoutADialogFails) { EXPECT_FALSE(PostButtonClick(nullptr, kDetectId)); }

TEST(CDockedDlg, EnterAndEscapeInAFocusedFieldLeaveItOpenAndUnchanged) {
    TestDialog dialog;
    dialog.show();
    dialog.activateWindow();
    dialog.edit->setText(QStringLiteral("25"));
    dialog.edit->setFocus();
    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });

    // Each key goes straight to the focused edit as a press followed by a release.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
          std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(dialog.edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(dialog.edit, &release);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(dialog.applyClicks, 0) << "the default button is not clicked by Enter";
    EXPECT_EQ(dialog.edit->text(), "25");

    // accept and reject, which close a QDialog by default, here neither hide the dialog nor emit
    // finished.
    dialog.accept();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished, 0);
}
