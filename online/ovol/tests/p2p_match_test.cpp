// Two programs meet through the match server and carry an ordered stream between them, with
// datagrams lost and delivered late on the way. The second program is this test binary again,
// started with the guest's role.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "host/net_socket.h"
#include "host/process.h"
#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLoopback = 0x0100007Fu;
constexpr uint16_t kStreamPortId = 0x00D0; // 0xD000, network order
constexpr int kMessages = 300;
constexpr char kSideRole[] = "QV_P2P_SIDE"; // "host" or "guest", server IPv4, port, keys in hex

uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

void* TestAlloc(uint32_t alignment, uint32_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// Every fifth data packet is held back and sent after the following ones.
std::mutex s_heldLock;
std::vector<std::vector<uint8_t>> s_held;
int s_dataCount = 0;
OvolNetAddress s_peer;

bool LossyFilter(const uint8_t* data, int length)
{
    if (length <= 16 || data[0] != kSocketTypeP2PStream) {
        return true;
    }
    std::lock_guard<std::mutex> lock(s_heldLock);
    if (++s_dataCount % 5 != 0) {
        return true;
    }
    s_held.emplace_back(data, data + length);
    return false;
}

void SendHeldLate()
{
    std::vector<std::vector<uint8_t>> late;
    {
        std::lock_guard<std::mutex> lock(s_heldLock);
        late.swap(s_held);
    }
    SharedSocket().lock.Enter();
    for (size_t i = late.size(); i-- > 0;) { // and in reverse order
        host::SendToSocket(SharedSocket().udp, late[i].data(), late[i].size(), s_peer.publicAddress, s_peer.publicPort);
    }
    SharedSocket().lock.Leave();
}

std::string Hex(const uint8_t* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

bool Unhex(const char* text, uint8_t* out, size_t n)
{
    if (text == nullptr || std::strlen(text) != n * 2) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i] = uint8_t(std::stoi(std::string(text + 2 * i, 2), nullptr, 16));
    }
    return true;
}

