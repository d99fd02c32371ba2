#pragma once
// CModule: the base class of every plug-in module of the host.
//
// The host creates a module through its library's Initialize export, calls Attach, Create and
// Start, drives it through the virtual slots below and, before destroying it, calls
// WaitForEvents; from then on no script event runs on the module. The host and the plug-in are
// built against this same class: fields and virtual slots keep their order.
//
// Threads: the slots are called on the host's interface thread, except ExecuteCommand,
// OnEventScriptBegin and OnEventScriptEnd, which run on whatever host thread fires a script
// event, bracketed by BeginEvent/EndEvent, and QueryActivity, which any thread may call. No
// exception leaves a slot.
//
// A host knows a module only through this class, its library's four exports and the dialogs and
// display items the module hands it; it never includes a plug-in's own headers.

#include "script/CommandParam.h"

#include <QString>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

class CWorkspace;
class CHostApplication;
class CScriptEvent;
class CScriptCommandInfo;
class CScriptVariable;

// What a module reports about its frame processing (slot 74), for a host that paces frames or
// counts the frames a module did not take. Every field is a snapshot; none implies another.
struct CModuleActivity {
    bool acceptsCommands = true;   // the module takes commands now (false while it is starting)
    bool processing = false;       // the module processes the frames it is given (detection is on)
    uint64_t processedFrames = 0;  // frames the module has finished processing since it was created
    uint32_t idleReasons = 0;      // why its last frame yielded no result: CModuleIdleReason bits, 0 for none
    bool busy = false;             // it still processes the last frame it took: it would drop a frame given now
};

// Why a module that processes frames got no result from them (CModuleActivity::idleReasons), for a
// host that tells the user. Each bit holds as of the module's last processed frame.
enum CModuleIdleReason : uint32_t {
    MODULE_IDLE_NO_REFERENCE = 1u << 0,        // it compares with a reference image and none is stored
    MODULE_IDLE_REFERENCE_MISMATCH = 1u << 1,  // the stored reference differs from the frames in size or format
    MODULE_IDLE_ROI_OUTSIDE_FRAME = 1u << 2,   // its region of interest does not overlap the frame
};

// A binding of a script line of this module to another module's event.
struct CEventBinding {
    QString subscriber;    // the script line, e.g. "Motion Detection:Record Start"
    QString sourceModule;  // e.g. "CorvanaCore"
    QString sourceEvent;   // e.g. "On Recording Started"
};

class CModule {
public:
    CModule();

    // ---- Virtual slots, in slot order -------------------------------------------------------
    virtual void CreateCommands() {}  // 0: fills `commands` (Create, interface thread)
    virtual void PreCreate() {}       // 1: before CreateCommands (Create)
    virtual void PostCreate() {}      // 2: after CreateCommands (Create)
    virtual ~CModule();               // 3: after WaitForEvents; removes the subscriptions
    virtual void Start();             // 4: once, before any command: SubscribeEvents, then compiles every event
    virtual void LoadSettings() {}    // 5: the setup is loaded (interface thread)
    virtual void SaveSettings() {}    // 6: the setup is stored (interface thread)
    virtual void OnEventScriptBegin(int32_t eventId,
                                    const CParamList& args);  // 7: before an own event's first command (firing thread)
    virtual void OnEventScriptEnd(int32_t eventId,
                                  const CParamList& args);  // 8: after its last command (firing thread)
    virtual bool ExecuteCommand(
        int32_t commandId, const CParamList& params,
        const CParamList& eventArgs);  // 9: runs a command; true runs its nested lines (firing thread)
    virtual int32_t GetEventCount();   // 10: number of event bindings the module asks for
    virtual void GetEventInfo(CEventBinding& record, int32_t index);  // 11: binding `index`, or three empty texts
    virtual void Reserved12(int32_t) {}                               // 12
    virtual void StopMarking(int32_t) {}                   // 13: stop marking saved images (interface thread)
    virtual void Reserved14() {}                           // 14
    virtual void Reserved15(int32_t) {}                    // 15
    virtual void Reserved16(int32_t) {}                    // 16
    virtual void Reserved17(int32_t, int32_t) {}           // 17
    virtual void Reserved18(int32_t, int32_t) {}           // 18
    virtual void Reserved19(int32_t, int32_t) {}           // 19
    virtual void Reserved20(int32_t, int32_t) {}           // 20
    virtual void Reserved21() {}                           // 21
    virtual void Reserved22() {}                           // 22
    virtual void Reserved23(int32_t) {}                    // 23
    virtual void Reserved24(int32_t, int32_t, int32_t) {}  // 24
    virtual void Reserved25(int32_t) {}                    // 25
    virtual void Reserved26(int32_t, int32_t, int32_t) {}  // 26
    virtual void Reserved27() {}                           // 27
    virtual void Reserved28() {}                           // 28
    virtual void Reserved29() {}                           // 29
    virtual void Reserved30() {}                           // 30
    virtual void Reserved31(QString) {}                    // 31
    virtual void Reserved32() {}                           // 32
    virtual void Reserved33() {}                           // 33
    virtual void Reserved34() {}                           // 34
    virtual void Reserved35() {}                           // 35
    virtual void Reserved36() {}                           // 36
    virtual void Reserved37() {}                           // 37
    virtual void Reserved38() {}                           // 38
    virtual void Reserved39() {}                           // 39
    virtual void Reserved40() {}                           // 40
    virtual void Reserved41(int32_t) {}                    // 41
    virtual void Reserved42(int32_t) {}                    // 42
    virtual void Reserved43(int32_t, int32_t, int32_t) {}  // 43
    virtual void Reserved44(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}  // 44
    virtual void Reserved45(int32_t, int32_t, int32_t, int32_t, int32_t) {}                    // 45
    virtual void Reserved46(int32_t, int32_t) {}                                               // 46
    virtual void Reserved47(QString) {}                                                        // 47
    virtual void Reserved48(int32_t, int32_t) {}                                               // 48
    virtual void Reserved49(int32_t, int32_t) {}                                               // 49
    virtual void Reserved50(int32_t, int32_t) {}                                               // 50
    virtual void Reserved51(int32_t, int32_t) {}                                               // 51
    virtual void Reserved52() {}                                                               // 52
    virtual void Reserved53() {}                                                               // 53
    virtual void Reserved54() {}                                                               // 54
    virtual void Reserved55() {}                                                               // 55
    virtual void Reserved56() {}                                                               // 56
    virtual void Reserved57() {}                                                               // 57
    virtual void Reserved58() {}                                                               // 58
    virtual void Reserved59() {}                                                               // 59
    virtual void Reserved60() {}                                                               // 60
    virtual void Reserved61() {}                                                               // 61
    virtual void Reserved62(int32_t, int32_t) {}                                               // 62
    virtual void Reserved63(int32_t, int32_t) {}                                               // 63
    virtual void Reserved64(int32_t, int32_t) {}                                               // 64
    virtual void Reserved65(int32_t, int32_t) {}                                               // 65
    virtual void Reserved66(int32_t, int32_t) {}                                               // 66
    virtual void Reserved67(int32_t, int32_t) {}                                               // 67
    virtual void Reserved68(int32_t, int32_t) {}                                               // 68
    virtual void Reserved69(int32_t, int32_t) {}                                               // 69
    virtual void Reserved70(int32_t, int32_t) {}                                               // 70
    virtual void Reserved71(int32_t, int32_t) {}                                               // 71
    virtual void Reserved72() {}                                                               // 72
    virtual bool Reserved73(int32_t, int32_t) { return false; }                                // 73
    // 74: fills `activity`; any thread, never blocks. The base reports nothing and returns false.
    virtual bool QueryActivity(CModuleActivity& activity) const;

