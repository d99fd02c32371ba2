#pragma once
// A real mosquitto broker for a test: started on a free port of 127.0.0.1 only, with a config
// file in a temporary folder, no persistence; killed when the object goes. And the processes of
// a test (the broker, `corvana run` hosts), started with posix_spawn.

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

extern char** environ;

namespace site_test {

// A child process started with posix_spawn, killed and reaped when the object goes.
// Not QProcess: its child runs in the parent's memory until it execs (a vfork-style clone) and
// calls intercepted functions there, which corrupts the thread checker's state of the parent (false
// reports, and hangs, in the test that started it). glibc's posix_spawn runs nothing intercepted
// in the child.
class Spawned {
public:
    struct Options {
        QString workingDirectory;           // empty: the test's
        QString outputFile = "/dev/null";   // standard output
        QString errorFile;                  // standard error; empty: the test's
        std::map<QString, QString> setEnv;  // added to (or replacing in) the test's environment
        QStringList unsetEnv;               // removed from it
    };
    Spawned(const QString& program, const QStringList& arguments, const Options& options) {
        std::vector<QByteArray> args{QFile::encodeName(program)}, env;
        for (const QString& argument : arguments) args.push_back(argument.toLocal8Bit());
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const QByteArray pair(*entry);
            const QString name = QString::fromLocal8Bit(pair.left(pair.indexOf('=')));
            if (!options.unsetEnv.contains(name) && options.setEnv.count(name) == 0) env.push_back(pair);
        }
        for (const auto& [name, value] : options.setEnv) env.push_back((name + '=' + value).toLocal8Bit());
        std::vector<char*> argv, envp;
        for (QByteArray& arg : args) argv.push_back(arg.data());
        for (QByteArray& pair : env) envp.push_back(pair.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray output = QFile::encodeName(options.outputFile), error = QFile::encodeName(options.errorFile),
                         folder = QFile::encodeName(options.workingDirectory);
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!error.isEmpty())
            posix_spawn_file_actions_addopen(&actions, 2, error.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Spawned() { Kill(); }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits, a bounded time, for the process to end; false when it still runs.
    bool WaitForFinished(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return true;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            rusage usage{};
            const pid_t done = ::wait4(pid_, &status_, WNOHANG, &usage);
            if (done == pid_)
                cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            if (done == pid_ || done < 0) {
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            QThread::msleep(10);
        }
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        WaitForFinished(std::chrono::seconds(5));
    }
    bool ExitedNormally() const { return WIFEXITED(status_); }
    int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // Processor time (user and system) the process used, once it ended.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    double cpuSeconds_ = 0.0;
};

class Broker {
public:
    // Starts the broker; Port() is 0 when it could not start.
    Broker() { Start(0); }
    ~Broker() { Kill(); }

    // Starts it again on the same port (after Kill).
    bool Restart() { return Start(port_); }
    void Kill() {
        process_.reset();  // killed and reaped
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
        process_ = std::make_unique<Spawned>(QStringLiteral("/usr/sbin/mosquitto"),
                                             QStringList{QStringLiteral("-c"), config}, Spawned::Options{});
        if (!process_->Started()) return false;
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
    std::unique_ptr<Spawned> process_;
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
