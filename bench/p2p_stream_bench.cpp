// The peer-to-peer stream over loopback: throughput of a protected stream and the round trip of a
// small message, both ends on the one shared UDP socket of this process.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/net_module.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

// Times one message at a time between two ends in this process, first over raw stream sockets,
// then through the net module with the same socket type. Open and OpenNet start the library, set
// fresh keys and wait for both ends before the timed loop begins; Close and CloseNet undo this,
// after a failed start too. The raw half polls its sockets, while the net half must call ovolPump
// wherever it waits, or its workers would not move the data along.
constexpr uint32_t kLoopback = 0x0100007Fu;

// Swaps the two bytes, which on a little-endian host turns a port into network order: 0xD000
// becomes 0x00D0. The cast drops the bits that the left shift pushes above sixteen.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

void* BenchAlloc(uint32_t alignment, uint32_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 16 ask for 112. The block may go back through std::free, which the
    // startup parameters name.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

struct Pair {
    int client = -1, server = -1;
};

// Starts the library and connects a stream to a listener of the same process.
bool Open(bool protect, Pair* pair)
{
    OvolStartupParams params{&BenchAlloc, &std::free, 0, 0, 0};
    P2PSetLocalUdpPort(0);
    if (ovolStartup(&params) != 0 || SocketStartup() != 0) {
        return false;
    }
    uint8_t mac[8], cipher[16];
    ovolNetGenerateKeys(mac, cipher);
    ovolNetSetKeys(mac, cipher);
    int listener = SocketCreate(kSocketTypeP2PStream);
    int client = SocketCreate(kSocketTypeP2PStream);
    if (listener < 0 || client < 0 || SocketBind(listener, nullptr, Net16(0xD000)) != 0) {
        return false;
    }
    // Both ends get the same protection, and before listen and connect, so the stream is set up
    // with it from its first packet.
    if (protect) {
        SocketEnableMac(listener);
        SocketEnableEncryption(listener);
        SocketEnableMac(client);
        SocketEnableEncryption(client);
    }
    SocketListen(listener, 1);
    OvolNetAddress self;
    self.publicAddress = kLoopback;
    self.publicPort = Net16(P2PGetBoundUdpPort());
    SocketConnect(client, &self, Net16(0xD000));
    uint32_t start = host::GetTickCountMs();
    int server = -1;
    // Accept gives a negative index until a connection is there, so it is polled with a short
    // sleep for up to five seconds.
    while (server < 0 && host::GetTickCountMs() - start < 5000) {
        server = SocketAccept(listener, nullptr, nullptr);
        host::Sleep(1);
    }
    SocketClose(listener);
    // The accepted end alone is not enough: the client must also become writable. The clock starts
    // again for this second wait, which is passed over when nothing was accepted.
    for (start = host::GetTickCountMs(); server >= 0 && host::GetTickCountMs() - start < 5000;) {
        // The sets are both input and result of SocketSelect, so they are filled anew on each
        // pass.
        SocketIndexSet w, e;
        w.count = 1;
        w.indexes[0] = client;
        if (SocketSelect(&w, &e, 0) == 1 && w.count == 1) {
            pair->client = client;
            pair->server = server;
            return true;
        }
        host::Sleep(1);
    }
    return false;
}

// Takes the layers down in the reverse of the order Open started them: sockets first, then the
// core they rest on.
void Close()
{
    SocketCleanup();
    ovolCleanup();
}

// The first argument switches protection, the second is the chunk size. Each pass sends one chunk
// and drains it before the next.
void BM_P2PStreamThroughput(benchmark::State& state)
{
    Pair pair;
    if (!Open(state.range(0) != 0, &pair)) {
        state.SkipWithError("the stream did not connect");
        Close();
        return;
    }
    std::vector<uint8_t> chunk(size_t(state.range(1)), 0x5A);
    std::vector<uint8_t> buffer(kReceiveBufferBytes);
    int64_t moved = 0;
    for (auto _ : state) {
        int sent = 0;
        while ((sent = SocketSend(pair.client, chunk.data(), int(chunk.size()))) == 0) {
            host::Sleep(1); // the window is full until the acknowledgement comes
        }
        int got = 0;
        // A stream keeps no message borders, so the pieces are added up until as many bytes have
        // come as were taken by the send, which may be fewer than the chunk.
        while (sent > 0 && got < sent) {
            int n = SocketRecv(pair.server, buffer.data(), int(buffer.size()));
            if (n < 0) {
                state.SkipWithError("the stream broke");
                break;
            }
            got += n;
        }
        moved += got;
    }
    state.SetBytesProcessed(moved);
    Close();
}
// The first two runs differ only in protection and so show its cost; the third shows what a larger
// chunk gains. Real time is used because sleeping costs no CPU time.
BENCHMARK(BM_P2PStreamThroughput)->Args({0, 1024})->Args({1, 1024})->Args({1, 8192})->UseRealTime();

void BM_P2PStreamRoundTrip(benchmark::State& state)
{
    Pair pair;
    if (!Open(true, &pair)) {
        state.SkipWithError("the stream did not connect");
        Close();
        return;
    }
    uint8_t message[32] = {1};
    std::vector<uint8_t> buffer(256);
    for (auto _ : state) {
        SocketSend(pair.client, message, sizeof(message));
        // Spins without a sleep, since a nap of a millisecond would swamp the round trip being
        // measured.
        while (SocketRecv(pair.server, buffer.data(), int(buffer.size())) == 0) {
        }
        SocketSend(pair.server, message, sizeof(message));
        while (SocketRecv(pair.client, buffer.data(), int(buffer.size())) == 0) {
        }
    }
    Close();
}
BENCHMARK(BM_P2PStreamRoundTrip)->UseRealTime();

// The same through the net module with the match socket's parameters: whole framed messages,
// the workers driven by the pump as the frame step drives them.
struct NetPair {
    OvolNetHandle client, server;
};

// Set by the event callback and polled by OpenNet; this is how the listener's new connection
// reaches the benchmark.
OvolNetHandle s_accepted;

int BenchNetEvent(uint32_t type, int32_t, const OvolNetEvent* e)
{
    if (type == kNetEventAccepted) {
        s_accepted = e->newHandle;
    }
    return 0;
}

// Both ends are opened from these same values, so framing and security agree; only the connecting
// end adds an address. The largest payload equals the biggest message the throughput run sends.
OvolNetOpenParams MatchParams()
{
    OvolNetOpenParams p;
    p.portId = Net16(kP2PUdpPort);
    p.typeFlags = kSocketTypeP2PStream | kNetFraming;
    p.largestPayload = 1024;
    p.receiveSize = 2048;
    p.workBufferSize = 0x6000;
    p.securityFlags = kNetSecMac | kNetSecEncrypt;
    return p;
}

bool OpenNet(NetPair* pair)
{
    OvolStartupParams params{&BenchAlloc, &std::free, 0, 0, 0};
    P2PSetLocalUdpPort(0);
    OvolNetStartParams net{&BenchNetEvent, 3, -1};
    if (ovolStartup(&params) != 0 || ovolNetStartup(&net) != 0) {
        return false;
    }
    uint8_t mac[8], cipher[16];
    ovolNetGenerateKeys(mac, cipher);
    ovolNetSetKeys(mac, cipher);
    // A handle left from an earlier run would otherwise be taken for this run's connection.
    s_accepted = OvolNetHandle{};
    OvolNetOpenParams listen = MatchParams();
    OvolNetOpenParams connect = MatchParams();
    connect.address.publicAddress = kLoopback;
    OvolNetHandle listener;
    if (ovolNetOpen(&listen, &listener) != 0) {
        return false;
    }
    connect.address.publicPort = Net16(P2PGetBoundUdpPort()); // bound by the listener's open
    if (ovolNetOpen(&connect, &pair->client) != 0) {
        return false;
    }
    // Accepting and connecting advance through the pump, so it runs on each pass; the server
    // handle is handed out only when both ends report a connection.
    for (uint32_t start = host::GetTickCountMs(); host::GetTickCountMs() - start < 5000;) {
        ovolPump();
        if (ovolNetIsConnected(pair->client) && ovolNetIsConnected(s_accepted)) {
            pair->server = s_accepted;
            return true;
        }
        host::Sleep(1);
    }
    return false;
}

void CloseNet()
{
    // OpenNet can fail before the net module is up, so its cleanup depends on whether it started.
    if (ovolNetIsStarted()) {
        ovolNetCleanup();
    }
    ovolCleanup();
}

void BM_NetMatchSocketThroughput(benchmark::State& state)
{
    NetPair pair;
    if (!OpenNet(&pair)) {
        state.SkipWithError("the match socket did not connect");
        CloseNet();
        return;
    }
    std::vector<uint8_t> message(size_t(state.range(0)), 0x5A);
    std::vector<uint8_t> buffer(1024);
    int64_t moved = 0;
    for (auto _ : state) {
        while (ovolNetSend(pair.client, message.data(), uint32_t(message.size()), 1) < 0) {
            ovolPump(); // the send pool is full until the worker has handed nodes on
        }
        int n = 0;
        // With framing one receive yields a whole message, so nothing is added up as in the raw
        // stream; zero means it has not come yet.
        while ((n = ovolNetRecv(pair.server, buffer.data(), uint32_t(buffer.size()), 1)) == 0) {
            ovolPump();
        }
        if (n < 0) {
            state.SkipWithError("the match socket broke");
            break;
        }
        moved += n;
    }
    state.SetBytesProcessed(moved);
    CloseNet();
}
BENCHMARK(BM_NetMatchSocketThroughput)->Arg(64)->Arg(1024)->UseRealTime();

void BM_NetMatchSocketRoundTrip(benchmark::State& state)
{
    NetPair pair;
    if (!OpenNet(&pair)) {
        state.SkipWithError("the match socket did not connect");
        CloseNet();
        return;
    }
    uint8_t message[32] = {1};
    uint8_t buffer[64];
    for (auto _ : state) {
        ovolNetSend(pair.client, message, sizeof(message), 1);
        while (ovolNetRecv(pair.server, buffer, sizeof(buffer), 1) == 0) {
            ovolPump();
        }
        ovolNetSend(pair.server, message, sizeof(message), 1);
        while (ovolNetRecv(pair.client, buffer, sizeof(buffer), 1) == 0) {
            ovolPump();
        }
    }
    CloseNet();
}
BENCHMARK(BM_NetMatchSocketRoundTrip)->UseRealTime();

} // namespace
