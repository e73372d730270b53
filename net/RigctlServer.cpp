#include "RigctlServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>

struct RigctlServer::Client {
    uint64_t Id = 0;
    QTcpSocket* Socket = nullptr;
    QTimer* SetTimer = nullptr;
    QString Name;            // "127.0.0.1:50312", as the status bar tells it
    std::string Buffer;      // input not yet taken as a line, at most MaxLineBytes + 1
    bool Discarding = false; // the rest of an overlong line is dropped up to its end
    bool Serving = false;    // Serve is on the stack for this client
    bool Closing = false;    // it said "q": nothing more is read
    uint64_t PendingSet = 0; // non-zero: the number of the set being carried out
    uint64_t SetsBegun = 0;
    Rigctl::Command SetCommand; // the one being carried out

    ~Client() {
        Socket->disconnect();
        Socket->abort();
        Socket->deleteLater();
        delete SetTimer;
    }
};

namespace {

// The refusal goes into the kernel at once, which sends it before the close; nothing of the
// client is kept, so a crowd at the door costs the clients inside nothing.
void Refuse(QTcpSocket* socket) {
    socket->write(QByteArray::fromStdString(RigctlServer::Refusal()));
    socket->flush();
    socket->abort();
    socket->deleteLater();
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
    Listener = new QTcpServer(this);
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
    connect(Listener, &QTcpServer::newConnection, this, &RigctlServer::Accept);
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

void RigctlServer::Accept() {
    while (QTcpSocket* socket = Listener->nextPendingConnection()) {
        if (Clients.size() >= size_t(MaxClients)) {
            Refuse(socket);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->Id = NextId++;
        c->Socket = socket;
        socket->setParent(this);
        socket->setReadBufferSize(ReadBufferBytes);
        const QHostAddress peer = socket->peerAddress();
        c->Name = (peer.protocol() == QAbstractSocket::IPv6Protocol
                       ? QStringLiteral("[%1]").arg(peer.toString())
                       : peer.toString()) +
                  QStringLiteral(":%1").arg(socket->peerPort());
        c->SetTimer = new QTimer;
        c->SetTimer->setSingleShot(true);
        c->SetTimer->setInterval(SetTimeoutMs);
        const uint64_t id = c->Id;
        auto serve = [this, id] {
            if (Client* found = Find(id)) Serve(*found);
        };
        connect(socket, &QTcpSocket::readyRead, this, serve);
        connect(socket, &QTcpSocket::bytesWritten, this, serve);
        // Queued: a socket may say so from inside a write, while its client is being served.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, id] { Drop(id); },
            Qt::QueuedConnection);
        connect(c->SetTimer, &QTimer::timeout, this, [this, id] {
            if (Client* found = Find(id)) Finish(id, found->PendingSet, Rigctl::RigETimeout);
        });
        Clients.push_back(std::move(c));
        Serve(*Clients.back()); // what arrived with the connection
    }
}

RigctlServer::Client* RigctlServer::Find(uint64_t id) {
    for (auto& c : Clients)
        if (c->Id == id) return c.get();
    return nullptr;
}

void RigctlServer::Drop(uint64_t id) {
    Clients.erase(
        std::remove_if(Clients.begin(), Clients.end(), [id](const auto& c) { return c->Id == id; }),
        Clients.end());
}

// Lines are taken one at a time while the client waits for no set and has read its replies;
// the rest stays in Qt's bounded buffer, and the kernel's, until then.
void RigctlServer::Serve(Client& c) {
    if (c.Serving) return;
    c.Serving = true;
    while (!c.Closing && c.PendingSet == 0 && c.Socket->bytesToWrite() < MaxUnreadReplyBytes) {
        const size_t end = c.Buffer.find('\n');
        if (end == std::string::npos) {
            if (!Fill(c)) break;
            continue;
        }
        const std::string line = c.Buffer.substr(0, end);
        c.Buffer.erase(0, end + 1);
        if (c.Discarding)
            c.Discarding = false; // the end of the overlong line
        else
            Handle(c, line);
    }
    c.Serving = false;
}

bool RigctlServer::Fill(Client& c) {
    char chunk[Rigctl::MaxLineBytes + 1];
    const qint64 room = qint64(sizeof chunk - c.Buffer.size());
    const qint64 n = c.Socket->read(chunk, room);
    if (n <= 0) return false;
    c.Buffer.append(chunk, size_t(n));
    if (c.Buffer.size() > Rigctl::MaxLineBytes && c.Buffer.find('\n') == std::string::npos) {
        if (!c.Discarding) c.Socket->write(QByteArray::fromStdString(Rigctl::Overlong()));
        c.Discarding = true;
        c.Buffer.clear();
    }
    return true;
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
        c.Socket->write(QByteArray::fromStdString(Rigctl::Answer(command, receiver, now)));
        if (command.What == Rigctl::Op::Quit) Quit(c);
        return;
    }
    c.PendingSet = ++c.SetsBegun;
    c.SetCommand = command;
    c.SetTimer->start();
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
    c->Socket->write(QByteArray::fromStdString(Rigctl::Done(c->SetCommand, error)));
    Serve(*c);
}

// The reply goes out first; the connection closes once it has.
void RigctlServer::Quit(Client& c) {
    c.Closing = true;
    QTimer::singleShot(0, c.Socket, [socket = c.Socket] { socket->disconnectFromHost(); });
}
