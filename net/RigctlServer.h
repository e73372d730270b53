// The rigctld-compatible server: other programs (loggers, Doppler trackers, decoders) read
// and tune the receiver over TCP in Hamlib's rigctld protocol while Tunerix holds its port.
// It lives on the GUI thread. Reads are answered at once from the last known state; a set is
// handed to the window, and its client gets its reply (and the next of its lines is read)
// once the window says the set was carried out. Every client's input is bounded, and a
// client that sends nothing, sends without end or reads nothing of its replies holds up no
// one but itself: an idle client is closed after a while, and one address holds at most part
// of the places. A client that closes its sending side still gets every reply it asked for;
// that is why the connections are plain sockets rather than QTcpSocket, which closes the
// whole connection on the first end of input it reads.
#pragma once

#include "RigctlProtocol.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;

// What the server needs of the window.
struct RigctlRadio {
    std::function<Rigctl::Description()> Describe;
    std::function<Rigctl::Reading()> Read;
    // Carry out a set for a client ("127.0.0.1:50312"); done(error) once it is done, with
    // Rigctl::RigOk or the error to reply.
    using Done = std::function<void(int error)>;
    std::function<void(const QString& client, int64_t freqHz, Done done)> Tune;
    std::function<void(const QString& client, int modulation, Done done)> SetModulation;
    // What the server did on its own with a client (closed an idle one, turned one away).
    std::function<void(const QString& text)> Log;
};

class RigctlServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;
    // One address never holds more than half the places, so its idle sockets leave room.
    static constexpr int MaxClientsPerAddress = MaxClients / 2;
    // Replies a client has not read yet, beyond which its further lines wait.
    static constexpr qint64 MaxUnreadReplyBytes = 64 * 1024;
    // Input taken from one client before the others get their turn.
    static constexpr size_t MaxInputBytesPerTurn = 64 * 1024;
    // A set the window has not carried out by then is answered with a time-out.
    static constexpr int SetTimeoutMs = 15000;
    // A client that sends no line for this long is closed.
    static constexpr int DefaultIdleTimeoutMs = 60000;
    // A client beyond MaxClients reads this error before its connection closes: Hamlib's
    // RIG_ERJCTED, which its client logs as "Command rejected by the rig".
    static constexpr int RefusedError = 9;
    static std::string Refusal() { return "RPRT -" + std::to_string(RefusedError) + "\n"; }

    // What a client holds in the server now.
    struct ClientLoad {
        QString Name;              // "127.0.0.1:50312"
        int PeerPort = 0;          // the client's own port
        size_t HeldInputBytes = 0; // read, not yet a line
        size_t UnsentBytes = 0;    // replies the kernel has not taken yet
    };

    explicit RigctlServer(RigctlRadio radio, QObject* parent = nullptr);
    ~RigctlServer() override;

    // Listens on address:port (port 0: any free one), closing what was open before; false,
    // with Problem() saying why, when it cannot.
    bool Listen(const QString& address, int port);
    // Closes the listener and every client.
    void Close();
    bool IsListening() const;
    int Port() const; // the port listened on
    QString Problem() const { return Why; }
    int ClientCount() const { return int(Clients.size()); }
    std::vector<ClientLoad> Loads() const;
    // How long a client may send nothing (0: for ever); counts from each client's next line.
    void SetIdleTimeout(int ms) { IdleTimeoutMs = ms; }
    int IdleTimeout() const { return IdleTimeoutMs; }

private:
    struct Client;
    class Door;
    void Accept(int fd);
    void Serve(Client& c);
    // Takes more input into the client's buffer: the bytes taken, 0 when none is there now.
    size_t Fill(Client& c);
    // Hands the replies to the kernel; what it does not take waits for the socket to drain.
    void Flush(Client& c);
    void Handle(Client& c, const std::string& line);
    void Finish(uint64_t id, uint64_t set, int error);
    void Idle(uint64_t id);
    // The client is closed once the call stack that found it done is left.
    void DropLater(Client& c);
    void Drop(uint64_t id);
    Client* Find(uint64_t id);
    void Tell(const QString& text) const;

    RigctlRadio Radio;
    QTcpServer* Listener = nullptr;
    std::vector<std::unique_ptr<Client>> Clients;
    uint64_t NextId = 1;
    int IdleTimeoutMs = DefaultIdleTimeoutMs;
    QString Why;
};
