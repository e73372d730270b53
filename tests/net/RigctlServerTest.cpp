// The server on a fake receiver: Hamlib's own client (rigctl -m 2) reads, tunes and opens
// without an error; bad lines over a raw socket get their replies; many clients at once, and
// clients that send nothing or without end, hold up no one else.
#include "RigctlFakes.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <memory>
#include <set>

namespace {

using ::testing::MatchesRegex;

// Each run opens as Hamlib's client does (\chk_vfo, \dump_state, v, f, s, m,
// \get_powerstat): a \dump_state it could not read would fail every run. A set and the read
// of it are separate runs: the client answers a read after its own set from its cache.
TEST_F(RigctlServerTest, HamlibsClientReadsAndTunesWithoutErrors) {
    const struct {
        std::vector<std::string> Commands;
        const char* Output; // a regular expression
    } runs[] = {
        {{"f"}, "145500000\n"},
        {{"F", "145550000"}, ""},
        {{"f"}, "145550000\n"},
        {{"m"}, "FM\n12000\n"},
        {{"M", "USB", "0"}, ""},
        {{"m"}, "USB\n3000\n"},
        {{"M", "WFM", "0", "F", "88100000"}, ""},
        {{"m", "f"}, "WFM\n180000\n88100000\n"},
        {{"l", "STRENGTH"}, "19\n"},
        {{"l", "RAWSTR"}, "40\n"},
        {{"l", "SQL"}, "0\\.0+\n"},
        {{"v"}, "VFOA\n"},
        {{"V", "VFOA"}, ""},
        {{"_"}, "fake receiver\n\n"},
    };
    for (const auto& run : runs) {
        std::string what;
        for (const std::string& c : run.Commands)
            what += c + " ";
        const RunResult r = RunRigctl(Port, run.Commands);
        ExpectClean(r, what);
        EXPECT_THAT(r.out, MatchesRegex(run.Output)) << what;
    }
    ASSERT_EQ(Radio.Tunes.size(), 2u);
    EXPECT_EQ(Radio.Tunes[0].second, 145550000);
    EXPECT_THAT(Radio.Tunes[0].first, MatchesRegex("127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_EQ(Radio.Tunes[1].second, 88100000);
}

// Lines sent in one go, each with its reply in order; the connection stays usable.
TEST_F(RigctlServerTest, BadLinesOverARawSocketGetErrorsAndTheConnectionGoesOn) {
    const std::string longest = "f" + std::string(Rigctl::MaxLineBytes - 1, ' ');
    const struct {
        std::string Line;
        std::string Reply;
    } lines[] = {
        {"F abc\n", "RPRT -1\n"},
        {"\n", ""},
        {"f\r\n", "145500000\n"},
        {"kx\n", "RPRT -4\n"},
        {"T 1\n", "RPRT -11\n"},
        {std::string("\0\xff\x80\n", 4), "RPRT -4\n"},
        {longest + "\n", "145500000\n"},
        {longest + " \n", "RPRT -1\n"}, // one byte over: refused once, as a whole
        {std::string(5000, 'F') + "\n", "RPRT -1\n"},
        {"+F 1\n", "set_freq: 1\nRPRT -1\n"},
        {"+\\set_freq 146000000\n", "set_freq: 146000000\nRPRT 0\n"},
        {"f\n", "146000000\n"},
    };
    std::string all, expected;
    for (const auto& l : lines) {
        all += l.Line;
        expected += l.Reply;
    }
    RawClient c;
    ASSERT_TRUE(c.Connect(Port));
    c.Send(all);
    EXPECT_EQ(c.Receive(expected.size()), expected);
    c.Send("q\n");
    c.Expect("RPRT 0\n");
    EXPECT_TRUE(WaitFor([&] { return c.Socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(WaitFor([&] { return Server.ClientCount() == 0; }));
}

// A set is answered once it has been carried out, and a read after it waits for that.
TEST_F(RigctlServerTest, ASetIsAnsweredWhenDoneAndAClientGoneMeanwhileIsForgotten) {
    Radio.HoldSets = true;
    RawClient c;
    ASSERT_TRUE(c.Connect(Port));
    c.Send("F 118100000\nf\n");
    ASSERT_TRUE(WaitFor([&] { return Radio.Held.size() == 1; }));
    c.Send("f\n");
    Radio.Held[0](); // the reads waited for it: they give the new frequency
    c.Expect("RPRT 0\n118100000\n118100000\n");

    RawClient gone;
    ASSERT_TRUE(gone.Connect(Port));
    gone.Send("M AM 0\n");
    ASSERT_TRUE(WaitFor([&] { return Radio.Held.size() == 2; }));
    gone.Socket.abort();
    // To the server it may only have stopped sending: its set is still answered, into the void.
    Radio.Held[1]();
    ASSERT_TRUE(WaitFor([&] { return Server.ClientCount() == 1; }));
    c.Send("m\n");
    c.Expect("AM\n12000\n");
}

TEST_F(RigctlServerTest, EightClientsAtOnce) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(held.back()->Connect(Port));
    }
    ASSERT_TRUE(WaitFor([&] { return Server.ClientCount() == 8; }));
    std::vector<std::unique_ptr<RigctlRun>> runs;
    for (int i = 0; i < 8; ++i)
        runs.push_back(std::make_unique<RigctlRun>(
            Port, std::vector<std::string>{"F", std::to_string(144000000 + i * 12500), "m"}));
    for (auto& c : held)
        c->Send("+l RAWSTR\n");
    for (auto& c : held)
        c->Expect("get_level: RAWSTR\n40\nRPRT 0\n");
    ASSERT_TRUE(WaitFor([&] {
        bool all = true;
        for (auto& r : runs)
            all = r->Finished() && all;
        return all;
    }));
    std::set<int64_t> tuned;
    std::set<std::string> clients;
    for (auto& r : runs) {
        ExpectClean(r->Result, "F ... m");
        EXPECT_EQ(r->Result.out, "FM\n12000\n");
    }
    for (const auto& [client, hz] : Radio.Tunes) {
        clients.insert(client);
        tuned.insert(hz);
    }
    EXPECT_EQ(tuned.size(), 8u);
    EXPECT_EQ(clients.size(), 8u);
}

TEST_F(RigctlServerTest, SilentAndFloodingClientsDoNotHoldUpAThird) {
    RawClient silent;
    ASSERT_TRUE(silent.Connect(Port));
    Flooder endlessLine(Port, std::string(4096, 'x'));
    Flooder neverReads(Port, "f\n\\dump_state\n");
    ASSERT_TRUE(endlessLine.Connected);
    ASSERT_TRUE(neverReads.Connected);
    ASSERT_TRUE(WaitFor([&] { return endlessLine.Sent > 100000 && neverReads.Sent > 10000; }));

    const RunResult r = RunRigctl(Port, {"F", "146520000", "f", "l", "RAWSTR"});
    ExpectClean(r, "F 146520000 f l RAWSTR");
    EXPECT_EQ(r.out, "146520000\n40\n");
    ASSERT_FALSE(Radio.Tunes.empty());
    EXPECT_EQ(Radio.Tunes.back().second, 146520000);
    silent.Send("f\n"); // still served after all that
    silent.Expect("146520000\n");
}

// A client sends lines until the server holds the cap of replies it has not read, then only
// reads: every line it sent whole is answered, the last of them too, which the server had
// already taken in while the replies waited.
TEST_F(RigctlServerTest, ABurstReadOnlyLaterGetsEveryReply) {
    const std::string line = "+\\dump_state\n";
    const size_t replyBytes = Rigctl::Answer(Rigctl::ParseLine(line.substr(0, line.size() - 1)),
                                             Radio.Receiver, Radio.Now)
                                  .size();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int small = 4096; // a small window, so that the replies pile up at the server soon
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a); // in progress
    size_t sent = 0;
    const auto piledUp = [&] {
        const auto loads = Server.Loads();
        return loads.size() == 1 &&
               qint64(loads[0].UnsentBytes) >= RigctlServer::MaxUnreadReplyBytes;
    };
    // A few lines a turn, so that little more than needed waits in the server's input.
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < 64 && !piledUp(); ++i) {
            const ssize_t n = send(fd, line.data() + sent % line.size(),
                                   line.size() - sent % line.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        return piledUp();
    }));
    const size_t wanted = sent / line.size() * replyBytes;
    size_t received = 0;
    // Read as fast as the server sends: the event loop turns without a pause in between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < wanted && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        char bytes[65536];
        for (ssize_t n; (n = recv(fd, bytes, sizeof bytes, 0)) > 0;)
            received += size_t(n);
    }
    EXPECT_EQ(received, wanted) << "bytes of replies";
    close(fd);
}

TEST_F(RigctlServerTest, APortInUseOrABadAddressIsTold) {
    RigctlServer second(Radio.Hooks());
    EXPECT_FALSE(second.Listen(QStringLiteral("127.0.0.1"), Port));
    EXPECT_FALSE(second.IsListening());
    EXPECT_THAT(second.Problem().toStdString(), MatchesRegex(".*port [0-9]+.*"));
    EXPECT_FALSE(second.Listen(QStringLiteral("not-an-address"), 0));
    EXPECT_THAT(second.Problem().toStdString(), MatchesRegex(".*not an IP address.*"));
    EXPECT_TRUE(second.Listen(QStringLiteral("127.0.0.1"), 0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
