/*
 * Joins this host to a site over an MQTT broker through libmosquitto. It publishes a retained
 * state for each local workspace, plus a retained online status whose last will says offline. It
 * subscribes to other hosts' states and statuses, and to commands addressed to its own host. Other
 * hosts' workspaces become RemoteWorkspace proxies: their queries read the last received state,
 * and their actions publish commands. Incoming messages arrive on libmosquitto's thread; commands
 * are checked there, queued in commands_ under mutex_, and run by the worker in ThreadMain, which
 * also republishes changed local states each tick. Start must finish before that worker exists,
 * and Stop tears everything down in a fixed order.
 */
#include "corvana/SiteLink.h"

#include "platform/DebugOutput.h"

#include <mosquitto.h>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <mutex>
#include <utility>

namespace corvana {
namespace {

// Passed to mosquitto_connect_async; by MQTT rules the broker treats the client as gone after
// about one and a half keep-alive periods without traffic, and then publishes the will.
constexpr int kKeepAliveSeconds = 5;
// Reconnect delay bounds for mosquitto_reconnect_delay_set; with backoff enabled in Start, the
// delay grows from 1 s and never exceeds 8 s.
constexpr unsigned kReconnectFirstSeconds = 1, kReconnectMaxSeconds = 8;
constexpr auto kTick = std::chrono::milliseconds(100);  // states are compared this often
// ThreadMain advances its deadline by this step rather than resetting it, so values keep a fixed
// cadence even when a loop pass runs late.
constexpr auto kValueEvery = std::chrono::milliseconds(1000);
// Caps commands_; a command that arrives while the queue holds 256 is dropped and counted by
// Ignore.
constexpr size_t kMaxQueuedCommands = 256;
// Ignore reports the 1st to 20th ignored message each, then only the 1000th, 2000th and so on; the
// 21st to 999th are silent.
constexpr uint64_t kIgnoredNoticesInFull = 20;
// Every trigger for "All Workspaces" walks the proxies: a site (or a flood of kept messages)
// cannot make that walk longer than this.
constexpr size_t kMaxProxies = 256;  // then one notice per 1000 ignored messages

// Wall-clock milliseconds since the epoch, used for "time" and "sent"; because command age
// compares two hosts' clocks, they must agree within commandMaxAge.
int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Several SiteLink objects in one process still initialise libmosquitto only once.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Every call stamps the current time, so two calls with equal states give different bytes;
// Announce therefore compares SiteState values, not JSON.
QByteArray StateJson(const SiteState& state) {
    return QJsonDocument(QJsonObject{{"recording", state.recording},
                                     {"canStart", state.canStart},
                                     {"canStop", state.canStop},
                                     {"canTriggerPrePost", state.canTriggerPrePost},
                                     {"time", static_cast<qint64>(NowMs())}})
        .toJson(QJsonDocument::Compact);
}

// A JSON object of at most the payload limit, or nothing.
bool ParseObject(const QByteArray& payload, QJsonObject* object) {
    // The size is checked before parsing, so an oversized payload is never parsed.
    if (payload.size() > SiteLink::kMaxPayload) return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // Arrays, scalars and invalid JSON all return false and leave *object unchanged.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    *object = document.object();
    return true;
}

// True if any character is in the Unicode Cc category; used to reject host and workspace names
// carrying control characters.
bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

}  // namespace

// The split is at the last colon: "broker:1884" gives host "broker" and port 1884, while no colon
// keeps 1883. "broker:" and "broker:0" both fail the port check. options is written only on
// success.
bool ParseBrokerAddress(const QString& text, SiteOptions* options, QString* error) {
    QString host = text;
    int port = 1883;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        port = text.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            *error = QStringLiteral("--broker '%1': the port must be a number from 1 to 65535").arg(text);
            return false;
        }
        host = text.left(colon);
    }
    if (host.isEmpty() || HasControl(host) || host.contains(QLatin1Char(' '))) {
        *error = QStringLiteral("--broker '%1': expected HOST or HOST:PORT").arg(text);
        return false;
    }
    options->brokerHost = host;
    options->brokerPort = port;
    return true;
}

// Only checks that each named file opens for reading at this moment; the QFile closes when the
// temporary is destroyed.
bool CheckSiteFiles(const SiteOptions& options, QString* error) {
    if (!options.passwordFile.isEmpty() && !QFile(options.passwordFile).open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the broker password file '%1'").arg(options.passwordFile);
        return false;
    }
    if (!options.tlsCaFile.isEmpty() && !QFile(options.tlsCaFile).open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the broker CA file '%1'").arg(options.tlsCaFile);
        return false;
    }
    return true;
}