    // ---- Non-virtual operations -------------------------------------------------------------
    void Attach(CWorkspace* workspace, CHostApplication* host);
    CWorkspace* GetWorkspace() const { return workspace; }
    CHostApplication* GetHost() const { return host; }
    void SetName(const QString& text) { name = text; }
    QString GetName() const { return name; }
    QString GetDLLName() const { return dllName; }
    bool GetHostFlag() const { return hostFlag; }

    // Slots 1, 0 and 2, in this order.
    void Create();

    // Counts a script event in progress; false once WaitForEvents has begun (the event is skipped).
    bool BeginEvent();
    // Counts it down.
    void EndEvent();
    // Refuses new script events, then waits (polling every 10 ms) until every started one has
    // ended, writing "Waiting for %d events to complete" while it waits.
    void WaitForEvents();
    int32_t GetPendingEvents() const;
    bool IsAcceptingEvents() const;

    // ---- Scripting members ------------------------------------------------------------------
    void AddScript(CScriptEvent* event);  // snapshots its default lines, appends it to `events`
    void LoadScripts();                   // LoadScript for every event, then Compile for every event
    void SaveScripts();                   // SaveScript for every event
    void ResetScripts();                  // RestoreDefaultScript for every event

    int32_t GetCommandCount() const { return static_cast<int32_t>(commands.size()); }
    CScriptCommandInfo* GetCommand(int32_t index) const;
    int32_t GetScriptCount() const { return static_cast<int32_t>(events.size()); }
    CScriptEvent* GetScript(int32_t index) const;
    int32_t GetVariableCount() const { return static_cast<int32_t>(variables.size()); }
    CScriptVariable* GetVariable(int32_t index) const;

    CScriptVariable* FindVariable(const QString& name) const;
    CScriptCommandInfo* FindCommand(const QString& name) const;
    CScriptEvent* FindScriptById(int32_t id) const;
    CScriptEvent* FindEvent(const QString& name) const;

    // Binds every GetEventInfo record to its source event (first half of Start).
    void SubscribeEvents();
    // Removes every binding that SubscribeEvents made (start of the destructor).
    void UnsubscribeEvents();

    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

protected:
    void SetDLLName(const QString& text) { dllName = text; }

    std::vector<CScriptEvent*> events;          // owned by the module that added them
    std::vector<CScriptCommandInfo*> commands;  // owned by the concrete module
    std::vector<CScriptVariable*> variables;    // owned by the concrete module
    std::list<CEventBinding> subscriptions;     // bindings made by SubscribeEvents
    CWorkspace* workspace = nullptr;
    CHostApplication* host = nullptr;
    QString name;
    QString dllName;
    bool hostFlag = true;

private:
    bool AcceptingEvents = true;
    int32_t PendingEvents = 0;
    mutable std::mutex eventLock;
};
