#include "RigctlServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct RigctlServer::Client {
    uint64_t Id = 0;
    int Fd = -1;
    QSocketNotifier* Readable = nullptr;
    QSocketNotifier* Writable = nullptr;
    QTimer* SetTimer = nullptr;
    QTimer* IdleTimer = nullptr;
    QString Name;    // "127.0.0.1:50312", as the status bar tells it
    QString Address; // "127.0.0.1": the places one address holds count by this
    int PeerPort = 0;
    std::string Buffer;      // input not yet taken as a line, at most MaxLineBytes + 1
    std::string Unsent;      // replies the kernel has not taken yet
    bool Discarding = false; // the rest of an overlong line is dropped up to its end
    bool Serving = false;    // Serve is on the stack for this client
    bool Closing = false;    // it said "q": nothing more is read
    bool InputEnded = false; // it sends nothing more; what it sent is still answered
    bool Broken = false;     // the connection failed: nothing more can be sent either
    bool Dropping = false;   // done with: closed once the stack is left
    uint64_t PendingSet = 0; // non-zero: the number of the set being carried out
    uint64_t SetsBegun = 0;
    Rigctl::Command SetCommand; // the one being carried out

    ~Client() {
        delete Readable;
        delete Writable;
        delete SetTimer;
        delete IdleTimer;
        if (Fd >= 0) close(Fd);
    }
};

// Hands each new connection over as its descriptor, before Qt wraps it in a QTcpSocket.
class RigctlServer::Door : public QTcpServer {
public:
    explicit Door(RigctlServer* server) : QTcpServer(server), Server(server) {}

protected:
    void incomingConnection(qintptr fd) override { Server->Accept(int(fd)); }

private:
    RigctlServer* Server;
};

namespace {

// The refusal goes into the kernel at once, which sends it before the close; nothing of the
// client is kept, so a crowd at the door costs the clients inside nothing.
void Refuse(int fd) {
    const std::string refusal = RigctlServer::Refusal();
    [[maybe_unused]] const ssize_t n =
        send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
}

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

QString Seconds(int ms) {
    return QString::number(ms / 1000.0);
}

} // namespace

RigctlServer::RigctlServer(RigctlRadio radio, QObject* parent)
    : QObject(parent), Radio(std::move(radio)) {}

RigctlServer::~RigctlServer() {
    Close();
}

bool RigctlServer::Listen(const QString& address, int port) {
    Close();
    QHostAddress host;
    if (!host.setAddress(address.trimmed())) {
        Why = QStringLiteral("\"%1\" is not an IP address.").arg(address);
        return false;
    }
    Listener = new Door(this);
    if (!Listener->listen(host, quint16(std::clamp(port, 0, 65535)))) {
        Why = QStringLiteral("Cannot listen on %1 port %2: %3.")
                  .arg(host.toString())
                  .arg(port)
                  .arg(Listener->errorString());
        delete Listener;
        Listener = nullptr;
        return false;
    }
    Why.clear();
    return true;
}

void RigctlServer::Close() {
    Clients.clear();
    delete Listener;
    Listener = nullptr;
}

bool RigctlServer::IsListening() const {
    return Listener && Listener->isListening();
}

int RigctlServer::Port() const {
    return Listener ? Listener->serverPort() : 0;
}

std::vector<RigctlServer::ClientLoad> RigctlServer::Loads() const {
    std::vector<ClientLoad> loads;
    for (const auto& c : Clients)
        loads.push_back({c->Name, c->PeerPort, c->Buffer.size(), c->Unsent.size()});
    return loads;
}

void RigctlServer::Tell(const QString& text) const {
    if (Radio.Log) Radio.Log(text);
}