// Percent-encoding keeps '/', '+' and '#' in a name from adding topic levels or wildcards; for
// example, "a/b" becomes "a%2Fb".
QByteArray TopicLevel(const QString& name) { return QUrl::toPercentEncoding(name); }

QString FromTopicLevel(const QByteArray& level) { return QUrl::fromPercentEncoding(level); }

// ---- RemoteWorkspace ----------------------------------------------------------------------------

RemoteWorkspace::RemoteWorkspace(SiteLink& link, CSetupManager* manager, QString host, QString workspace)
    : link_(link),
      manager_(manager),
      host_(std::move(host)),
      workspace_(std::move(workspace)),
      name_(host_ + QLatin1Char('/') + workspace_) {}

// mutex_ guards state_ and online_, which the network thread writes while other threads read them.
void RemoteWorkspace::SetState(const SiteState& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

void RemoteWorkspace::SetOnline(bool online) {
    std::lock_guard lock(mutex_);
    online_ = online;
}

// Requires both the peer's last status to say online and this link to be connected at the moment
// of the call.
bool RemoteWorkspace::Reachable() {
    std::lock_guard lock(mutex_);
    return online_ && link_.Connected();
}

int RemoteWorkspace::QueryState() {
    std::lock_guard lock(mutex_);
    // Returns 1 only while the peer reports recording and is reachable, so an offline or
    // disconnected peer reads as not recording.
    return online_ && state_.recording && link_.Connected() ? 1 : 0;
}

bool RemoteWorkspace::CanStartRecording() {
    std::lock_guard lock(mutex_);
    return online_ && state_.canStart && link_.Connected();
}

bool RemoteWorkspace::CanStopRecording() {
    std::lock_guard lock(mutex_);
    return online_ && state_.canStop && link_.Connected();
}

bool RemoteWorkspace::CanTriggerPrePost() {
    std::lock_guard lock(mutex_);
    return online_ && state_.canTriggerPrePost && link_.Connected();
}

// None of the actions check reachability here; SendCommand drops the command when the link is not
// connected.
void RemoteWorkspace::StartRecording() { link_.SendCommand(host_, workspace_, "start"); }
void RemoteWorkspace::StopRecording() { link_.SendCommand(host_, workspace_, "stop"); }
void RemoteWorkspace::TriggerPrePost() { link_.SendCommand(host_, workspace_, "prepost"); }

// Numbers are sent as JSON integers; CommandMessage on the receiving host checks these same keys
// against its ranges.
void RemoteWorkspace::AddSequenceEvent(const CSequenceEvent& event) {
    const QJsonObject extra{{"name", event.name},
                            {"framePosition", static_cast<qint64>(event.framePosition)},
                            {"seconds", static_cast<qint64>(event.seconds)},
                            {"milliseconds", static_cast<qint64>(event.milliseconds)},
                            {"timeText", event.timeText},
                            {"secondText", event.secondText},
                            {"flag", static_cast<qint64>(event.flag)}};
    link_.SendCommand(host_, workspace_, "bookmark", &extra);
}

// ---- SiteLink -----------------------------------------------------------------------------------

SiteLink::SiteLink(SiteOptions options, std::function<void(const QString&)> notice)
    : options_(std::move(options)), notice_(std::move(notice)) {}

SiteLink::~SiteLink() { Stop(); }

// Each line goes both to the debug output and, if set, to the notice callback, with the same
// prefix.
void SiteLink::Notice(const QString& line) {
    platform::OutputDebugLine(QStringLiteral("site: ") + line);
    if (notice_) notice_(QStringLiteral("site: ") + line);
}

// Builds corvana/<site>/<host>/[<workspace>/]<leaf> with each name percent-encoded: site "s1",
// host "h", workspace "w 1" and leaf "state" give "corvana/s1/h/w%201/state". An empty workspace
// drops its level, giving the four-level form that Message treats as a status.
QByteArray SiteLink::Topic(const QString& host, const QString& workspace, const char* leaf) const {
    QByteArray topic = "corvana/" + TopicLevel(options_.site) + '/' + TopicLevel(host) + '/';
    if (!workspace.isEmpty()) topic += TopicLevel(workspace) + '/';
    return topic + leaf;
}

bool SiteLink::Start(const std::vector<CWorkspace*>& locals, CSetupManager* manager, QString* error) {
    InitLibrary();
    locals_ = locals;
    manager_ = manager;
    // One default state per local workspace; ThreadMain's first Announce(true) publishes all of
    // them regardless.
    announced_.assign(locals_.size(), SiteState{});
    QByteArray password;
    if (!options_.passwordFile.isEmpty()) {
        QFile file(options_.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the broker password file '%1'").arg(options_.passwordFile);
            return false;
        }
        // Only the first line, at most 4096 bytes, is used, with surrounding whitespace removed.
        password = file.readLine(4096).trimmed();
    }
    if (!options_.tlsCaFile.isEmpty() && !QFile::exists(options_.tlsCaFile)) {
        *error = QStringLiteral("no broker CA file '%1'").arg(options_.tlsCaFile);
        return false;
    }
    const QByteArray clientId = "corvana-" + TopicLevel(options_.site) + '-' + TopicLevel(options_.host);
    // The client id comes from the site and host, with a clean session. Under MQTT, a second
    // process using the same site and host makes the broker drop the first one's connection.
    mosq_ = mosquitto_new(clientId.constData(), true, this);
    if (mosq_ == nullptr) {
        *error = QStringLiteral("cannot create the broker client");
        return false;
    }
    const QByteArray status = Topic(options_.host, QString(), "status");
    const QByteArray offline = R"({"online":false})";
    // The will is retained at QoS 1, so after a connection loss without a clean disconnect the
    // broker stores "offline" for later listeners too.
    mosquitto_will_set(mosq_, status.constData(), static_cast<int>(offline.size()), offline.constData(), 1, true);
    // An empty password is passed as null, which sends only the user name.
    if (!options_.user.isEmpty())
        mosquitto_username_pw_set(mosq_, options_.user.toUtf8().constData(),
                                  password.isEmpty() ? nullptr : password.constData());
    if (!options_.tlsCaFile.isEmpty() && mosquitto_tls_set(mosq_, QFile::encodeName(options_.tlsCaFile).constData(),
                                                           nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the broker CA file '%1' is not usable").arg(options_.tlsCaFile);
        return false;
    }
    mosquitto_reconnect_delay_set(mosq_, kReconnectFirstSeconds, kReconnectMaxSeconds, true);
    mosquitto_connect_callback_set(mosq_, &SiteLink::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &SiteLink::OnDisconnect);
    mosquitto_message_callback_set(mosq_, &SiteLink::OnMessage);
    mosquitto_subscribe_callback_set(
        mosq_, [](mosquitto*, void* self, int, int, const int*) { static_cast<SiteLink*>(self)->subscribed_ = true; });

    // The network thread starts before the connect, so a failed first attempt is not fatal: it is
    // reported, and the library keeps retrying.
    if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("cannot start the broker client's thread");
        return false;
    }
    const int rc = mosquitto_connect_async(mosq_, options_.brokerHost.toUtf8().constData(), options_.brokerPort,
                                           kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        Notice(QStringLiteral("broker %1:%2 not reachable (%3); retrying")
                   .arg(options_.brokerHost, QString::number(options_.brokerPort),
                        QString::fromUtf8(mosquitto_strerror(rc))));
    // The retained states of the other hosts arrive right after the subscription is granted.
    const auto deadline = std::chrono::steady_clock::now() + options_.peerWait;
    while (!subscribed_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kTick / 10);
    // Retained messages follow the SUBACK; this extra pause lets them land in seen_ before the
    // proxies are built.
    if (subscribed_) std::this_thread::sleep_for(std::chrono::milliseconds(300));

    size_t known = 0;
    {
        std::lock_guard lock(mutex_);
        // Clearing collecting_ under mutex_ means later handlers update proxies directly. seen_ is
        // keyed by host and workspace, so a repeated state has already overwritten the earlier
        // one.
        collecting_ = false;
        for (const auto& [key, state] : seen_)
            if (AddProxy(key.first, key.second, state) == nullptr) break;
        seen_.clear();
        known = proxies_.size();
    }
    Notice(QStringLiteral("joined site '%1' as '%2' through %3:%4: %5 workspaces of other hosts")
               .arg(options_.site, options_.host, options_.brokerHost, QString::number(options_.brokerPort),
                    QString::number(known)));
    // The worker starts last, once locals_, manager_ and announced_ are in place.
    thread_ = std::thread([this] { ThreadMain(); });
    return true;
}

// The pointers stay owned by proxies_; the list is a snapshot taken under mutex_.
std::vector<RemoteWorkspace*> SiteLink::Proxies() const {
    std::lock_guard lock(mutex_);
    std::vector<RemoteWorkspace*> list;
    for (const auto& proxy : proxies_) list.push_back(proxy.get());
    return list;
}

// Both callers hold mutex_, so proxyListener_ also runs while it is held. The limit allows 256
// proxies, and only the first refusal is reported.
RemoteWorkspace* SiteLink::AddProxy(const QString& host, const QString& workspace, const SiteState& state) {
    if (proxies_.size() == kMaxProxies) {
        if (!std::exchange(proxyLimitNoticed_, true))
            Notice(QStringLiteral("more than %1 workspaces of other hosts: the rest are left out").arg(kMaxProxies));
        return nullptr;
    }
    auto proxy = std::make_unique<RemoteWorkspace>(*this, manager_, host, workspace);
    proxy->SetState(state);
    const auto online = online_.find(host);
    // A host whose status has not been seen is treated as online.
    proxy->SetOnline(online == online_.end() || online->second);
    proxies_.push_back(std::move(proxy));
    if (proxyListener_) proxyListener_(proxies_.back().get());
    return proxies_.back().get();
}

void SiteLink::Stop() {
    // Runs at most once, and does nothing if Start never created the client; the destructor relies
    // on this.
    if (mosq_ == nullptr || stopped_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        stopThread_ = true;
        // Queued bookmark events are owned by their commands and are freed here, since the worker
        // will not run them.
        for (Command& command : commands_) delete command.event;
        commands_.clear();
    }
    wake_.notify_all();
    // The worker is joined first, so it cannot Announce a live state after the cleared states
    // below are published.
    if (thread_.joinable()) thread_.join();
    if (connected_) {
        // A host that leaves records nothing more: its kept states say so (a listing of the site
        // would otherwise show the last recording as running).
        for (CWorkspace* local : locals_)
            Publish(Topic(options_.host, local->GetName(), "state"), StateJson(SiteState{}), 1, true);
        // Offline, then a clean disconnect once the broker has it (bounded wait).
        const QByteArray offline = R"({"online":false})";
        const QByteArray status = Topic(options_.host, QString(), "status");
        // Runs on the network thread and marks the acknowledgement only for the offline message's
        // id.
        mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* self, int mid) {
            auto* link = static_cast<SiteLink*>(self);
            if (mid == link->offlineMid_) link->offlineAcked_ = true;
        });
        int mid = 0;
        offlineMid_ = -1;
        if (mosquitto_publish(mosq_, &mid, status.constData(), static_cast<int>(offline.size()), offline.constData(), 1,
                              true) == MOSQ_ERR_SUCCESS) {
            offlineMid_ = mid;  // an acknowledgement that came before this line is missed: the wait ends by time
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!offlineAcked_ && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // mosquitto_loop_stop with false waits for the network thread to end after the disconnect.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    // A proxy's command or an event line from another thread may be publishing right now.
    std::lock_guard lock(clientMutex_);
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
    connected_ = false;
}

void SiteLink::OnConnect(mosquitto*, void* self, int rc) { static_cast<SiteLink*>(self)->HandleConnect(rc); }

// Runs on the network thread after every connect and reconnect. The clean session loses the
// subscriptions, so they are renewed here; the retained online status replaces the will's offline,
// and reannounce_ makes the worker republish every local state.
void SiteLink::HandleConnect(int rc) {
    if (rc != 0) {
        Notice(
            QStringLiteral("broker refused the connection: %1").arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        return;
    }
    connected_ = true;
    Notice(
        QStringLiteral("connected to the broker %1:%2").arg(options_.brokerHost, QString::number(options_.brokerPort)));
    const QByteArray site = "corvana/" + TopicLevel(options_.site) + '/';
    // "+" matches any workspace, so this covers commands for every local workspace of this host.
    const QByteArray own = Topic(options_.host, QString(), "+/command");
    const QByteArray states = site + "+/+/state", status = site + "+/status";
    char* topics[] = {const_cast<char*>(own.constData()), const_cast<char*>(states.constData()),
                      const_cast<char*>(status.constData())};
    // All three filters are subscribed at QoS 1.
    mosquitto_subscribe_multiple(mosq_, nullptr, 3, topics, 1, 0, nullptr);
    const QByteArray online = R"({"online":true})";
    Publish(Topic(options_.host, QString(), "status"), online, 1, true);
    {
        std::lock_guard lock(mutex_);
        reannounce_ = true;
    }
    wake_.notify_all();
}

void SiteLink::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* link = static_cast<SiteLink*>(self);
    link->connected_ = false;
    // rc 0 means a requested disconnect; during Stop nothing is reported.
    if (rc != 0 && !link->stopped_) link->Notice(QStringLiteral("lost the broker; reconnecting"));
}

void SiteLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    if (message == nullptr || message->topic == nullptr) return;
    // The payload is copied, and a negative length is treated as empty.
    static_cast<SiteLink*>(self)->Message(
        QByteArray(message->topic),
        QByteArray(static_cast<const char*>(message->payload), message->payloadlen > 0 ? message->payloadlen : 0));
}

void SiteLink::Ignore(const QString& why) {
    // Counts every ignored message, not only commands.
    const uint64_t count = ++commandsIgnored_;
    if (count <= kIgnoredNoticesInFull || count % 1000 == 0)
        Notice(QStringLiteral("ignored a message (%1 so far): %2").arg(QString::number(count), why));
}

void SiteLink::Message(const QByteArray& topic, const QByteArray& payload) {
    // Accepted shapes are corvana/<site>/<host>/status and
    // corvana/<site>/<host>/<workspace>/<leaf>; the site level is compared in its encoded form.
    const QList<QByteArray> levels = topic.split('/');
    if (levels.size() < 4 || levels[0] != "corvana" || levels[1] != TopicLevel(options_.site)) {
        Ignore(QStringLiteral("a topic outside the site"));
        return;
    }
    const QString host = FromTopicLevel(levels[2]);
    if (levels.size() == 4 && levels[3] == "status") {
        StatusMessage(host, payload);
        return;
    }
    if (levels.size() != 5) {
        Ignore(QStringLiteral("an unknown topic"));
        return;
    }
    const QString workspace = FromTopicLevel(levels[3]);
    // A command topic for another host falls through to "an unknown topic".
    if (levels[4] == "command" && host == options_.host)
        CommandMessage(workspace, payload);
    else if (levels[4] == "state")
        StateMessage(host, workspace, payload);
    else
        Ignore(QStringLiteral("an unknown topic"));
}

void SiteLink::StatusMessage(const QString& host, const QByteArray& payload) {
    // This host's own status, echoed back by the broker, is skipped.
    if (host == options_.host) return;
    QJsonObject object;
    if (!ParseObject(payload, &object) || !object.value("online").isBool()) {
        // An empty payload is a cleared retained message and is dropped without a notice.
        if (!payload.isEmpty()) Ignore(QStringLiteral("a malformed status of host '%1'").arg(host));
        return;
    }
    const bool online = object.value("online").toBool();
    std::lock_guard lock(mutex_);
    online_[host] = online;
    // While Start is collecting, only online_ is recorded; AddProxy reads it when the proxies are
    // built.
    if (collecting_) return;
    for (const auto& proxy : proxies_)
        if (proxy->Host() == host) proxy->SetOnline(online);
}

void SiteLink::StateMessage(const QString& host, const QString& workspace, const QByteArray& payload) {
    if (host == options_.host) return;
    if (payload.isEmpty()) return;  // a cleared retained state
    QJsonObject object;
    const char* fields[] = {"recording", "canStart", "canStop", "canTriggerPrePost"};
    bool ok = ParseObject(payload, &object) && !host.isEmpty() && !workspace.isEmpty() && !HasControl(host) &&
              !HasControl(workspace);
    // All four fields must be booleans; "time" is not checked.
    for (const char* field : fields) ok = ok && object.value(QLatin1String(field)).isBool();
    if (!ok) {
        Ignore(QStringLiteral("a malformed state of '%1/%2'").arg(host, workspace));
        return;
    }
    const SiteState state{object.value("recording").toBool(), object.value("canStart").toBool(),
                          object.value("canStop").toBool(), object.value("canTriggerPrePost").toBool()};
    std::lock_guard lock(mutex_);
    if (collecting_) {
        seen_[{host, workspace}] = state;
        return;
    }
    for (const auto& proxy : proxies_) {
        if (proxy->Host() != host || proxy->Workspace() != workspace) continue;
        proxy->SetState(state);
        // A state also refreshes the proxy's online flag from online_, with an unknown host
        // counted as online.
        proxy->SetOnline(online_.count(host) == 0 || online_[host]);
        return;
    }
    // A host that joined after this one, or a workspace it added.
    if (AddProxy(host, workspace, state) != nullptr)
        Notice(QStringLiteral("workspace '%1' of host '%2' joined").arg(workspace, host));
}

// Runs on the network thread and only checks and queues; the workspace methods run later on the
// worker thread.
void SiteLink::CommandMessage(const QString& workspace, const QByteArray& payload) {
    if (payload.size() > kMaxPayload) {
        Ignore(QStringLiteral("a command of %1 bytes").arg(payload.size()));
        return;
    }
    CWorkspace* target = nullptr;
    // If two local workspaces share a name, the last one matches.
    for (CWorkspace* local : locals_)
        if (local->GetName() == workspace) target = local;
    if (target == nullptr) {
        Ignore(QStringLiteral("a command for the unknown workspace '%1'").arg(workspace));
        return;
    }
    QJsonObject object;
    if (!ParseObject(payload, &object) || !object.value("op").isString() || !object.value("sent").isDouble()) {
        Ignore(QStringLiteral("a malformed command for '%1'").arg(workspace));
        return;
    }
    const QByteArray op = object.value("op").toString().toUtf8();
    if (op != "start" && op != "stop" && op != "prepost" && op != "bookmark") {
        Ignore(QStringLiteral("an unknown operation for '%1'").arg(workspace));
        return;
    }
    // With commandMaxAge at 5000 ms and the time now 1000000, a "sent" of 996000 gives an age of
    // 4000 and is accepted, while 1006000 gives -6000 and is rejected. A sender's clock running
    // ahead therefore counts too.
    const double age = static_cast<double>(NowMs()) - object.value("sent").toDouble();
    const double limit = static_cast<double>(options_.commandMaxAge.count());
    if (!(age <= limit && age >= -limit)) {
        Ignore(QStringLiteral("a '%1' command for '%2' sent %3 ms ago, older than the limit of %4 ms")
                   .arg(QString::fromUtf8(op), workspace, QString::number(static_cast<qint64>(age)),
                        QString::number(options_.commandMaxAge.count())));
        return;
    }
    CSequenceEvent* event = nullptr;
    if (op == "bookmark") {
        const auto text = [&](const char* key) { return object.value(QLatin1String(key)); };
        // Accepts only whole numbers from 0 to max: 12.5 fails the whole-number test, 1000 fails
        // for milliseconds, and 255 passes for flag.
        const auto number = [&](const char* key, double max) {
            const QJsonValue value = text(key);
            return value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= max &&
                   value.toDouble() == static_cast<double>(static_cast<int64_t>(value.toDouble()));
        };
        if (!text("name").isString() || !text("timeText").isString() || !text("secondText").isString() ||
            !number("framePosition", 4294967295.0) || !number("seconds", 2147483647.0) ||
            !number("milliseconds", 999) || !number("flag", 255)) {
            Ignore(QStringLiteral("a malformed bookmark for '%1'").arg(workspace));
            return;
        }
        // The queue takes ownership of the event; ThreadMain frees it after running it, Stop frees
        // it if it is still queued, and the code below frees it if it was not queued.
        event = new CSequenceEvent;
        event->name = text("name").toString();
        event->framePosition = static_cast<uint32_t>(text("framePosition").toDouble());
        event->seconds = static_cast<int32_t>(text("seconds").toDouble());
        event->milliseconds = static_cast<uint16_t>(text("milliseconds").toDouble());
        event->timeText = text("timeText").toString();
        event->secondText = text("secondText").toString();
        event->flag = static_cast<uint8_t>(text("flag").toDouble());
    }
    {
        std::lock_guard lock(mutex_);
        // A full queue or a stopping link leaves event non-null, and the block below drops the
        // command.
        if (commands_.size() < kMaxQueuedCommands && !stopThread_) {
            commands_.push_back({target, op, event});
            event = nullptr;
        }
    }
    if (event != nullptr) {
        delete event;
        Ignore(QStringLiteral("a command for '%1': too many queued").arg(workspace));
        return;
    }
    wake_.notify_all();
}

void SiteLink::SendCommand(const QString& host, const QString& workspace, const QByteArray& op,
                           const QJsonObject* extra) {
    // Without the broker a command is dropped here: libmosquitto would keep it and send it after
    // the reconnect, where a burst of late recordings is the last thing a site wants.
    if (stopped_ || !connected_) return;
    // Keys from extra are kept, but "op", "sent" and "from" overwrite any with the same name.
    QJsonObject object = extra != nullptr ? *extra : QJsonObject{};
    object.insert("op", QString::fromUtf8(op));
    object.insert("sent", static_cast<qint64>(NowMs()));
    object.insert("from", options_.host);
    // Commands are QoS 1 and not retained, so a host that subscribes later never receives an old
    // command.
    Publish(Topic(host, workspace, "command"), QJsonDocument(object).toJson(QJsonDocument::Compact), 1, false);
}

void SiteLink::Publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain) {
    std::lock_guard lock(clientMutex_);  // mosquitto_publish queues and returns: held briefly
    if (mosq_ == nullptr) return;
    const int rc = mosquitto_publish(mosq_, nullptr, topic.constData(), static_cast<int>(payload.size()),
                                     payload.constData(), qos, retain);
    // MOSQ_ERR_NO_CONN is expected while disconnected and is not reported.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
        Notice(QStringLiteral("cannot publish to '%1': %2")
                   .arg(QString::fromUtf8(topic), QString::fromUtf8(mosquitto_strerror(rc))));
}

