#pragma once
// CScriptEvent: something a module announces (a captured image, a recording that started, ...)
// with a script: an ordered list of lines, each naming a command of some module and the values
// to pass to it. The event compiles its lines into commands and, when fired, runs them in line
// order on the firing thread, between the owning module's OnEventScriptBegin and
// OnEventScriptEnd, bracketed by its BeginEvent/EndEvent.
//
// Line syntax: tokens separated by ","; the first names the command, each further token one
// parameter value. A command token is zero or more "*" (the nesting depth) followed by a
// reference "[[workspace:]module:]name"; the name follows the last ":", the module the one
// before, and the workspace is everything before that (it may contain ":"). An empty workspace
// or module part means the owning module's. A parameter token is an event parameter's name
// (passing that argument) or a variable reference; the module part "USERVAR" selects the setup
// manager's user variables. Nothing is trimmed; every comparison is exact.
//
// The event's lock (recursive) is held for a whole firing and a whole compilation, so a firing
// sees either the old or the new command list, never a mixture; it is taken before the owning
// module's event lock. Names are resolved when compiling only; firing does no text work.

#include "script/CommandParam.h"
#include "script/ParamInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>
#include <vector>

class CModule;
class CScriptCommand;
class CScriptCommandInfo;
class CScriptVariable;

// The parts of a reference token: "*" count, workspace, module and name.
struct CScriptReference {
    QString workspace;
    QString module;
    QString name;
    int depth = 0;
};

class CScriptEvent {
public:
    CScriptEvent(const QString& name, const QString& description, int32_t id, CModule* module);
    // Deletes the compiled commands, first first.
    virtual ~CScriptEvent();
    CScriptEvent(const CScriptEvent&) = delete;
    CScriptEvent& operator=(const CScriptEvent&) = delete;

    QString GetName() const { return name_; }
    QString GetDescription() const { return description_; }
    int32_t GetID() const { return id_; }
    CModule* GetModule() const { return module_; }

    // Appends a copy of an argument description; argument i of a firing stands for parameter i.
    void AddParamInfo(const CParamInfo& info);
    // A copy of parameter `index`, or an empty description outside the list.
    CParamInfo GetParamInfo(uint32_t index) const;
    int32_t GetParamCount() const { return static_cast<int32_t>(params_.size()); }

    // Runs the compiled commands with these argument values (owned by the caller until the call
    // returns). Skipped when the owning module no longer accepts events. Whatever a notification
    // or command throws ends the firing with the debug line
    // "Error executing event : <workspace>:<module>:<event>."; the event stays usable. Always true.
    bool Fire(const CParamList& eventArgs);

    // Script editing; each edit recompiles.
    void AddScriptLine(const QString& line);     // appends, even when an equal line is present
    void RemoveScriptLine(const QString& line);  // removes every equal line
    void RestoreDefaultScript();                 // the lines become the default lines
    // The default lines become a copy of the current lines (the module does this when it adds the
    // event, so the defaults are what the event's creator put in).
    void SnapshotDefaultScript();
    // True when the current lines equal the default lines, pairwise in order.
    bool IsDefaultScript() const;
    // The current lines, for direct editing without recompiling; the commands follow at the next
    // Compile. Scripts are edited from one thread at a time.
    QStringList& Lines() { return lines_; }
    const QStringList& Lines() const { return lines_; }

    // Rebuilds the commands from the current lines. True when every line compiled; otherwise
    // `errorLine` is the first failing line, "Error on line : '<line>'" goes to the debug output,
    // and the lines that did compile stay.
    bool Compile(QString& errorLine);
    // Compiles one line and places its command; false (placing nothing) when a name cannot be
    // resolved, the description cannot create a command, or the line is empty.
    bool CompileLine(const QString& line);
    // The command description a command token names, or null; `depth` receives its "*" count.
    CScriptCommandInfo* ResolveCommand(const QString& token, int& depth);
    // The variable a parameter token names, or null; leading "*" are ignored.
    CScriptVariable* ResolveVariable(const QString& token);
    // Splits a token into its "*" count, workspace, module and name.
    static CScriptReference ParseReference(const QString& token);
    // Places a command (taking ownership): at depth 0, or with no command yet, at the end of the
    // top-level list; otherwise nested under the last top-level command with depth - 1.
    void AddCommand(CScriptCommand* command, int depth);
    // Top-level compiled commands (for inspection; not while another thread compiles).
    int32_t GetCommandCount() const { return static_cast<int32_t>(commands_.size()); }
    CScriptCommand* GetCommand(int32_t index) const;

    // Replaces the lines by those stored under "Setups\<workspace>\Scripts\<module>\<event>" in
    // the host's profile store, if a script is stored there; does not compile.
    void LoadScript();
    // Removes the stored script, then stores the current lines unless they are the default lines.
    void SaveScript();

private:
    void DeleteCommands();
    void ReportFiringError() const;
    CModule* ResolveModule(const CScriptReference& reference) const;
    QString ScriptSection() const;

    mutable std::recursive_mutex lock_;
    QString name_;
    QString description_;
    int32_t id_;
    std::vector<CParamInfo> params_;
    QStringList defaultLines_;
    CModule* module_;
    std::vector<CScriptCommand*> commands_;
    QStringList lines_;
};