void RigctlServer::Accept(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_storage peerAddress{};
    socklen_t size = sizeof peerAddress;
    getpeername(fd, reinterpret_cast<sockaddr*>(&peerAddress), &size);
    QHostAddress peer(reinterpret_cast<const sockaddr*>(&peerAddress));
    bool v4 = false;
    if (const quint32 a = peer.toIPv4Address(&v4); v4) peer = QHostAddress(a); // a mapped one
    const int peerPort = peerAddress.ss_family == AF_INET6
                             ? ntohs(reinterpret_cast<sockaddr_in6*>(&peerAddress)->sin6_port)
                             : ntohs(reinterpret_cast<sockaddr_in*>(&peerAddress)->sin_port);
    const QString address = peer.toString();
    const QString name =
        (v4 ? address : QStringLiteral("[%1]").arg(address)) + QStringLiteral(":%1").arg(peerPort);
    if (Clients.size() >= size_t(MaxClients)) {
        Refuse(fd);
        Tell(QStringLiteral("Network client %1 refused: %2 clients are connected already")
                 .arg(name)
                 .arg(MaxClients));
        return;
    }
    if (std::count_if(Clients.begin(), Clients.end(), [&](const auto& c) {
            return c->Address == address;
        }) >= MaxClientsPerAddress) {
        Refuse(fd);
        Tell(QStringLiteral("Network client %1 refused: %2 connections from %3 already")
                 .arg(name)
                 .arg(MaxClientsPerAddress)
                 .arg(address));
        return;
    }
    auto c = std::make_unique<Client>();
    c->Id = NextId++;
    c->Fd = fd;
    c->Name = name;
    c->Address = address;
    c->PeerPort = peerPort;
    c->Readable = new QSocketNotifier(fd, QSocketNotifier::Read);
    c->Writable = new QSocketNotifier(fd, QSocketNotifier::Write);
    c->Writable->setEnabled(false);
    c->SetTimer = new QTimer;
    c->SetTimer->setSingleShot(true);
    c->SetTimer->setInterval(SetTimeoutMs);
    c->IdleTimer = new QTimer;
    c->IdleTimer->setSingleShot(true);
    const uint64_t id = c->Id;
    auto serve = [this, id] {
        if (Client* found = Find(id)) Serve(*found);
    };
    connect(c->Readable, &QSocketNotifier::activated, this, serve);
    connect(c->Writable, &QSocketNotifier::activated, this, serve);
    connect(c->SetTimer, &QTimer::timeout, this, [this, id] {
        if (Client* found = Find(id)) Finish(id, found->PendingSet, Rigctl::RigETimeout);
    });
    connect(c->IdleTimer, &QTimer::timeout, this, [this, id] { Idle(id); });
    if (IdleTimeoutMs > 0) c->IdleTimer->start(IdleTimeoutMs);
    Clients.push_back(std::move(c));
    Serve(*Clients.back()); // what arrived with the connection
}

RigctlServer::Client* RigctlServer::Find(uint64_t id) {
    for (auto& c : Clients)
        if (c->Id == id && !c->Dropping) return c.get();
    return nullptr;
}

void RigctlServer::DropLater(Client& c) {
    c.Dropping = true;
    c.Readable->setEnabled(false);
    c.Writable->setEnabled(false);
    c.SetTimer->stop();
    c.IdleTimer->stop();
    QMetaObject::invokeMethod(
        this, [this, id = c.Id] { Drop(id); }, Qt::QueuedConnection);
}

void RigctlServer::Drop(uint64_t id) {
    Clients.erase(
        std::remove_if(Clients.begin(), Clients.end(), [id](const auto& c) { return c->Id == id; }),
        Clients.end());
}

void RigctlServer::Idle(uint64_t id) {
    Client* c = Find(id);
    if (!c) return;
    Tell(QStringLiteral("Network client %1 closed: no command for %2 s")
             .arg(c->Name, Seconds(IdleTimeoutMs)));
    DropLater(*c);
}

