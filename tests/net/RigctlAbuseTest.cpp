// Clients that misbehave as a careless or hostile program would: a crowd far beyond the cap,
// a line without end, replies never read, a client gone in the middle of a line or while its
// set is carried out. Throughout, a well-behaved client is served, the server holds a
// bounded amount for every connection, and Qt warns of nothing.
#include "CaseName.h"
#include "RigctlFakes.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int CrowdSize = 100;
constexpr int64_t AbuserTuneHz = 433000000;

std::vector<std::string> QtWarnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) QtWarnings.push_back(text.toStdString());
}

// The server's end of every connection it holds.
QList<QTcpSocket*> ServerSockets(RigctlServer& server) {
    return server.findChildren<QTcpSocket*>();
}

QTcpSocket* ServerSideOf(RigctlServer& server, int clientPort) {
    for (QTcpSocket* s : ServerSockets(server))
        if (s->peerPort() == clientPort) return s;
    return nullptr;
}

struct Target {
    RigctlServer& Server;
    FakeRadio& Radio;
    int Port;
};

class Abuser {
public:
    virtual ~Abuser() = default;
    // True once the abuse is in full swing.
    virtual bool Underway() = 0;
    // What the abusers themselves must have got.
    virtual void Check() {}
};

// CrowdSize clients at once: as many as the cap leaves room for are served, the rest read
// the refusal and are closed, and once the crowd goes, newcomers get in.
class Crowd : public Abuser {
public:
    explicit Crowd(Target& t) : T(t) {
        for (int i = 0; i < CrowdSize; ++i) {
            Members.push_back(std::make_unique<RawClient>());
            Members.back()->Socket.connectToHost(QHostAddress::LocalHost, quint16(T.Port));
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
        const QTcpSocket* s = ServerSideOf(T.Server, Flood.LocalPort());
        return Flood.Connected && s && s->bytesToWrite() >= RigctlServer::MaxUnreadReplyBytes;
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

// The set is carried out the moment the server learns that its client has gone, before it
// has forgotten the client: the reply has nowhere to go.
class GoneDuringASet : public Abuser {
public:
    explicit GoneDuringASet(Target& t) : T(t) {
        T.Radio.HoldSets = true;
        EXPECT_TRUE(Client.Connect(T.Port));
        Client.Send("F " + std::to_string(AbuserTuneHz) + "\n");
        EXPECT_TRUE(WaitFor([&] { return T.Radio.Held.size() == 1; }));
        QTcpSocket* serverSide = ServerSideOf(T.Server, Client.Socket.localPort());
        EXPECT_NE(serverSide, nullptr);
        if (!serverSide) return;
        QObject::connect(serverSide, &QTcpSocket::disconnected, serverSide, [this, serverSide] {
            T.Radio.HoldSets = false;
            for (auto held = std::move(T.Radio.Held); auto& set : held)
                set(); // the well-behaved client's too, if it came meanwhile
            LeftForTheGone = serverSide->bytesToWrite();
            Carried = true;
        });
        Client.Socket.disconnectFromHost();
    }
    bool Underway() override { return Carried && T.Server.ClientCount() == 1; }
    void Check() override {
        ASSERT_FALSE(T.Radio.Tunes.empty());
        EXPECT_EQ(T.Radio.Tunes.front().second, AbuserTuneHz);
        EXPECT_EQ(LeftForTheGone, 0) << "a reply was written for a client that had gone";
    }

private:
    Target& T;
    RawClient Client;
    bool Carried = false;
    qint64 LeftForTheGone = -1;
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

    // No more sockets than the cap (those turned away are gone), and for each, Qt's unread
    // input within its read buffer and the unread replies within the cap plus the one reply
    // that crossed it.
    void ExpectBounded() {
        const Rigctl::Command longest = Rigctl::ParseLine("+\\dump_state");
        const qint64 longestReply =
            qint64(Rigctl::Answer(longest, Radio.Receiver, Radio.Now).size());
        EXPECT_TRUE(WaitFor([&] {
            return ServerSockets(Server).size() <= qsizetype(RigctlServer::MaxClients);
        })) << ServerSockets(Server).size()
            << " sockets held";
        for (const QTcpSocket* s : ServerSockets(Server)) {
            EXPECT_LE(s->bytesAvailable(), RigctlServer::ReadBufferBytes);
            EXPECT_LE(s->bytesToWrite(), RigctlServer::MaxUnreadReplyBytes + longestReply);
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
    ASSERT_TRUE(WaitFor([&] { return abuser->Underway(); })) << "the abuse never got going";
    ServeWellBehaved(good, 145125000);
    ExpectBounded();
    abuser->Check();
    EXPECT_THAT(QtWarnings, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Abuses, RigctlAbuseTest, ::testing::ValuesIn(Abuses),
                         NamedBy<&Abuse::Name>{});

} // namespace