// Event lines are sent trimmed, at QoS 0 and not retained.
void SiteLink::PublishEvent(const QString& workspace, const QByteArray& line) {
    if (stopped_ || !connected_ || workspace.isEmpty()) return;
    Publish(Topic(options_.host, workspace, "event"), line.trimmed(), 0, false);
}

// Only the worker thread calls this, and announced_ holds the last published state per local
// workspace. A local state is published only when it differs from that, unless force is set.
void SiteLink::Announce(bool force) {
    for (size_t i = 0; i < locals_.size(); ++i) {
        CWorkspace* local = locals_[i];
        const SiteState state{local->QueryState() == 1, local->CanStartRecording(), local->CanStopRecording(),
                              local->CanTriggerPrePost()};
        if (!force && state == announced_[i]) continue;
        announced_[i] = state;
        Publish(Topic(options_.host, local->GetName(), "state"), StateJson(state), 1, true);
    }
}

void SiteLink::PublishValues() {
    // value_ is optional; a workspace whose callback returns an empty object publishes nothing.
    if (!value_) return;
    for (CWorkspace* local : locals_) {
        QJsonObject object = value_(local);
        if (object.isEmpty()) continue;
        object.insert("time", static_cast<qint64>(NowMs()));
        Publish(Topic(options_.host, local->GetName(), "value"), QJsonDocument(object).toJson(QJsonDocument::Compact),
                0, false);
    }
}