// Lines are taken one at a time while the client waits for no set and has read its replies;
// the rest stays in the kernel's buffer until then. A client whose input has ended is closed
// once every complete line it sent is answered and the answers are sent.
void RigctlServer::Serve(Client& c) {
    if (c.Serving || c.Dropping) return;
    c.Serving = true;
    // A client that sends without pause must not keep the others and the window waiting: after
    // so much input the turn ends, and the socket's readiness brings it back after the rest.
    size_t taken = 0;
    while (!c.Closing && c.PendingSet == 0) {
        // Replies the kernel takes make room for the lines already taken in.
        if (qint64(c.Unsent.size()) >= MaxUnreadReplyBytes) Flush(c);
        if (qint64(c.Unsent.size()) >= MaxUnreadReplyBytes) break;
        const size_t end = c.Buffer.find('\n');
        if (end == std::string::npos) {
            const size_t got = taken < MaxInputBytesPerTurn ? Fill(c) : 0;
            if (got == 0) break;
            taken += got;
            continue;
        }
        const std::string line = c.Buffer.substr(0, end);
        c.Buffer.erase(0, end + 1);
        if (IdleTimeoutMs > 0) c.IdleTimer->start(IdleTimeoutMs);
        if (c.Discarding)
            c.Discarding = false; // the end of the overlong line
        else
            Handle(c, line);
    }
    c.Serving = false;
    Flush(c);
    const bool waits = c.PendingSet != 0 || !c.Unsent.empty();
    if (c.Broken || (!waits && (c.Closing || c.InputEnded))) {
        DropLater(c);
        return;
    }
    c.Readable->setEnabled(!c.InputEnded && !c.Closing && c.PendingSet == 0 &&
                           qint64(c.Unsent.size()) < MaxUnreadReplyBytes);
}

size_t RigctlServer::Fill(Client& c) {
    char chunk[Rigctl::MaxLineBytes + 1];
    const size_t room = sizeof chunk - c.Buffer.size();
    if (c.InputEnded || room == 0) return 0;
    ssize_t n;
    do
        n = recv(c.Fd, chunk, room, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n == 0 || (n < 0 && !WouldBlock())) {
        c.InputEnded = true;
        c.Broken = n < 0;
        return 0;
    }
    if (n < 0) return 0;
    c.Buffer.append(chunk, size_t(n));
    if (c.Buffer.size() > Rigctl::MaxLineBytes && c.Buffer.find('\n') == std::string::npos) {
        if (!c.Discarding) c.Unsent += Rigctl::Overlong();
        c.Discarding = true;
        c.Buffer.clear();
    }
    return size_t(n);
}

void RigctlServer::Flush(Client& c) {
    while (!c.Unsent.empty() && !c.Broken) {
        const ssize_t n = send(c.Fd, c.Unsent.data(), c.Unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            c.Unsent.erase(0, size_t(n));
        else if (n < 0 && WouldBlock())
            break;
        else if (n < 0 && errno != EINTR)
            c.Broken = true; // gone altogether: its replies have nowhere to go
    }
    if (c.Broken) c.Unsent.clear();
    c.Writable->setEnabled(!c.Unsent.empty());
}

void RigctlServer::Handle(Client& c, const std::string& line) {
    const Rigctl::Command command = Rigctl::ParseLine(line);
    if (command.What == Rigctl::Op::None) return;
    const Rigctl::Description receiver = Radio.Describe ? Radio.Describe() : Rigctl::Description{};
    const Rigctl::Reading now = Radio.Read ? Radio.Read() : Rigctl::Reading{};
    const bool act =
        Rigctl::IsSet(command) && now.Connected &&
        Rigctl::CheckSet(command, receiver) == Rigctl::RigOk &&
        (command.What == Rigctl::Op::SetFreq ? bool(Radio.Tune) : bool(Radio.SetModulation));
    if (!act) {
        c.Unsent += Rigctl::Answer(command, receiver, now);
        if (command.What == Rigctl::Op::Quit) c.Closing = true; // closed once the reply is out
        return;
    }
    c.PendingSet = ++c.SetsBegun;
    c.SetCommand = command;
    c.SetTimer->start();
    c.IdleTimer->stop(); // it waits for the receiver, not the other way round
    RigctlRadio::Done done = [server = QPointer<RigctlServer>(this), id = c.Id,
                              set = c.PendingSet](int error) {
        if (server) server->Finish(id, set, error);
    };
    if (command.What == Rigctl::Op::SetFreq)
        Radio.Tune(c.Name, std::llround(command.FreqHz), std::move(done));
    else
        Radio.SetModulation(c.Name, command.Modulation, std::move(done));
}

void RigctlServer::Finish(uint64_t id, uint64_t set, int error) {
    Client* c = Find(id);
    if (!c || set == 0 || c->PendingSet != set) return; // gone, or answered by its time-out
    c->PendingSet = 0;
    c->SetTimer->stop();
    if (IdleTimeoutMs > 0) c->IdleTimer->start(IdleTimeoutMs);
    c->Unsent += Rigctl::Done(c->SetCommand, error);
    Serve(*c);
}
