#pragma once
// SiteLink: joins the workspaces of this host to the other hosts of a site through an MQTT broker.
//
// Topics, one tree per site (every name percent-escaped, so '/', '+', '#' and '%' never reach a
// topic as themselves):
//   corvana/<site>/<host>/status                 retained {"online": bool}; the last will sets false
//   corvana/<site>/<host>/<workspace>/state      retained {"recording", "canStart", "canStop",
//                                                "canTriggerPrePost": bool, "time": ms since 1970}
//   corvana/<site>/<host>/<workspace>/command    QoS 1 {"op": "start" | "stop" | "prepost" |
//                                                "bookmark", "sent": ms since 1970, ...}
//   corvana/<site>/<host>/<workspace>/event      every event-log line of that workspace
//   corvana/<site>/<host>/<workspace>/value      the workspace's detection figures, once a second
//
// For every workspace another host announces (before the link starts, or later, when that host
// joins), the link makes one proxy workspace (RemoteWorkspace) and hands it to the proxy listener,
// which appends it to the host's workspace list. A proxy is never removed or freed while the link
// lives: a host that goes offline leaves its proxies answering "cannot" (false) to every query
// until it is back. A proxy answers the
// "Can" queries from the last announced state and turns the recording operations and bookmarks
// into commands: they are queued for the network thread and return at once.
// Commands for this host's workspaces run on the link's own thread, on the local workspace, as a
// local call would. A command older than the stated age limit, for an unknown workspace, of an
// unknown operation, malformed or larger than the payload limit is logged and ignored.
// A lost broker never stops the host: the network thread reconnects with backoff and the link
// announces again.
// Threads: Start/Stop on the interface thread; the proxies' operations from any thread; the proxy
// listener on the interface thread inside Start, later on the network thread.

#include "host/SequenceEvent.h"
#include "host/Workspace.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace corvana {

struct SiteOptions {
    QString site;  // empty: no site link
    QString host;  // this host's name in the site
    QString brokerHost = QStringLiteral("localhost");
    int brokerPort = 1883;
    QString user;                                   // empty: no user name
    QString passwordFile;                           // first line: the password
    QString tlsCaFile;                              // empty: plain TCP
    std::chrono::milliseconds commandMaxAge{2000};  // older commands are dropped
    std::chrono::milliseconds peerWait{1500};       // how long Start waits for the broker's retained states
};

// Parses "HOST" or "HOST:PORT" into the options; false with a one-line `error`.
bool ParseBrokerAddress(const QString& text, SiteOptions* options, QString* error);
// False, with a one-line `error`, when the password or CA file cannot be read.
bool CheckSiteFiles(const SiteOptions& options, QString* error);
// A name as one topic level: percent-escaped, never empty.
QByteArray TopicLevel(const QString& name);
QString FromTopicLevel(const QByteArray& level);

// The announced state of one workspace.
struct SiteState {
    bool recording = false;
    bool canStart = false;
    bool canStop = false;
    bool canTriggerPrePost = false;
    bool operator==(const SiteState&) const = default;
};

class SiteLink;

// A workspace of another host, as this host's modules see it. The "Can" queries and QueryState
// answer from the owning host's last announced state, and false (0) while that host or this
// host's link is offline.
class RemoteWorkspace final : public CWorkspace {
public:
    RemoteWorkspace(SiteLink& link, CSetupManager* manager, QString host, QString workspace);

    const QString& Host() const { return host_; }
    const QString& Workspace() const { return workspace_; }
    void SetState(const SiteState& state);  // network thread
    void SetOnline(bool online);            // network thread
    // True while the owning host is online and this host's link has the broker: only then is the
    // announced state current (any thread).
    bool Reachable();

    // ---- CWorkspace ----------------------------------------------------------------------------
    void Notification4() override {}
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString&) override { return nullptr; }
    CSetupManager* GetSetupManager() override { return manager_; }
    QString GetName() override { return name_; }  // "<host>/<workspace>"
    int QueryState() override;  // 1 while the owning host records, as announced; 0 when not reachable
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override { return nullptr; }
    void AddSequenceEvent(const CSequenceEvent& event) override;
    bool IsActive() override { return false; }
    bool CanStartRecording() override;
    bool CanStopRecording() override;
    void StartRecording() override;
    void StopRecording() override;
    bool CanTriggerPrePost() override;
    void TriggerPrePost() override;