// One side: probe and register at the match server, then the stream. Answers "" or what failed.
std::string RunSide(bool hostSide, uint32_t serverAddress, uint16_t matchPort, const uint8_t mac[8],
                    const uint8_t cipher[16])
{
    OvolStartupParams params{&TestAlloc, &std::free, 0, 0, 0};
    P2PSetLocalUdpPort(0); // two programs on one machine
    if (ovolStartup(&params) != 0 || SocketStartup() != 0) {
        return "start";
    }
    ovolNetSetKeys(mac, cipher);
    int dgram = SocketCreate(kSocketTypeP2PDatagram);
    if (dgram < 0 || SocketBind(dgram, nullptr, Net16(hostSide ? 0xC001 : 0xC002)) != 0) {
        return "datagram socket";
    }
    OvolNetAddress server;
    server.publicAddress = serverAddress;
    server.publicPort = Net16(matchPort);
    uint8_t probe[16] = {160};
    host::WriteBE32(probe + 8, hostSide ? 0x1111 : 0x2222);
    uint8_t reply[64];
    OvolNetAddress self;
    bool probed = false;
    for (int i = 0; i < 100 && !probed; ++i) {
        SocketSendTo(dgram, probe, sizeof(probe), &server, 0);
        host::Sleep(20);
        int n = SocketRecvFrom(dgram, reply, sizeof(reply), nullptr, nullptr);
        if (n == 16 && std::memcmp(reply, probe + 8, 4) == 0) {
            std::memcpy(&self.publicAddress, reply + 4, 4);
            std::memcpy(&self.publicPort, reply + 8, 2);
            probed = true;
        }
    }
    if (!probed) {
        return "probe";
    }
    uint8_t reg[60] = {176, uint8_t(hostSide ? 1 : 0)};
    host::WriteBE32(reg + 4, hostSide ? 0x3333 : 0x4444);
    std::memcpy(reg + 8, &self.publicAddress, 4);
    std::memcpy(reg + 16, &self.publicPort, 2);
    std::memcpy(reg + 20, "match-token-0001", 16);
    bool registered = false;
    for (int i = 0; i < 250 && !registered; ++i) {
        SocketSendTo(dgram, reg, sizeof(reg), &server, 0);
        host::Sleep(20);
        int n = SocketRecvFrom(dgram, reply, sizeof(reply), nullptr, nullptr);
        if (n == 40 && std::memcmp(reply, reg + 4, 4) == 0) {
            std::memcpy(&s_peer.publicAddress, reply + 4, 4);
            std::memcpy(&s_peer.publicPort, reply + 12, 2);
            for (int k = 16; k < 40; ++k) {
                if (reply[k] != 0) {
                    return "keys came in a datagram";
                }
            }
            registered = true;
        }
    }
    if (!registered) {
        return "register";
    }
    // Punches: each side's NAT lets the other's packets in once it has sent to them. A NAT may give
    // the flow to the peer another port than the server saw: the peer's punch tells which.
    uint8_t punch[8] = {192};
    int heardAt = -1;
    for (int i = 0; i < 200 && (heardAt < 0 || i < heardAt + 10); ++i) {
        SocketSendTo(dgram, punch, sizeof(punch), &s_peer, Net16(hostSide ? 0xC002 : 0xC001));
        host::Sleep(25);
        OvolNetAddress from;
        int n = 0;
        while ((n = SocketRecvFrom(dgram, reply, sizeof(reply), &from, nullptr)) != 0) {
            if (n == 8 && reply[0] == 192 && from.publicAddress == s_peer.publicAddress) {
                s_peer.publicPort = from.publicPort;
                heardAt = heardAt < 0 ? i : heardAt;
            }
        }
    }
    if (heardAt < 0) {
        return "no punch from the peer";
    }
    P2PSetSendFilter(&LossyFilter);

    int stream = -1;
    uint32_t start = host::GetTickCountMs();
    if (hostSide) {
        int listener = SocketCreate(kSocketTypeP2PStream);
        SocketBind(listener, nullptr, kStreamPortId);
        SocketEnableMac(listener);
        SocketEnableEncryption(listener);
        SocketListen(listener, 1);
        while (stream < 0 && host::GetTickCountMs() - start < 20000) {
            stream = SocketAccept(listener, nullptr, nullptr);
            host::Sleep(5);
        }
        SocketClose(listener);
    } else {
        stream = SocketCreate(kSocketTypeP2PStream);
        SocketEnableMac(stream);
        SocketEnableEncryption(stream);
        SocketConnect(stream, &s_peer, kStreamPortId);
        for (;;) {
            SocketIndexSet w, e;
            w.count = 1;
            w.indexes[0] = stream;
            int r = SocketSelect(&w, &e, 0);
            if (r == 1 && w.count == 1) {
                break;
            }
            if (r == 1 || host::GetTickCountMs() - start > 20000) {
                return "connect";
            }
            host::Sleep(5);
        }
    }
    if (stream < 0) {
        return "accept";
    }
    SocketClose(dgram); // kept until now: it holds the UDP port the server saw
    // The guest sends numbered messages; the host checks that they arrive whole and in order.
    std::string expected, received;
    for (int i = 0; i < kMessages; ++i) {
        expected += "message " + std::to_string(i) + ";";
    }
    if (!hostSide) {
        size_t at = 0;
        while (at < expected.size() && host::GetTickCountMs() - start < 60000) {
            size_t piece = std::min<size_t>(200, expected.size() - at);
            int n = SocketSend(stream, expected.data() + at, int(piece));
            if (n < 0) {
                return "send";
            }
            at += size_t(n);
            if (n == 0) {
                host::Sleep(5);
            }
            if (at % 2000 < 200) {
                SendHeldLate();
            }
        }
        // Until the host has taken everything: its FIN follows.
        char buffer[256];
        int n = 0;
        while ((n = SocketRecv(stream, buffer, sizeof(buffer))) == 0 && host::GetTickCountMs() - start < 90000) {
            SendHeldLate();
            host::Sleep(10);
        }
        if (n != -1) {
            return "no close from the host";
        }
    } else {
        char buffer[65536];
        while (received.size() < expected.size() && host::GetTickCountMs() - start < 90000) {
            int n = SocketRecv(stream, buffer, sizeof(buffer));
            if (n < 0) {
                return "receive";
            }
            received.append(buffer, size_t(n));
            if (n == 0) {
                host::Sleep(2);
            }
        }
        if (received != expected) {
            return "stream differs after " + std::to_string(received.size()) + " bytes";
        }
    }
    SocketClose(stream);
    host::Sleep(hostSide ? 500 : 200); // the FIN exchange runs on the receive thread
    SocketCleanup();
    ovolCleanup();
    P2PSetSendFilter(nullptr);
    return "";
}

