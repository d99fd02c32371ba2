/*
 * Lists one site, or all sites, as text by briefly joining the broker. It connects, subscribes to
 * every host status and workspace state under "corvana/", collects the retained messages until
 * none arrives for a settling time, then disconnects and formats the result. libmosquitto
 * callbacks, running on its network thread, fill a shared Listing reached through the client's
 * user pointer. The calling thread polls that Listing's atomics, and its mutex-guarded
 * last-message time, to decide when to stop. Hosts come from both statuses and states, so a host
 * seen only through a state is listed with an unknown status.
 */
#include "corvana/SiteListing.h"

#include <mosquitto.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace corvana {
namespace {

// The kept messages arrive right after the subscription is granted; this bounds the wait for them.
constexpr auto kConnectLimit = std::chrono::seconds(5);
// The quiet period after the last message (or the SUBACK) that ends the collection.
constexpr auto kSettle = std::chrono::milliseconds(500);

// Lives on ListSite's stack, so the network thread must be stopped before ListSite returns; mutex
// guards the maps and last.
struct Listing {
    std::mutex mutex;
    std::atomic<bool> connected{false}, subscribed{false};
    // Stays -1 unless the broker refuses, when it holds the CONNACK code.
    std::atomic<int> refused{-1};
    // site -> host -> (online known, online), and site -> host -> workspace -> state
    std::map<QString, std::map<QString, int>> online;  // 1 online, 0 offline
    std::map<QString, std::map<QString, std::map<QString, QJsonObject>>> states;
    // Time of the last accepted message or the SUBACK, whichever came later.
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

// recording true with canStop true gives "recording (can stop)"; all flags false gives "idle".
QString StateText(const QJsonObject& state) {
    QStringList can;
    if (state.value("canStart").toBool()) can << QStringLiteral("start");
    if (state.value("canStop").toBool()) can << QStringLiteral("stop");
    if (state.value("canTriggerPrePost").toBool()) can << QStringLiteral("pre/post");
    return (state.value("recording").toBool() ? QStringLiteral("recording") : QStringLiteral("idle")) +
           (can.isEmpty() ? QString() : QStringLiteral(" (can %1)").arg(can.join(QStringLiteral(", "))));
}

}  // namespace

bool ListSite(const SiteOptions& options, QString* text, QString* error) {
    mosquitto_lib_init();
    Listing listing;
    // A null id with a clean session lets the library pick a random client id.
    mosquitto* mosq = mosquitto_new(nullptr, true, &listing);
    if (mosq == nullptr) {
        *error = QStringLiteral("cannot create the broker client");
        return false;
    }
    QByteArray password;
    if (!options.passwordFile.isEmpty()) {
        QFile file(options.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the broker password file '%1'").arg(options.passwordFile);
            mosquitto_destroy(mosq);
            return false;
        }
        password = file.readLine(4096).trimmed();
    }
    if (!options.user.isEmpty())
        mosquitto_username_pw_set(mosq, options.user.toUtf8().constData(),
                                  password.isEmpty() ? nullptr : password.constData());
    if (!options.tlsCaFile.isEmpty() && mosquitto_tls_set(mosq, QFile::encodeName(options.tlsCaFile).constData(),
                                                          nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the broker CA file '%1' is not usable").arg(options.tlsCaFile);
        mosquitto_destroy(mosq);
        return false;
    }
    mosquitto_connect_callback_set(mosq, [](mosquitto*, void* self, int rc) {
        auto* listing = static_cast<Listing*>(self);
        if (rc != 0) {
            listing->refused = rc;
            return;
        }
        listing->connected = true;
    });
    mosquitto_subscribe_callback_set(mosq, [](mosquitto*, void* self, int, int, const int*) {
        auto* listing = static_cast<Listing*>(self);
        std::lock_guard lock(listing->mutex);
        listing->subscribed = true;
        listing->last = std::chrono::steady_clock::now();
    });
    mosquitto_message_callback_set(mosq, [](mosquitto*, void* self, const mosquitto_message* message) {
        auto* listing = static_cast<Listing*>(self);
        const QList<QByteArray> levels = QByteArray(message->topic).split('/');
        // Empty payloads (cleared retained messages) and oversized ones are skipped before
        // parsing.
        if (message->payloadlen > SiteLink::kMaxPayload || message->payloadlen <= 0) return;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray(static_cast<const char*>(message->payload), message->payloadlen));
        if (!document.isObject()) return;
        std::lock_guard lock(listing->mutex);
        listing->last = std::chrono::steady_clock::now();
        // QList::value returns an empty array past the end, so a short topic cannot index out of
        // range.
        const QString site = FromTopicLevel(levels.value(1)), host = FromTopicLevel(levels.value(2));
        // A status needs four levels and a boolean "online"; a state needs five levels with
        // "state" last. Anything else is parsed but dropped.
        if (levels.size() == 4 && levels[3] == "status" && document.object().value("online").isBool())
            listing->online[site][host] = document.object().value("online").toBool() ? 1 : 0;
        else if (levels.size() == 5 && levels[4] == "state")
            listing->states[site][host][FromTopicLevel(levels[3])] = document.object();
    });
    const int rc = mosquitto_connect_async(mosq, options.brokerHost.toUtf8().constData(), options.brokerPort, 10);
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_loop_start(mosq) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("cannot reach the broker %1:%2: %3")
                     .arg(options.brokerHost, QString::number(options.brokerPort),
                          QString::fromUtf8(mosquitto_strerror(rc)));
        mosquitto_destroy(mosq);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kConnectLimit;
    // Waits up to kConnectLimit for either a CONNACK or a refusal.
    while (!listing.connected && listing.refused < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (listing.connected) {
        // An empty site becomes the "+" wildcard, which lists every site on the broker.
        const QByteArray site = options.site.isEmpty() ? QByteArray("+") : TopicLevel(options.site);
        const QByteArray status = "corvana/" + site + "/+/status", state = "corvana/" + site + "/+/+/state";
        char* topics[] = {const_cast<char*>(status.constData()), const_cast<char*>(state.constData())};
        mosquitto_subscribe_multiple(mosq, nullptr, 2, topics, 1, 0, nullptr);
        // Until no message came for the settling time (bounded).
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(listing.mutex);
            const auto now = std::chrono::steady_clock::now();
            // Stops after kSettle without messages once subscribed, or at the latest kConnectLimit
            // after the connect deadline, which is about 10 s from the start.
            if ((listing.subscribed && now - listing.last >= kSettle) || now >= deadline + kConnectLimit) break;
        }
    }
    mosquitto_disconnect(mosq);
    mosquitto_loop_stop(mosq, false);  // the disconnect ends its loop; never cancel it inside the library
    mosquitto_destroy(mosq);
    // A refusal reports the broker's CONNACK text; otherwise the connect timed out.
    if (!listing.connected) {
        *error = listing.refused >= 0 ? QStringLiteral("the broker %1:%2 refused the connection: %3")
                                            .arg(options.brokerHost, QString::number(options.brokerPort),
                                                 QString::fromUtf8(mosquitto_connack_string(listing.refused)))
                                      : QStringLiteral("cannot reach the broker %1:%2")
                                            .arg(options.brokerHost, QString::number(options.brokerPort));
        return false;
    }

    text->clear();
    // emplace keeps an existing status, so only hosts with no status get -1, which prints as
    // "status unknown".
    std::map<QString, std::map<QString, int>> hosts = listing.online;
    for (const auto& [site, byHost] : listing.states)
        for (const auto& [host, workspaces] : byHost) hosts[site].emplace(host, -1);
    // std::map orders sites, hosts and workspaces by QString comparison, so the output is sorted.
    if (hosts.empty()) *text = QStringLiteral("no site on this broker\n");
    for (const auto& [site, byHost] : hosts) {
        *text += QStringLiteral("site %1\n").arg(site);
        for (const auto& [host, online] : byHost) {
            *text += QStringLiteral("  %1: %2\n")
                         .arg(host, online == 1   ? QStringLiteral("online")
                                    : online == 0 ? QStringLiteral("offline")
                                                  : QStringLiteral("status unknown"));
            // operator[] yields an empty map for a host with only a status, which then prints no
            // workspace lines.
            for (const auto& [workspace, state] : listing.states[site][host])
                *text += QStringLiteral("    %1: %2\n").arg(workspace, StateText(state));
        }
    }
    return true;
}

}  // namespace corvana
