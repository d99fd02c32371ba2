#pragma once
// Helpers for the host tests: an observer module that binds a command to each of the core
// module's five events and notes what it sees, and a reader for event logs.

#include "corvana/FrameSource.h"
#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptVariable.h"
#include "zorvex/ZImage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace host_test {

// What an observer saw, in order: "image <micros>" per image event (camera or playback), "query"
// per save query, "started" and "stopped" per recording event. It outlives the module, which the
// host may destroy.
class Notebook {
public:
    void Add(const QString& note) {
        std::lock_guard lock(mutex_);
        notes_ << note;
    }
    QStringList Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    int Count(const QString& note) const { return static_cast<int>(Notes().count(note)); }
    // The timestamps of the images seen, in order.
    std::vector<int64_t> ImageTimes() const {
        std::vector<int64_t> times;
        for (const QString& note : Notes())
            if (note.startsWith(QLatin1String("image "))) times.push_back(note.mid(6).toLongLong());
        return times;
    }

    std::atomic<bool> refuseSave{false};  // the save queries answer "do not save"

private:
    mutable std::mutex mutex_;
    QStringList notes_;
};

// A module named "Observer" that writes what it sees into its notebook.
class ObserverModule final : public CModule {
public:
    explicit ObserverModule(std::shared_ptr<Notebook> notebook = std::make_shared<Notebook>())
        : notebook_(std::move(notebook)) {
        SetName(QStringLiteral("Observer"));
    }
    ~ObserverModule() override {
        commands.clear();
        for (CScriptCommandInfo* info : infos_) delete info;
    }

    void CreateCommands() override {
        Declare(0, "Seen", "CVarImage", "image");
        Declare(1, "Query", "CVarBool", "save");
        Declare(2, "Started", nullptr, nullptr);
        Declare(3, "Stopped", nullptr, nullptr);
    }

    int32_t GetEventCount() override { return 5; }
    void GetEventInfo(CEventBinding& record, int32_t index) override {
        static const char* const bindings[5][2] = {{"Observer:Seen,image", "On Image Captured"},
                                                   {"Observer:Seen,image", "On Sequence Image Read"},
                                                   {"Observer:Query,save", "On Query Save Image"},
                                                   {"Observer:Started", "On Recording Started"},
                                                   {"Observer:Stopped", "On Stop Recording"}};
        record = index >= 0 && index < 5
                     ? CEventBinding{QString::fromLatin1(bindings[index][0]), QStringLiteral("CorvanaCore"),
                                     QString::fromLatin1(bindings[index][1])}
                     : CEventBinding{};
    }

    bool ExecuteCommand(int32_t id, const CParamList& params, const CParamList& eventArgs) override {
        CScriptVariable* variable = params.empty() ? nullptr : params.front().GetVariable(eventArgs);
        switch (id) {
        case 0: {
            const ZImage* image = variable != nullptr ? static_cast<CVarImage*>(variable)->GetImage() : nullptr;
            notebook_->Add(QStringLiteral("image %1").arg(image != nullptr ? corvana::TimestampMicros(*image) : -1));
            break;
        }
        case 1:
            notebook_->Add(QStringLiteral("query"));
            if (variable != nullptr && notebook_->refuseSave) *static_cast<CVarBool*>(variable) = false;
            break;
        case 2: notebook_->Add(QStringLiteral("started")); break;
        case 3: notebook_->Add(QStringLiteral("stopped")); break;
        default: break;
        }
        return false;
    }

    Notebook& Notes() { return *notebook_; }

private:
    void Declare(int32_t id, const char* name, const char* paramType, const char* paramName) {
        auto* info = new CScriptCommandInfo();
        info->SetName(QString::fromLatin1(name));
        info->SetModule(this);
        info->SetID(id);
        if (paramType != nullptr)
            info->AddParam(QString::fromLatin1(paramType), QString::fromLatin1(paramName), QString());
        infos_.push_back(info);
        commands.push_back(info);
    }

    std::shared_ptr<Notebook> notebook_;
    std::vector<CScriptCommandInfo*> infos_;
};

// The events of a JSON-lines log, in order.
inline QList<QJsonObject> ReadLog(const QString& path) {
    QList<QJsonObject> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return events;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) events << QJsonDocument::fromJson(line).object();
    return events;
}

// The events of `log` called `event`.
inline QList<QJsonObject> EventsNamed(const QList<QJsonObject>& log, const QString& event) {
    QList<QJsonObject> found;
    for (const QJsonObject& entry : log)
        if (entry.value("event").toString() == event) found << entry;
    return found;
}

}  // namespace host_test
