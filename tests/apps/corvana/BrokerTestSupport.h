#pragma once
// A real mosquitto broker for a test: started on a free port of 127.0.0.1 only, with a config
// file in a temporary folder, no persistence; killed when the object goes.

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace site_test {

class Broker {
public:
    // Starts the broker; Port() is 0 when it could not start.
    Broker() { Start(0); }
    ~Broker() { Kill(); }

    // Starts it again on the same port (after Kill).
    bool Restart() { return Start(port_); }
    void Kill() {
        if (process_ == nullptr) return;
        process_->kill();
        process_->waitForFinished(5000);
        process_.reset();
    }
    quint16 Port() const { return port_; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    bool Start(quint16 port) {
        if (port == 0 && (port = FreePort()) == 0) return false;
        const QString config = dir_.filePath("mosquitto.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n")
                       .arg(port)
                       .toUtf8());
        file.close();
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config});
        if (!process_->waitForStarted(5000)) return false;
        // Ready once it accepts a connection (bounded wait).
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (Accepts(port)) {
                port_ = port;
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    static sockaddr_in Loopback(quint16 port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static quint16 FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        quint16 port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0) ::close(fd);
        return port;
    }
    static bool Accepts(quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(port);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

// Waits, a bounded time, for `done`.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QThread::msleep(10);
    }
    return true;
}

// A plain client of the broker: publishes what a test gives it and keeps the last payload of
// every topic it subscribed to.
class Client {
public:
    explicit Client(const Broker& broker) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(nullptr, true, this);
        if (mosq_ == nullptr) return;
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* message) {
            auto* client = static_cast<Client*>(self);
            std::lock_guard lock(client->mutex_);
            client->last_[message->topic] = QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
        });
        ok_ = mosquitto_connect(mosq_, "127.0.0.1", broker.Port(), 5) == MOSQ_ERR_SUCCESS &&
              mosquitto_loop_start(mosq_) == MOSQ_ERR_SUCCESS;
    }
    ~Client() {
        if (mosq_ == nullptr) return;
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
    bool Ok() const { return ok_; }
    void Subscribe(const char* pattern) { mosquitto_subscribe(mosq_, nullptr, pattern, 1); }
    void Send(const QByteArray& topic, const QByteArray& payload, bool retain = false) {
        mosquitto_publish(mosq_, nullptr, topic.constData(), static_cast<int>(payload.size()), payload.constData(), 1,
                          retain);
    }
    std::map<std::string, QByteArray> Last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    mosquitto* mosq_ = nullptr;
    bool ok_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, QByteArray> last_;
};

}  // namespace site_test
