/*
 * Tests the process-wide registration of named message numbers and the queued posting of messages
 * to a QObject. Registration must give equal names one number between 0xC000 and 0xFFFF. Distinct
 * or differently cased names must get distinct numbers, the empty name must be refused with 0, and
 * threads racing on one name must agree. Posting must queue a CWindowMessageEvent. The event
 * arrives, with its message, wParam and lParam intact and in posting order, only when the
 * receiver's thread drains its posted events.
 */
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <set>
#include <thread>
#include <vector>

using platform::CWindowMessageEvent;
using platform::PostMessage;
using platform::RegisterWindowMessage;

namespace {

// Records every CWindowMessageEvent it receives, together with the thread that handled it, so
// tests can check delivery thread, order and parameters.
class Receiver : public QObject {
public:
    struct Received {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        QThread* thread;
    };
    std::vector<Received> received;

protected:
    bool event(QEvent* e) override {
        // Only the message event type is consumed; every other event goes to QObject so ordinary
        // event handling keeps working.
        if (e->type() == CWindowMessageEvent::EventType()) {
            auto* m = static_cast<CWindowMessageEvent*>(e);
            received.push_back({m->Message(), m->WParam(), m->LParam(), QThread::currentThread()});
            return true;
        }
        return QObject::event(e);
    }
};

}  // namespace

TEST(RegisterWindowMessage, SameNameGivesTheSameNumber) {
    const uint32_t a = RegisterWindowMessage("CORVANA_REFRESH_DOCKING_PANEL");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("CORVANA_REFRESH_DOCKING_PANEL"), a);
    EXPECT_NE(RegisterWindowMessage("CORVANA_RESTART_APP"), a);
}

TEST(RegisterWindowMessage, NamesAreCaseSensitiveAndEmptyIsRefused) {
    EXPECT_NE(RegisterWindowMessage("Test_Case_Name"), RegisterWindowMessage("TEST_CASE_NAME"));
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(RegisterWindowMessage, ConcurrentRegistrationsAgree) {
    std::vector<uint32_t> numbers(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < numbers.size(); ++i)
        threads.emplace_back([&numbers, i] { numbers[i] = RegisterWindowMessage("CONCURRENT_NAME"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), 1u);
}

TEST(PostMessage, FromAnotherThreadIsHandledOnTheReceiversThread) {
    Receiver receiver;
    std::thread poster([&] { EXPECT_TRUE(PostMessage(&receiver, platform::WM_USER + 3, 0, 0)); });
    poster.join();
    // Checking here, before sendPostedEvents runs on this thread, shows that PostMessage queued
    // the event instead of calling event() from the poster thread.
    EXPECT_TRUE(receiver.received.empty());  // queued, not delivered synchronously
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.received.size(), 1u);
    // WM_USER + 3 is expected to arrive as 0x403.
    EXPECT_EQ(receiver.received[0].message, 0x403u);
    EXPECT_EQ(receiver.received[0].thread, QThread::currentThread());
}

TEST(PostMessage, CarriesBothParametersAndKeepsOrder) {
    Receiver receiver;
    PostMessage(&receiver, platform::WM_COMMAND, platform::MakeCommandParam(14551, platform::BN_CLICKED), 0);
    PostMessage(&receiver, 0xC001, 7, -5);
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.received.size(), 2u);
    // The packed command parameter is expected to equal the id 14551, so BN_CLICKED adds nothing
    // to the packed value.
    EXPECT_EQ(receiver.received[0].wParam, 14551u);
    EXPECT_EQ(receiver.received[1].wParam, 7u);
    EXPECT_EQ(receiver.received[1].lParam, -5);
}

TEST(PostMessage, NullTargetFails) { EXPECT_FALSE(PostMessage(nullptr, platform::WM_USER, 0, 0)); }
