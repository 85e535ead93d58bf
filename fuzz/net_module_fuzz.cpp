// The net module's receive side as a peer reaches it: bytes written by an unframed TCP client at
// a framed listener's accepted object (the stream cut into messages across reads), and raw
// datagrams sent at a framed UDP object (each datagram unpacked into its messages). The first
// input byte picks the path and how the rest is split into writes; the messages handed out must
// fit the object's limits and never add up to more than was sent.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/net_module.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007Fu;
constexpr uint32_t kStreamPayload = 256;
constexpr uint32_t kDatagramSize = 1024;
constexpr uint32_t kSettleMs = 15; // quiet time after which a case is over
constexpr uint32_t kCaseLimitMs = 2000;

std::mutex s_lock;
OvolNetHandle s_accepted;
bool s_ended = false;

void* FuzzAlloc(uint32_t alignment, uint32_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

int OnEvent(uint32_t type, int32_t, const OvolNetEvent* e)
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (type == kNetEventAccepted) {
        s_accepted = e->newHandle;
    } else if (type == kNetEventEnded) {
        s_ended = true;
    }
    return 0;
}

bool PumpUntil(bool (*done)(), uint32_t ms)
{
    const uint32_t start = host::GetTickCountMs();
    while (!done()) {
        if (host::GetTickCountMs() - start > ms) {
            return false;
        }
        ovolPump();
        host::Sleep(1);
    }
    return true;
}

OvolNetHandle s_listener, s_udpReceiver, s_udpSender;
uint16_t s_listenerPort = 0, s_udpPort = 0;

bool OpenReady(const OvolNetOpenParams& params, OvolNetHandle* handle)
{
    if (ovolNetOpen(&params, handle) != 0) {
        return false;
    }
    static OvolNetHandle s_waiting;
    s_waiting = *handle;
    return PumpUntil([] { return ovolNetIsConnected(s_waiting); }, 5000);
}

OvolNetOpenParams UdpParams(bool framed)
{
    OvolNetOpenParams p;
    p.typeFlags = kSocketTypeUdp | (framed ? kNetFraming : 0);
    p.largestPayload = 512;
    p.receiveSize = kDatagramSize;
    return p;
}

// The framed UDP receiver ends on a bad datagram: open it anew.
void OpenUdpReceiver()
{
    if (s_udpReceiver.serial != 0) {
        ovolNetClose(s_udpReceiver);
        static OvolNetHandle s_closing;
        s_closing = s_udpReceiver;
        PumpUntil([] { return ovolNetGetState(s_closing) == kNetStateFree; }, 5000);
    }
    OvolNetOpenParams p = UdpParams(true);
    OvolNetAddress local;
    if (!OpenReady(p, &s_udpReceiver) || ovolNetGetLocalAddress(s_udpReceiver, &local, &s_udpPort) != 0) {
        qv_fuzz::Fail("net_module", "the framed UDP object could not be opened");
    }
}

void Start()
{
    static const bool s_started = [] {
        OvolStartupParams params{&FuzzAlloc, &std::free, 0, 0, 0};
        P2PSetLocalUdpPort(0);
        OvolNetStartParams net{&OnEvent, 8, -1};
        if (ovolStartup(&params) != 0 || ovolNetStartup(&net) != 0) {
            qv_fuzz::Fail("net_module", "the net module did not start");
        }
        OvolNetOpenParams lp;
        lp.typeFlags = kSocketTypeTcp | kNetFraming;
        lp.largestPayload = kStreamPayload;
        lp.receiveSize = kStreamPayload;
        OvolNetAddress local;
        if (!OpenReady(lp, &s_listener) || ovolNetGetLocalAddress(s_listener, &local, &s_listenerPort) != 0) {
            qv_fuzz::Fail("net_module", "the framed listener could not be opened");
        }
        OpenUdpReceiver();
        if (!OpenReady(UdpParams(false), &s_udpSender)) {
            qv_fuzz::Fail("net_module", "the UDP sender could not be opened");
        }
        return true;
    }();
    (void)s_started;
}

// Up to four writes: the second byte's bits give the cut points within the body.
int SplitWrites(const uint8_t* body, size_t size, uint8_t cuts, size_t offsets[5])
{
    int n = 0;
    offsets[n++] = 0;
    for (int k = 0; k < 3 && size > 0; ++k) {
        const size_t at = size * size_t((cuts >> (2 * k)) & 3) / 4;
        if (at > offsets[n - 1]) {
            offsets[n++] = at;
        }
    }
    offsets[n] = size;
    (void)body;
    return n;
}

struct Received {
    size_t bytes = 0;
    size_t largest = 0;
};

// Takes every message that waits; the time of the last one seen.
void Drain(OvolNetHandle h, Received* got, uint32_t* lastSeen)
{
    static uint8_t buffer[4096];
    for (;;) {
        const int n = ovolNetRecv(h, buffer, sizeof(buffer), kNetMessageOrdinary | kNetMessageTrailing);
        if (n <= 0) {
            return;
        }
        got->bytes += size_t(n);
        got->largest = got->largest > size_t(n) ? got->largest : size_t(n);
        *lastSeen = host::GetTickCountMs();
    }
}