int WaitForPort(const std::string& file)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        int port = 0;
        if (in >> port && port > 0) {
            return port;
        }
        host::Sleep(10);
    }
    return 0;
}

// A side's settings from the role text; false when it is malformed.
bool ParseRole(const std::string& text, bool* hostSide, uint32_t* server, uint16_t* port, uint8_t mac[8],
               uint8_t cipher[16])
{
    size_t a = text.find(':'), b = text.find(':', a + 1), c = text.find(':', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) {
        return false;
    }
    *hostSide = text.substr(0, a) == "host";
    *server = host::ParseIpv4(text.substr(a + 1, b - a - 1).c_str());
    *port = uint16_t(std::atoi(text.substr(b + 1, c - b - 1).c_str()));
    std::string keys = text.substr(c + 1);
    return *server != 0 && *port != 0 && keys.size() == 48 && Unhex(keys.substr(0, 16).c_str(), mac, 8) &&
           Unhex(keys.substr(16).c_str(), cipher, 16);
}

TEST(P2PMatch, TwoProgramsMeetThroughTheMatchServerAndStreamInOrder)
{
    if (std::getenv(kSideRole) != nullptr) {
        GTEST_SKIP() << "a side runs its own test";
    }
    fs::path dir = fs::temp_directory_path() / ("qvmatch" + std::to_string(host::GetTickCountMs()));
    fs::create_directories(dir);
    std::string portFile = (dir / "match.port").string();
    std::string script = std::string(QV_SOURCE_DIR) + "/tools/refservice/match_server.py";
    const char* serverArgv[] = {"python3", script.c_str(), "--port-file", portFile.c_str(), nullptr};
    int server = host::StartProcess(serverArgv);
    ASSERT_GT(server, 0);
    int port = WaitForPort(portFile);
    ASSERT_GT(port, 0);

    // Made by the host side; the guest is handed them outside any datagram.
    uint8_t mac[8], cipher[16];
    OvolStartupParams params{&TestAlloc, &std::free, 0, 0, 0};
    ASSERT_EQ(ovolStartup(&params), 0u);
    ASSERT_EQ(SocketStartup(), 0);
    ASSERT_EQ(ovolNetGenerateKeys(mac, cipher), 0u);
    SocketCleanup();
    ovolCleanup();

    std::string self = host::ExecutablePath();
    std::string role =
        std::string(kSideRole) + "=guest:127.0.0.1:" + std::to_string(port) + ":" + Hex(mac, 8) + Hex(cipher, 16);
    const char* guestArgv[] = {self.c_str(), "--gtest_filter=P2PMatch.Side", nullptr};
    const char* guestEnv[] = {role.c_str(), nullptr};
    int guestExit = -2;
    std::string guestErr;
    std::thread guest([&] { guestExit = host::RunProcess(guestArgv, guestEnv, &guestErr); });
    std::string failure = RunSide(true, kLoopback, uint16_t(port), mac, cipher);
    guest.join();
    host::StopProcess(server);
    fs::remove_all(dir);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(guestExit, 0) << guestErr;
}

// One side of a match, as the match test above or the NAT test (nat_match_test.sh) runs it.
TEST(P2PMatch, Side)
{
    const char* role = std::getenv(kSideRole);
    if (role == nullptr) {
        GTEST_SKIP() << "run by the match tests as one side";
    }
    bool hostSide = false;
    uint32_t server = 0;
    uint16_t port = 0;
    uint8_t mac[8], cipher[16];
    ASSERT_TRUE(ParseRole(role, &hostSide, &server, &port, mac, cipher)) << role;
    EXPECT_EQ(RunSide(hostSide, server, port, mac, cipher), "");
}

} // namespace
