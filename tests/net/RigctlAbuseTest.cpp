// Clients that misbehave as a careless or hostile program would: a crowd far beyond the cap,
// idle connections from one address, clients that never send a line, a line without end,
// replies never read, a client gone in the middle of a line or while its set is carried out,
// one that closes its sending side right after a set. Throughout, a well-behaved client is
// served, the server holds a bounded amount for every connection, and Qt warns of nothing.
#include "CaseName.h"
#include "RigctlFakes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int CrowdSize = 100;
constexpr int IdleCrowdSize = 40;
constexpr int64_t AbuserTuneHz = 433000000;
// Short, so that the test sees idle clients closed; the well-behaved client talks all along.
constexpr int ShortIdleMs = 1000;

std::vector<std::string> QtWarnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) QtWarnings.push_back(text.toStdString());
}

// What the server holds for the client on that port; nothing once it has forgotten it.
std::optional<RigctlServer::ClientLoad> LoadOf(const RigctlServer& server, int clientPort) {
    for (const RigctlServer::ClientLoad& load : server.Loads())
        if (load.PeerPort == clientPort) return load;
    return std::nullopt;
}

int ClientsFrom(const RigctlServer& server, const QString& address) {
    int n = 0;
    for (const RigctlServer::ClientLoad& load : server.Loads())
        n += load.Name.startsWith(address + QLatin1Char(':'));
    return n;
}

bool Unconnected(const RawClient& c) {
    return c.Socket.state() == QAbstractSocket::UnconnectedState;
}

struct Target {
    RigctlServer& Server;
    FakeRadio& Radio;
    int Port;
};

