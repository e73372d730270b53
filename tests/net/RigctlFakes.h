// What the server tests put around a RigctlServer: a fake receiver behind it, a client on
// the event loop, a client on its own thread that floods it, and the fixture that listens.
#pragma once

#include "RigctlClient.h"
#include "RigctlServer.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTcpSocket>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The receiver's side: a state the sets change, each set carried out at once unless held.
struct FakeRadio {
    Rigctl::Description Receiver;
    Rigctl::Reading Now;
    std::vector<std::pair<std::string, int64_t>> Tunes; // client, Hz
    bool HoldSets = false;
    std::function<bool(const std::string& client)> Holds; // or only those of these clients
    std::vector<std::function<void()>> Held;
    std::vector<QString> Logged; // what the server told

    FakeRadio() {
        Receiver.MinFreqHz = 100000;
        Receiver.MaxFreqHz = 1950000000;
        Receiver.MaxLevel = 63;
        Receiver.StepsHz = {50, 100, 12500, 25000, 100000};
        Receiver.Info = "fake receiver";
        Now.Connected = true;
        Now.FreqHz = 145500000;
        Now.Modulation = 1;
        Now.Level = 40;
    }
    void Carry(const QString& client, std::function<void()> set) {
        if (HoldSets || (Holds && Holds(client.toStdString())))
            Held.push_back(std::move(set));
        else
            set();
    }
    RigctlRadio Hooks() {
        RigctlRadio r;
        r.Describe = [this] { return Receiver; };
        r.Read = [this] { return Now; };
        r.Log = [this](const QString& text) { Logged.push_back(text); };
        r.Tune = [this](const QString& client, int64_t hz, RigctlRadio::Done done) {
            Tunes.emplace_back(client.toStdString(), hz);
            Carry(client, [this, hz, done] {
                Now.FreqHz = hz;
                done(Rigctl::RigOk);
            });
        };
        r.SetModulation = [this](const QString& client, int modulation, RigctlRadio::Done done) {
            Carry(client, [this, modulation, done] {
                Now.Modulation = modulation;
                done(Rigctl::RigOk);
            });
        };
        return r;
    }
};

// A client on a plain socket, on the event loop like the server; from 127.0.0.1 unless told
// another of the loopback addresses.
class RawClient {
public:
    bool Connect(int port, const char* from = nullptr) {
        Start(port, from);
        return WaitFor([this] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Start(int port, const char* from = nullptr) {
        // No look-up of the system's proxy: it runs on a thread of libproxy's own, unwatched.
        Socket.setProxy(QNetworkProxy::NoProxy);
        if (from) Socket.bind(QHostAddress(QString::fromLatin1(from)));
        Socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    }
    void Send(const std::string& bytes) { Socket.write(bytes.data(), qint64(bytes.size())); }
    // Everything received until it holds at least size bytes (or the time is up).
    std::string Receive(size_t size) {
        WaitFor([&] { return Take() >= size; });
        std::string out;
        out.swap(Got);
        return out;
    }
    void Expect(const std::string& reply) { EXPECT_EQ(Receive(reply.size()), reply); }
    // Takes what has arrived without waiting; how much is held now.
    size_t Take() {
        Got += Socket.readAll().toStdString();
        return Got.size();
    }
    QTcpSocket Socket;

private:
    std::string Got;
};

// A client on its own thread that writes text over and over as fast as the server takes it.
// It reads what comes back only when asked to; Received is whole once it has stopped.
class Flooder {
public:
    Flooder(int port, std::string text, bool readsReplies = false)
        : Text(std::move(text)), Reads(readsReplies) {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connected = connect(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (Connected) Thread = std::thread([this] { Run(); });
    }
    ~Flooder() {
        Stop();
        close(Fd);
    }
    void Stop() {
        Stopping = true;
        if (Thread.joinable()) Thread.join();
    }
    // Its own port: the server knows it by that.
    int LocalPort() const {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    bool Connected = false;
    std::atomic<size_t> Sent{0};
    std::atomic<size_t> ReceivedBytes{0};
    std::string Received;

private:
    void Run() {
        while (!Stopping) {
            pollfd p{Fd, short(POLLOUT | (Reads ? POLLIN : 0)), 0};
            if (poll(&p, 1, 20) <= 0) continue;
            if (p.revents & POLLIN) {
                char bytes[4096];
                const ssize_t n = recv(Fd, bytes, sizeof bytes, MSG_DONTWAIT);
                if (n > 0) {
                    Received.append(bytes, size_t(n));
                    ReceivedBytes += size_t(n);
                }
            }
            const ssize_t n = send(Fd, Text.data(), Text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
            if (n > 0) Sent += size_t(n);
        }
    }
    std::string Text;
    bool Reads;
    int Fd = -1;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};

class RigctlServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server.Listen(QStringLiteral("127.0.0.1"), 0))
            << Server.Problem().toStdString();
        Port = Server.Port();
    }
    // rigctl runs clean: exit 0, nothing on standard error.
    static void ExpectClean(const RunResult& r, const std::string& what) {
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.err;
        EXPECT_EQ(r.err, "") << what;
    }

    FakeRadio Radio;
    RigctlServer Server{Radio.Hooks()};
    int Port = 0;
};
