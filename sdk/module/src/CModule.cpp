/*
 * Implements the base module's lifecycle and the event counter that lets the host drain script
 * events before destroying a module. BeginEvent and EndEvent bracket each script event under
 * eventLock, and WaitForEvents first stops new events, then polls the counter until it reaches
 * zero. The default slots do nothing, report no bindings and no activity.
 */
#include "module/CModule.h"

#include "platform/DebugOutput.h"

#include <chrono>
#include <thread>

CModule::CModule() = default;

// Runs after WaitForEvents, so no script event is running while the bindings are removed.
CModule::~CModule() {
    try {
        UnsubscribeEvents();
    } catch (...) {
        // Nothing may leave the destructor.
        platform::OutputCaughtException("Module: bindings not removed");
    }
}

void CModule::Attach(CWorkspace* ws, CHostApplication* app) {
    workspace = ws;
    host = app;
}

void CModule::Create() {
    PreCreate();
    CreateCommands();
    PostCreate();
}

void CModule::OnEventScriptBegin(int32_t, const CParamList&) {}
void CModule::OnEventScriptEnd(int32_t, const CParamList&) {}
bool CModule::ExecuteCommand(int32_t, const CParamList&, const CParamList&) { return false; }
int32_t CModule::GetEventCount() { return 0; }

void CModule::GetEventInfo(CEventBinding& record, int32_t) { record = CEventBinding{}; }

bool CModule::QueryActivity(CModuleActivity&) const { return false; }

// The check and the increment share one lock, so once WaitForEvents clears AcceptingEvents no new
// event can join the count it waits on.
bool CModule::BeginEvent() {
    std::lock_guard lock(eventLock);
    if (!AcceptingEvents) return false;
    ++PendingEvents;
    return true;
}

void CModule::EndEvent() {
    std::lock_guard lock(eventLock);
    --PendingEvents;
}

// Because new events are refused first, the count can only fall: with 2 events running, it logs a
// waiting line every 10 ms until both EndEvent calls bring it to 0.
void CModule::WaitForEvents() {
    {
        std::lock_guard lock(eventLock);
        AcceptingEvents = false;
    }
    for (;;) {
        int32_t pending;
        {
            // The lock is held only for the read, so EndEvent can run while this loop sleeps.
            std::lock_guard lock(eventLock);
            pending = PendingEvents;
        }
        if (pending == 0) return;
        platform::OutputDebugLine(QStringLiteral("Waiting for %1 events to complete").arg(pending));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int32_t CModule::GetPendingEvents() const {
    std::lock_guard lock(eventLock);
    return PendingEvents;
}

bool CModule::IsAcceptingEvents() const {
    std::lock_guard lock(eventLock);
    return AcceptingEvents;
}