// A client on a bare socket, for what Qt's sockets cannot do: close only the sending side.
class BareClient {
public:
    explicit BareClient(int port) {
        Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connected = connect(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~BareClient() { close(Fd); }
    void SendAndEnd(const std::string& bytes) {
        EXPECT_EQ(send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        EXPECT_EQ(shutdown(Fd, SHUT_WR), 0);
    }
    // Takes what has arrived; true once the server has closed the connection.
    bool Take() {
        char bytes[4096];
        for (ssize_t n; !Ended && (n = recv(Fd, bytes, sizeof bytes, MSG_DONTWAIT)) != 0;) {
            if (n < 0) return false;
            Received.append(bytes, size_t(n));
        }
        Ended = true;
        return true;
    }
    int LocalPort() const {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    bool Connected = false;
    std::string Received;

private:
    int Fd = -1;
    bool Ended = false;
};

// Holds the sets of the client on that port and carries them out once ready() holds: a set
// the receiver takes its time over.
class HoldSetsUntil {
public:
    HoldSetsUntil(Target& t, int clientPort, std::function<bool()> ready) {
        const std::string suffix = ":" + std::to_string(clientPort);
        t.Radio.Holds = [suffix](const std::string& client) { return client.ends_with(suffix); };
        QObject::connect(&Poll, &QTimer::timeout, &Poll, [&t, ready, this] {
            if (t.Radio.Held.empty() || !ready()) return;
            Poll.stop();
            for (auto held = std::move(t.Radio.Held); auto& set : held)
                set();
            Released = true;
        });
        Poll.start(5);
    }
    bool Released = false;

private:
    QTimer Poll;
};

class Abuser {
public:
    virtual ~Abuser() = default;
    // True once the abuse is in full swing.
    virtual bool Underway() = 0;
    // What the abusers themselves must have got.
    virtual void Check() {}
};

// CrowdSize clients at once, each from an address of its own: as many as the cap leaves
// room for are served, the rest read the refusal and are closed, and once the crowd goes,
// newcomers get in.
class Crowd : public Abuser {
public:
    explicit Crowd(Target& t) : T(t) {
        for (int i = 0; i < CrowdSize; ++i) {
            Members.push_back(std::make_unique<RawClient>());
            Members.back()->Start(T.Port, ("127.0.1." + std::to_string(i + 1)).c_str());
        }
    }
    bool Underway() override {
        int turnedAway = 0;
        for (auto& m : Members) {
            m->Take();
            turnedAway += m->Socket.state() == QAbstractSocket::UnconnectedState;
        }
        return T.Server.ClientCount() == RigctlServer::MaxClients && turnedAway == Refused;
    }
    void Check() override {
        for (auto& m : Members) {
            if (m->Socket.state() == QAbstractSocket::UnconnectedState) {
                EXPECT_EQ(m->Receive(0), RigctlServer::Refusal());
                continue;
            }
            m->Send("f\n");
            m->Expect(std::to_string(T.Radio.Now.FreqHz) + "\n");
        }
        // Hamlib's client gives up at once, as against a closed door.
        const RunResult hamlib = RunRigctl(T.Port, {"f"});
        EXPECT_GT(hamlib.exitCode, 0);
        EXPECT_THAT(hamlib.err, HasSubstr("rig_open: error"));
        Members.clear();
        EXPECT_TRUE(WaitFor([&] { return T.Server.ClientCount() == 1; }));
        RawClient newcomer;
        ASSERT_TRUE(newcomer.Connect(T.Port));
        newcomer.Send("f\n");
        newcomer.Expect(std::to_string(T.Radio.Now.FreqHz) + "\n");
    }

private:
    // The well-behaved client holds one place.
    static constexpr int Refused = CrowdSize - (RigctlServer::MaxClients - 1);
    Target& T;
    std::vector<std::unique_ptr<RawClient>> Members;
};

// Connections from one address that never send a line: that address gets its share of the
// places, the rest of them read the refusal, and other addresses still get in, Hamlib's
// client from this computer among them.
class IdleCrowd : public Abuser {
public:
    explicit IdleCrowd(Target& t) : T(t) {
        for (int i = 0; i < IdleCrowdSize; ++i) {
            Members.push_back(std::make_unique<RawClient>());
            Members.back()->Start(T.Port, From);
        }
    }
    bool Underway() override {
        int turnedAway = 0;
        for (auto& m : Members) {
            m->Take();
            turnedAway += Unconnected(*m);
        }
        return ClientsFrom(T.Server, QLatin1String(From)) == RigctlServer::MaxClientsPerAddress &&
               turnedAway == IdleCrowdSize - RigctlServer::MaxClientsPerAddress;
    }
    void Check() override {
        for (auto& m : Members)
            EXPECT_EQ(m->Receive(0), Unconnected(*m) ? RigctlServer::Refusal() : "");
        RawClient newcomer;
        ASSERT_TRUE(newcomer.Connect(T.Port, "127.0.0.3"));
        newcomer.Send("v\n");
        newcomer.Expect("VFOA\n");
        const RunResult hamlib = RunRigctl(T.Port, {"l", "RAWSTR"});
        EXPECT_EQ(hamlib.exitCode, 0) << hamlib.err;
        EXPECT_EQ(hamlib.out, "40\n");
        EXPECT_EQ(ClientsFrom(T.Server, QLatin1String(From)), RigctlServer::MaxClientsPerAddress)
            << "the idle ones were closed before the others were let in";
        EXPECT_EQ(std::count_if(T.Radio.Logged.begin(), T.Radio.Logged.end(),
                                [](const QString& text) { return text.contains("refused"); }),
                  IdleCrowdSize - RigctlServer::MaxClientsPerAddress);
    }

private:
    static constexpr const char* From = "127.0.0.2";
    Target& T;
    std::vector<std::unique_ptr<RawClient>> Members;
};

// Clients that connect and never send a line are closed after the idle time, each said in
// the log; one that sent half a line is no less idle.
class SilentClients : public Abuser {
public:
    explicit SilentClients(Target& t) : T(t) {
        T.Server.SetIdleTimeout(ShortIdleMs);
        for (int i = 0; i < 3; ++i) {
            Members.push_back(std::make_unique<RawClient>());
            EXPECT_TRUE(Members.back()->Connect(T.Port, "127.0.0.4"));
        }
        Members.back()->Send("F 4330");
    }
    bool Underway() override {
        return std::all_of(Members.begin(), Members.end(),
                           [](const auto& m) { return Unconnected(*m); });
    }
    void Check() override {
        for (auto& m : Members)
            EXPECT_EQ(m->Receive(0), "");
        int told = 0;
        for (const QString& text : T.Radio.Logged)
            if (text.startsWith("Network client 127.0.0.4:")) {
                EXPECT_THAT(text.toStdString(), HasSubstr("closed: no command for 1 s"));
                ++told;
            }
        EXPECT_EQ(told, int(Members.size()));
        EXPECT_TRUE(T.Radio.Tunes.empty() || T.Radio.Tunes.back().second != 4330);
    }

private:
    Target& T;
    std::vector<std::unique_ptr<RawClient>> Members;
};

// A set and a read, then the sending side closed (as `nc -N` and many scripts do) while the
// set is still being carried out: both replies arrive, then the server closes.
class HalfClosed : public Abuser {
public:
    explicit HalfClosed(Target& t)
        : T(t), Client(t.Port), Release(t, Client.LocalPort(), [] { return true; }) {
        EXPECT_TRUE(Client.Connected);
        Client.SendAndEnd("F " + std::to_string(AbuserTuneHz) + "\nf\n");
    }
    bool Underway() override { return Client.Take() && T.Server.ClientCount() == 1; }
    void Check() override {
        EXPECT_TRUE(Release.Released);
        EXPECT_EQ(Client.Received, "RPRT 0\n" + std::to_string(AbuserTuneHz) + "\n");
        ASSERT_FALSE(T.Radio.Tunes.empty());
        EXPECT_EQ(T.Radio.Tunes.front().second, AbuserTuneHz);
    }

private:
    Target& T;
    BareClient Client;
    HoldSetsUntil Release;
};

// Bytes without a line end, for as long as the test runs: refused once, as one line.
class EndlessLine : public Abuser {
public:
    explicit EndlessLine(Target& t) : Flood(t.Port, std::string(4096, 'x'), true) {}
    bool Underway() override {
        return Flood.Connected && Flood.ReceivedBytes >= Rigctl::Overlong().size();
    }
    void Check() override {
        Flood.Stop();
        EXPECT_EQ(Flood.Received, Rigctl::Overlong());
    }

private:
    Flooder Flood;
};

// Reads and the longest reply there is, sent as fast as the server takes them, and not one
// reply read: under way once the server holds the cap of unread replies for it.
class NeverReads : public Abuser {
public:
    explicit NeverReads(Target& t) : T(t), Flood(t.Port, "f\n\\dump_state\n") {}
    bool Underway() override {
        const auto load = LoadOf(T.Server, Flood.LocalPort());
        return Flood.Connected && load &&
               qint64(load->UnsentBytes) >= RigctlServer::MaxUnreadReplyBytes;
    }

private:
    Target& T;
    Flooder Flood;
};

// A set without its line end, then the connection closed: it was never a command.
class GoneMidLine : public Abuser {
public:
    explicit GoneMidLine(Target& t) : T(t) {
        EXPECT_TRUE(Client.Connect(T.Port));
        Client.Send("F " + std::to_string(AbuserTuneHz));
        Client.Socket.disconnectFromHost();
    }
    bool Underway() override {
        return Client.Socket.state() == QAbstractSocket::UnconnectedState &&
               T.Server.ClientCount() == 1;
    }
    void Check() override {
        for (const auto& [client, hz] : T.Radio.Tunes)
            EXPECT_NE(hz, AbuserTuneHz);
    }

private:
    Target& T;
    RawClient Client;
};

// The set is carried out after its client has closed the connection: the server cannot tell
// that from a client that closed only its sending side, so the reply goes into the void and
// then the client is forgotten.
class GoneDuringASet : public Abuser {
public:
    explicit GoneDuringASet(Target& t) : T(t) {
        EXPECT_TRUE(Client.Connect(T.Port));
        Port = Client.Socket.localPort();
        Release = std::make_unique<HoldSetsUntil>(T, Port, [this] { return Unconnected(Client); });
        Client.Send("F " + std::to_string(AbuserTuneHz) + "\n");
        EXPECT_TRUE(WaitFor([&] { return T.Radio.Held.size() == 1; }));
        Client.Socket.disconnectFromHost();
    }
    bool Underway() override { return Release->Released && !LoadOf(T.Server, Port); }
    void Check() override {
        ASSERT_FALSE(T.Radio.Tunes.empty());
        EXPECT_EQ(T.Radio.Tunes.front().second, AbuserTuneHz);
        EXPECT_EQ(T.Server.ClientCount(), 1);
    }

private:
    Target& T;
    RawClient Client;
    int Port = 0;
    std::unique_ptr<HoldSetsUntil> Release;
};

struct Abuse {
    const char* Name;
    std::function<std::unique_ptr<Abuser>(Target&)> Start;
};

void PrintTo(const Abuse& abuse, std::ostream* out) {
    *out << abuse.Name;
}

template <typename T> Abuse Make(const char* name) {
    return {name, [](Target& t) { return std::make_unique<T>(t); }};
}

const Abuse Abuses[] = {
    Make<Crowd>("a_hundred_clients_at_once"),
    Make<IdleCrowd>("forty_idle_connections_from_one_address"),
    Make<SilentClients>("clients_that_never_send_a_line"),
    Make<HalfClosed>("half_closed_right_after_a_set"),
    Make<EndlessLine>("a_line_without_end"),
    Make<NeverReads>("replies_never_read"),
    Make<GoneMidLine>("gone_in_the_middle_of_a_line"),
    Make<GoneDuringASet>("gone_while_its_set_is_carried_out"),
};

class RigctlAbuseTest : public RigctlServerTest, public ::testing::WithParamInterface<Abuse> {
protected:
    void SetUp() override {
        QtWarnings.clear();
        Previous = qInstallMessageHandler(KeepWarning);
        RigctlServerTest::SetUp();
    }
    void TearDown() override { qInstallMessageHandler(Previous); }

    // A tune, the read of it and a level, each answered in turn.
    void ServeWellBehaved(RawClient& good, int64_t hz) {
        good.Send("F " + std::to_string(hz) + "\nf\n+l RAWSTR\n");
        good.Expect("RPRT 0\n" + std::to_string(hz) + "\nget_level: RAWSTR\n40\nRPRT 0\n");
    }

    // The well-behaved client goes on asking, and is answered each time, until the abuse is
    // in full swing: it is never idle.
    bool ServedUntilUnderway(RawClient& good, Abuser& abuser) {
        return WaitFor([&] {
            good.Send("v\n");
            good.Expect("VFOA\n");
            return abuser.Underway();
        });
    }

    // No more clients than the cap, and for each, input held within a line and the unread
    // replies within the cap plus the one reply that crossed it.
    void ExpectBounded() {
        const Rigctl::Command longest = Rigctl::ParseLine("+\\dump_state");
        const size_t longestReply = Rigctl::Answer(longest, Radio.Receiver, Radio.Now).size();
        EXPECT_LE(Server.ClientCount(), RigctlServer::MaxClients);
        for (const RigctlServer::ClientLoad& load : Server.Loads()) {
            EXPECT_LE(load.HeldInputBytes, Rigctl::MaxLineBytes + 1);
            EXPECT_LE(load.UnsentBytes, size_t(RigctlServer::MaxUnreadReplyBytes) + longestReply);
        }
    }

    QtMessageHandler Previous = nullptr;
};

// The well-behaved client is served as the abuse begins and again once it is in full swing.
TEST_P(RigctlAbuseTest, OthersAreServedAndWhatTheServerHoldsStaysBounded) {
    RawClient good;
    ASSERT_TRUE(good.Connect(Port));
    ASSERT_TRUE(WaitFor([&] { return Server.ClientCount() == 1; }));
    Target target{Server, Radio, Port};
    const std::unique_ptr<Abuser> abuser = GetParam().Start(target);
    ServeWellBehaved(good, 146520000);
    ASSERT_TRUE(ServedUntilUnderway(good, *abuser)) << "the abuse never got going";
    ServeWellBehaved(good, 145125000);
    ExpectBounded();
    abuser->Check();
    EXPECT_THAT(QtWarnings, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Abuses, RigctlAbuseTest, ::testing::ValuesIn(Abuses),
                         NamedBy<&Abuse::Name>{});

} // namespace
