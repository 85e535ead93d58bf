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
#include "online/ovol/net_module.h"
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

// What the net module reported to one side: the stream object, its failure, the peer's end.
struct SideEvents {
    OvolNetHandle stream;
    int32_t failed = 0;
    int ended = 0;
    bool hostSide = false; // its listening object's ready event is not the stream
};
SideEvents s_sideEvents;

int SideEvent(uint32_t type, int32_t result, const OvolNetEvent* e)
{
    if (type == kNetEventReady && result == 0) {
        if (!s_sideEvents.hostSide) {
            s_sideEvents.stream = e->handle;
        }
    } else if (type == kNetEventReady) {
        s_sideEvents.failed = result;
    } else if (type == kNetEventAccepted) {
        s_sideEvents.stream = e->newHandle;
    } else if (type == kNetEventEnded) {
        s_sideEvents.ended = 1;
    }
    return 0;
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
    s_sideEvents = SideEvents{};
    s_sideEvents.hostSide = hostSide;
    OvolNetStartParams net{&SideEvent, 3, -1};
    if (ovolStartup(&params) != 0 || ovolNetStartup(&net) != 0) {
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

    // The stream runs through the net module with the match socket's parameters: framed
    // messages, encrypted and with a MAC, the worker driven by the frame pump.
    OvolNetOpenParams open;
    open.portId = kStreamPortId;
    open.typeFlags = kSocketTypeP2PStream | kNetFraming;
    open.largestPayload = 1024;
    open.receiveSize = 2048;
    open.workBufferSize = 0x6000;
    open.securityFlags = kNetSecMac | kNetSecEncrypt;
    if (!hostSide) {
        open.address = s_peer;
    }
    OvolNetHandle opened, stream;
    if (ovolNetOpen(&open, &opened) != 0) {
        return "open the stream object";
    }
    uint32_t start = host::GetTickCountMs();
    while (s_sideEvents.stream.serial == 0 && s_sideEvents.failed == 0 && host::GetTickCountMs() - start < 20000) {
        ovolPump();
        host::Sleep(2);
    }
    if (s_sideEvents.stream.serial == 0) {
        return hostSide ? "accept" : "connect";
    }
    stream = s_sideEvents.stream;
    while (!ovolNetIsConnected(stream) && host::GetTickCountMs() - start < 20000) {
        ovolPump();
        host::Sleep(2);
    }
    SocketClose(dgram); // kept until now: it holds the UDP port the server saw
    // The guest sends numbered messages; the host checks that each arrives whole and in order.
    if (!hostSide) {
        int sent = 0;
        while (sent < kMessages && host::GetTickCountMs() - start < 60000) {
            std::string m = "message " + std::to_string(sent) + std::string(size_t(sent * 7 % 40), '.');
            int n = ovolNetSend(stream, m.data(), uint32_t(m.size()), kNetMessageOrdinary);
            bool stuck = n != int(m.size());
            if (!stuck) {
                ++sent;
            } else if (ovolGetError() != kOvolErrNetNoRoom) {
                return "send";
            }
            ovolPump();
            if (stuck || sent % 20 == 0) {
                SendHeldLate(); // what was held back arrives late, after what followed it
            }
            host::Sleep(1);
        }
        // Until the host has taken everything: its close follows.
        while (s_sideEvents.ended == 0 && host::GetTickCountMs() - start < 90000) {
            SendHeldLate();
            ovolPump();
            host::Sleep(5);
        }
        if (s_sideEvents.ended == 0) {
            return "no close from the host";
        }
    } else {
        char buffer[1024];
        int received = 0;
        while (received < kMessages && host::GetTickCountMs() - start < 90000) {
            ovolPump();
            int n = ovolNetRecv(stream, buffer, sizeof(buffer), kNetMessageOrdinary);
            if (n < 0) {
                return "receive";
            }
            if (n == 0) {
                host::Sleep(1);
                continue;
            }
            std::string expected = "message " + std::to_string(received) + std::string(size_t(received * 7 % 40), '.');
            if (std::string(buffer, size_t(n)) != expected) {
                return "message " + std::to_string(received) + " differs";
            }
            ++received;
        }
        if (received < kMessages) {
            return "only " + std::to_string(received) + " messages";
        }
    }
    ovolNetClose(stream);
    if (hostSide) {
        ovolNetClose(opened); // the listening object
    }
    for (uint32_t wait = host::GetTickCountMs(); host::GetTickCountMs() - wait < (hostSide ? 500u : 200u);) {
        ovolPump(); // the FIN exchange runs on the receive thread
        host::Sleep(5);
    }
    ovolNetCleanup();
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
