// The rigctld-compatible server: other programs (loggers, Doppler trackers, decoders) read
// and tune the receiver over TCP in Hamlib's rigctld protocol while Tunerix holds its port.
// It lives on the GUI thread. Reads are answered at once from the last known state; a set is
// handed to the window, and its client gets its reply (and the next of its lines is read)
// once the window says the set was carried out. Every client's input is bounded, and a
// client that sends nothing, sends without end or reads nothing of its replies holds up no
// one but itself.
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
class QTcpSocket;
class QTimer;

// What the server needs of the window.
struct RigctlRadio {
    std::function<Rigctl::Description()> Describe;
    std::function<Rigctl::Reading()> Read;
    // Carry out a set for a client ("127.0.0.1:50312"); done(error) once it is done, with
    // Rigctl::RigOk or the error to reply.
    using Done = std::function<void(int error)>;
    std::function<void(const QString& client, int64_t freqHz, Done done)> Tune;
    std::function<void(const QString& client, int modulation, Done done)> SetModulation;
};

class RigctlServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;
    // Replies a client has not read yet, beyond which its further lines wait.
    static constexpr qint64 MaxUnreadReplyBytes = 64 * 1024;
    // What Qt keeps of a client's input that has not been looked at yet.
    static constexpr qint64 ReadBufferBytes = 8 * 1024;
    // A set the window has not carried out by then is answered with a time-out.
    static constexpr int SetTimeoutMs = 15000;
    // A client beyond MaxClients reads this error before its connection closes: Hamlib's
    // RIG_ERJCTED, which its client logs as "Command rejected by the rig".
    static constexpr int RefusedError = 9;
    static std::string Refusal() { return "RPRT -" + std::to_string(RefusedError) + "\n"; }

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

private:
    struct Client;
    void Accept();
    void Serve(Client& c);
    // Takes more input into the client's buffer; false when none is there now.
    bool Fill(Client& c);
    void Handle(Client& c, const std::string& line);
    void Finish(uint64_t id, uint64_t set, int error);
    void Quit(Client& c);
    void Drop(uint64_t id);
    Client* Find(uint64_t id);

    RigctlRadio Radio;
    QTcpServer* Listener = nullptr;
    std::vector<std::unique_ptr<Client>> Clients;
    uint64_t NextId = 1;
    QString Why;
};