private:
    SiteLink& link_;
    CSetupManager* const manager_;
    const QString host_, workspace_, name_;
    mutable std::mutex mutex_;
    SiteState state_;
    bool online_ = false;
};

class SiteLink {
public:
    // `notice` receives one-line messages (any thread: the network thread or the link's).
    SiteLink(SiteOptions options, std::function<void(const QString&)> notice);
    ~SiteLink();  // Stop()
    SiteLink(const SiteLink&) = delete;
    SiteLink& operator=(const SiteLink&) = delete;

    // Starts the network thread for `locals` (not owned; they outlive the link's Stop) and waits
    // up to the peer wait for the broker's retained states. False, with a one-line `error`, only
    // for options that cannot work (unreadable password or CA file); an unreachable broker is
    // logged and retried.
    bool Start(const std::vector<CWorkspace*>& locals, CSetupManager* manager, QString* error);
    // The proxies so far: those known at Start in host and workspace order, then those announced
    // later in order of arrival. Any thread; the pointers stay valid as long as the link.
    std::vector<RemoteWorkspace*> Proxies() const;
    // Receives every proxy once, when it is made (before Start; default: nothing). It runs under
    // the link's lock: it must not call back into the link.
    void SetProxyListener(std::function<void(RemoteWorkspace*)> listener) { proxyListener_ = std::move(listener); }
    // Marks the host offline, ends the threads. Proxies stay valid and send nothing any more.
    void Stop();

    // Publishes an event-log line of a local workspace (any thread; dropped while disconnected).
    void PublishEvent(const QString& workspace, const QByteArray& line);
    // What is published once a second for each local workspace (before Start; default: nothing).
    void SetValueSource(std::function<QJsonObject(CWorkspace*)> value) { value_ = std::move(value); }

    bool Connected() const { return connected_; }
    // Commands run on local workspaces, and commands ignored, so far.
    uint64_t CommandsRun() const { return commandsRun_; }
    uint64_t CommandsIgnored() const { return commandsIgnored_; }

    // For proxies: queues a command for `host`'s `workspace` (any thread, never blocks long);
    // dropped while the broker is lost.
    void SendCommand(const QString& host, const QString& workspace, const QByteArray& op,
                     const QJsonObject* extra = nullptr);

    static constexpr int kMaxPayload = 4096;

private:
    struct Command {
        CWorkspace* workspace;
        QByteArray op;
        CSequenceEvent* event;  // "bookmark": owned
    };
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    void HandleConnect(int rc);
    void Message(const QByteArray& topic, const QByteArray& payload);
    void CommandMessage(const QString& workspace, const QByteArray& payload);
    void StateMessage(const QString& host, const QString& workspace, const QByteArray& payload);
    void StatusMessage(const QString& host, const QByteArray& payload);
    void Ignore(const QString& why);
    // A new proxy for `host`'s `workspace`, handed to the listener; null past the proxy limit.
    // Under mutex_.
    RemoteWorkspace* AddProxy(const QString& host, const QString& workspace, const SiteState& state);
    void Announce(bool force);
    void PublishValues();
    void Publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain);
    void ThreadMain();
    QByteArray Topic(const QString& host, const QString& workspace, const char* leaf) const;
    void Notice(const QString& line);

    const SiteOptions options_;
    std::function<void(const QString&)> notice_;
    std::function<QJsonObject(CWorkspace*)> value_;
    std::function<void(RemoteWorkspace*)> proxyListener_;
    std::mutex clientMutex_;  // mosq_'s end against a publish from any thread
    mosquitto* mosq_ = nullptr;
    CSetupManager* manager_ = nullptr;
    std::vector<CWorkspace*> locals_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> subscribed_{false};
    std::atomic<uint64_t> commandsRun_{0};
    std::atomic<uint64_t> commandsIgnored_{0};
    std::atomic<int> offlineMid_{-1};
    std::atomic<bool> offlineAcked_{false};

    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_;
    bool collecting_ = true;                                 // before Start returns: retained states make proxies
    std::map<std::pair<QString, QString>, SiteState> seen_;  // (host, workspace) while collecting
    std::map<QString, bool> online_;
    std::vector<std::unique_ptr<RemoteWorkspace>> proxies_;  // only grows
    bool proxyLimitNoticed_ = false;
    std::deque<Command> commands_;
    bool reannounce_ = false;
    bool stopThread_ = false;
    std::vector<SiteState> announced_;
    std::thread thread_;
};

}  // namespace corvana