void SiteLink::ThreadMain() {
    auto nextValue = std::chrono::steady_clock::now() + kValueEvery;
    // Publishes every local state at once, so the retained states are current as soon as the
    // worker starts.
    Announce(true);
    for (;;) {
        std::deque<Command> commands;
        bool force = false;
        {
            std::unique_lock lock(mutex_);
            // Wakes on stop, a queued command or a reannounce request, or otherwise after kTick,
            // which sets how often local states are compared.
            wake_.wait_for(lock, kTick, [this] { return stopThread_ || !commands_.empty() || reannounce_; });
            if (stopThread_) return;
            // Swapping takes the whole queue, so commands run without mutex_ held and the network
            // thread can keep queueing.
            commands.swap(commands_);
            force = std::exchange(reannounce_, false);
        }
        for (Command& command : commands) {
            if (command.op == "start")
                command.workspace->StartRecording();
            else if (command.op == "stop")
                command.workspace->StopRecording();
            else if (command.op == "prepost")
                command.workspace->TriggerPrePost();
            else if (command.event != nullptr)
                command.workspace->AddSequenceEvent(*command.event);
            // Deleting a null event, which non-bookmark commands carry, does nothing.
            delete command.event;
            ++commandsRun_;
        }
        Announce(force);
        // After a delay of 2.5 s, nextValue moves one step per pass, so values go out on
        // consecutive passes until the schedule catches up.
        if (std::chrono::steady_clock::now() >= nextValue) {
            nextValue += kValueEvery;
            PublishValues();
        }
    }
}

}  // namespace corvana