void Settle(OvolNetHandle h, Received* got, bool (*ended)())
{
    const uint32_t start = host::GetTickCountMs();
    uint32_t lastSeen = start;
    while (host::GetTickCountMs() - lastSeen < kSettleMs && host::GetTickCountMs() - start < kCaseLimitMs) {
        ovolPump();
        Drain(h, got, &lastSeen);
        if (ended()) {
            break;
        }
        host::Sleep(1);
    }
    Drain(h, got, &lastSeen);
}

bool Ended()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_ended;
}

void FuzzStream(const uint8_t* body, size_t size, uint8_t cuts)
{
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_accepted = OvolNetHandle();
        s_ended = false;
    }
    OvolNetOpenParams cp;
    cp.typeFlags = kSocketTypeTcp;
    cp.largestPayload = kStreamPayload;
    cp.receiveSize = kStreamPayload;
    cp.address.publicAddress = kLoopback;
    cp.portId = s_listenerPort;
    static OvolNetHandle s_client;
    if (ovolNetOpen(&cp, &s_client) != 0) {
        qv_fuzz::Fail("net_module", "the raw client could not be opened");
    }
    const bool connected = PumpUntil(
        [] {
            std::lock_guard<std::mutex> lock(s_lock);
            return s_accepted.serial != 0 && ovolNetIsConnected(s_client) && ovolNetIsConnected(s_accepted);
        },
        5000);
    if (!connected) {
        qv_fuzz::Fail("net_module", "the raw client was not accepted");
    }
    OvolNetHandle accepted;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        accepted = s_accepted;
    }
    size_t offsets[5];
    const int writes = SplitWrites(body, size, cuts, offsets);
    for (int w = 0; w < writes; ++w) {
        const uint32_t n = uint32_t(offsets[w + 1] - offsets[w]);
        if (n > 0 && ovolNetSend(s_client, body + offsets[w], n, kNetMessageOrdinary) != int(n)) {
            break; // the accepted side may have ended the stream already
        }
        ovolPump();
    }
    Received got;
    Settle(accepted, &got, &Ended);
    if (got.largest > kStreamPayload) {
        qv_fuzz::Fail("net_module", "a stream message longer than the object's limit was handed out");
    }
    if (got.bytes > size) {
        qv_fuzz::Fail("net_module", "the stream handed out more bytes than were sent");
    }
    static OvolNetHandle s_closing[2];
    s_closing[0] = s_client;
    s_closing[1] = accepted;
    ovolNetClose(s_client);
    ovolNetClose(accepted);
    if (!PumpUntil(
            [] {
                return ovolNetGetState(s_closing[0]) == kNetStateFree && ovolNetGetState(s_closing[1]) == kNetStateFree;
            },
            5000)) {
        qv_fuzz::Fail("net_module", "the stream's objects did not close");
    }
}

bool UdpReceiverEnded()
{
    const int state = ovolNetGetState(s_udpReceiver);
    return state != kNetStateReady;
}

// Datagrams can arrive after their case has settled, on a loaded machine: the totals are kept
// over the receiver's life, so a late one counts against the case that sent it.
size_t s_udpSent = 0;
size_t s_udpGot = 0;

void FuzzDatagrams(const uint8_t* body, size_t size, uint8_t cuts)
{
    size_t offsets[5];
    const int writes = SplitWrites(body, size, cuts, offsets);
    OvolNetAddress to;
    to.publicAddress = kLoopback;
    for (int w = 0; w < writes; ++w) {
        uint32_t n = uint32_t(offsets[w + 1] - offsets[w]);
        n = n < kDatagramSize ? n : kDatagramSize;
        if (n > 0 && ovolNetSendTo(s_udpSender, body + offsets[w], n, kNetMessageOrdinary, to, s_udpPort) == int(n)) {
            s_udpSent += n;
        }
    }
    Received got;
    Settle(s_udpReceiver, &got, &UdpReceiverEnded);
    s_udpGot += got.bytes;
    if (got.largest > kDatagramSize) {
        qv_fuzz::Fail("net_module", "a datagram message longer than the receive size was handed out");
    }
    if (s_udpGot > s_udpSent) {
        qv_fuzz::Fail("net_module", "the datagrams handed out more bytes than were sent");
    }
    if (UdpReceiverEnded()) {
        OpenUdpReceiver(); // a new port: what was still under way to the old one is lost
        s_udpSent = s_udpGot = 0;
    }
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    return {
        {0, 0x1B, 3, 'o', 'n', 'e', 0x80, 0x03, 't', 'w', 'o', 0xC0, 0, 0, 2, 'h', 'i'},
        {0, 0x00, 0x81, 0x00},
        {0, 0x39, 0xF0, 'a'},
        {0, 0x24, 0xE0, 0, 0, 1, 'a'},
        {0, 0x00, 0xC0, 0x01, 0x00, 0x00, 'a'},
        {1, 0x00, 2, 'o', 'k', 1, 'x'},
        {1, 0x1B, 5, 'h', 'e', 'l', 'l', 'o', 0x80, 0x02, 'a', 'b'},
        {1, 0x00, 9, 'a'},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    if (size < 2) {
        return 0;
    }
    const uint8_t* body = data + 2;
    const size_t bodySize = size - 2 < 8192 ? size - 2 : 8192;
    if ((data[0] & 1) == 0) {
        FuzzStream(body, bodySize, data[1]);
    } else {
        FuzzDatagrams(body, bodySize, data[1]);
    }
    return 0;
}
