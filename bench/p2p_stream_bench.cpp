// The peer-to-peer stream over loopback: throughput of a protected stream and the round trip of a
// small message, both ends on the one shared UDP socket of this process.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007Fu;

uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

void* BenchAlloc(uint32_t alignment, uint32_t size)
{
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
    while (server < 0 && host::GetTickCountMs() - start < 5000) {
        server = SocketAccept(listener, nullptr, nullptr);
        host::Sleep(1);
    }
    SocketClose(listener);
    for (start = host::GetTickCountMs(); server >= 0 && host::GetTickCountMs() - start < 5000;) {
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

void Close()
{
    SocketCleanup();
    ovolCleanup();
}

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
        while (SocketRecv(pair.server, buffer.data(), int(buffer.size())) == 0) {
        }
        SocketSend(pair.server, message, sizeof(message));
        while (SocketRecv(pair.client, buffer.data(), int(buffer.size())) == 0) {
        }
    }
    Close();
}
BENCHMARK(BM_P2PStreamRoundTrip)->UseRealTime();

} // namespace
