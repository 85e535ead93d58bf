/*
 * Brings a peer-to-peer network library up and down in stages and carries one match connection
 * over it, with a datagram object beside it for probes. A single manager object in this file holds
 * the state, and the library's callbacks write their results into it as event bits, a device state
 * and a socket handle. Start must succeed before sockets are opened, SetPeer must precede a
 * connecting OpenSocket, and UpdateOnlineManager pumps the library while it is started. Reading
 * the match also services the probes, so the peer gets its answers without a separate call.
 */
#include "online/scenes/online_manager.h"

#include <cstring>

#include "online/ovol/ovol_core.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"

namespace {

// The fourteenth arena: the library's worker threads allocate and free through it while it runs.
constexpr int kOnlineMemoryArena = 13;
// The listener, the match socket, the probes of a stalled match, and room for objects still
// closing beside them (the match window's datagram object, a socket opened again).
constexpr int kMatchObjectCount = 6;
constexpr int kMatchThreadPriority = -1;
constexpr ovgl::AllocationRecord kOnlineRecord{ovgl::kTagProgram, 0, 0};

// The callbacks receive no object pointer, so they write to this instance by name. Its destructor
// calls Stop at program exit.
COnlineManager s_manager;
bool s_onlineStarted = false;
ovgl::IMemoryAllocator* s_allocator = nullptr;

// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
void Log(const char* text)
{
    GetErrLogFile().WriteLine(FormatScratchString(GetScratchRing(), "%s", text));
}

// Yields null until Start has chosen the arena and again after Stop. A request for 0 bytes is
// raised to 4, so the arena is not asked for an empty block.
void* OnlineAlloc(uint32_t alignment, uint32_t size)
{
    if (s_allocator == nullptr) {
        return nullptr;
    }
    return s_allocator->AllocAligned(size == 0 ? 4 : size, alignment, &kOnlineRecord);
}

void OnlineFree(void* pointer)
{
    if (pointer != nullptr && s_allocator != nullptr) {
        s_allocator->Free(pointer);
    }
}

// Swaps the two bytes, for example 0x1234 becomes 0x3412. The cast drops the bits that the left
// shift pushes above 16.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

} // namespace

COnlineManager::~COnlineManager()
{
    Stop();
}

// Returns 1 at once when already started. Each step is recorded only after it succeeded, which
// tells Stop what to undo: if the net module fails, the library and device module bits are set, so
// Stop cleans up those two and skips the net module.
int COnlineManager::Start()
{
    if (s_onlineStarted) {
        return 1;
    }
    m_openParams = OvolNetOpenParams{};
    m_openParams.address = m_peerAddress;
    m_openParams.portId = m_peerPortId;
    m_openParams.typeFlags = kSocketTypeP2PStream | kNetFraming;
    m_openParams.largestPayload = 1024;
    m_openParams.receiveSize = 2048;
    m_openParams.workBufferSize = 0x6000;
    m_openParams.securityFlags = kNetSecMac | kNetSecEncrypt;
    m_eventBits = 0;
    m_startedSteps = 0;
    m_deviceState = 0;
    // Must be set before ovolStartup, because OnlineAlloc returns null without it.
    s_allocator = ovgl::GetMemoryArena(kOnlineMemoryArena);

    OvolStartupParams library{&OnlineAlloc, &OnlineFree, 0xFFFFFFFFu, 0, 0x12345678u};
    if (ovolStartup(&library) != 0) {
        Log("net startup error\n");
        Stop();
        return 0;
    }
    SetStartedStep(kOnlineStepLibrary);
    OvolDeviceParams device{&DeviceCallback};
    if (ovolDeviceStartup(&device) != 0) {
        Log("net device startup error\n");
        Stop();
        return 0;
    }
    SetStartedStep(kOnlineStepDeviceModule);
    OvolNetStartParams net{&NetCallback, kMatchObjectCount, kMatchThreadPriority};
    if (ovolNetStartup(&net) != 0) {
        Log("net module startup error\n");
        // Undone at once: left half started, the next Start would fail for good at its first step.
        Stop();
        return 0;
    }
    SetStartedStep(kOnlineStepNetModule);
    SetStartedStep(kOnlineStepDone);
    s_onlineStarted = true;
    return 1;
}

// Undoes the recorded steps in the reverse order of Start. With nothing recorded it returns early,
// so repeated calls and the destructor do no harm. The peer set by SetPeer is kept.
void COnlineManager::Stop()
{
    if (m_startedSteps == 0 && !s_onlineStarted) {
        return;
    }
    ClearStartedStep(kOnlineStepDone);
    m_probesOpen = false; // the library's cleanup frees every object
    if ((m_startedSteps & kOnlineStepNetModule) != 0) {
        ovolNetCleanup();
        ClearStartedStep(kOnlineStepNetModule);
    }
    if ((m_startedSteps & kOnlineStepDeviceModule) != 0) {
        ovolDeviceCleanup();
        ClearStartedStep(kOnlineStepDeviceModule);
    }
    if ((m_startedSteps & kOnlineStepLibrary) != 0) {
        ovolCleanup();
        ClearStartedStep(kOnlineStepLibrary);
    }
    s_onlineStarted = false;
    m_eventBits = 0;
    m_startedSteps = 0;
    m_socketOpen = 0;
    m_matchSocket = OvolNetHandle{};
    // Dropped only after the cleanups: OnlineFree ignores pointers once this is null, so memory
    // released later would stay allocated.
    s_allocator = nullptr;
}

int COnlineManager::Update()
{
    ovolPump();
    return 0;
}

int COnlineManager::OpenDevice()
{
    // Cleared before the open, so that a state reported by DeviceCallback during the call is not
    // overwritten.
    m_deviceState = 0;
    Log("net device b\n");
    uint32_t rc = ovolDeviceOpen(nullptr);
    Log("net device e\n");
    if (rc != 0) {
        Log("net device error\n");
        return 0;
    }
    SetStartedStep(kOnlineStepDeviceOpen);
    return 1;
}

int COnlineManager::CloseDevice()
{
    if (ovolDeviceClose() != 0) {
        return 0;
    }
    ClearStartedStep(kOnlineStepDeviceOpen);
    return 1;
}

void COnlineManager::SetPeer(const OvolNetAddress& address, uint16_t portId)
{
    m_peerAddress = address;
    m_peerPortId = portId;
}

// A listener uses an empty address and the fixed port with its bytes swapped; otherwise the peer
// from SetPeer is used. That peer port is passed on unswapped, so SetPeer must be given it in the
// byte order the library takes.
int COnlineManager::OpenSocket(int listen)
{
    OvolNetAddress address = m_peerAddress;
    uint16_t portId = m_peerPortId;
    if (listen != 0) {
        address = OvolNetAddress{};
        portId = Net16(kP2PUdpPort);
    }
    m_openParams.address = address;
    m_openParams.portId = portId;
    // Set before the open, since NetCallback reads it to tell a listener's ready event from a
    // finished connect.
    m_listening = listen != 0;
    Log("net socket open b\n");
    uint32_t rc = ovolNetOpen(&m_openParams, &m_matchSocket);
    Log("net socket open e\n");
    if (rc != 0) {
        Log("net socket open error\n");
        return 0;
    }
    m_socketOpen = 1;
    return 1;
}

void COnlineManager::CloseSocket()
{
    if (m_socketOpen == 0) {
        return;
    }
    Log("net socket close b\n");
    uint32_t rc = ovolNetClose(m_matchSocket);
    Log("net socket close e\n");
    if (rc != 0) {
        Log("net socket close error\n");
        // The socket still counts as open here, so a later call tries the close again.
        return;
    }
    m_socketOpen = 0;
}

int COnlineManager::NetSend(const void* data, uint32_t size)
{
    return ovolNetSend(m_matchSocket, data, size, kNetMessageOrdinary);
}

int COnlineManager::NetReceive(void* buffer, uint32_t size)
{
    // The peer's probes are answered whenever the match is read, stalled or not.
    ServiceProbes();
    return ovolNetRecv(m_matchSocket, buffer, size, kNetMessageOrdinary);
}

int COnlineManager::OpenProbes(uint16_t ownPortId, uint16_t peerPortId)
{
    // Closes an earlier probe object first, since only one handle is kept.
    CloseProbes();
    OvolNetOpenParams params;
    params.portId = ownPortId;
    params.typeFlags = kSocketTypeP2PDatagram;
    params.largestPayload = 64;
    params.receiveSize = 256;
    if (ovolNetOpen(&params, &m_probes) != 0) {
        Log("net probe open error\n");
        return 0;
    }
    m_probePeerPortId = peerPortId;
    m_probesOpen = true;
    // An answer left from earlier probes must not be handed out for the new ones.
    m_hasProbeAnswer = false;
    return 1;
}

void COnlineManager::CloseProbes()
{
    if (m_probesOpen) {
        ovolNetClose(m_probes);
        m_probesOpen = false;
    }
}

// Returns -1 unless both the probes and the match socket are open and the peer's address is known.
// The address comes from the live match connection, but the port is the one given to OpenProbes.
int COnlineManager::SendProbe(const void* data, uint32_t size)
{
    OvolNetAddress peer;
    uint16_t unused = 0;
    if (!m_probesOpen || m_socketOpen == 0 || ovolNetGetPeerAddress(m_matchSocket, &peer, &unused) != 0) {
        return -1;
    }
    return ovolNetSendTo(m_probes, data, size, kNetMessageOrdinary, peer, m_probePeerPortId);
}

void COnlineManager::ServiceProbes()
{
    OvolNetAddress peer;
    uint16_t unused = 0;
    if (!m_probesOpen || m_socketOpen == 0 || ovolNetGetPeerAddress(m_matchSocket, &peer, &unused) != 0) {
        return;
    }
    uint8_t packet[64];
    OvolNetAddress from;
    uint16_t fromPortId = 0;
    // Reads until a receive returns something other than exactly one probe's length, be it nothing
    // waiting, an error or another size.
    while (ovolNetRecvFrom(m_probes, packet, sizeof(packet), kNetMessageOrdinary, &from, &fromPortId) ==
           kMatchProbeBytes) {
        // Only the match's peer is answered or heard.
        const bool fromPeer = (from.publicAddress == peer.publicAddress && from.publicPort == peer.publicPort) ||
                              (peer.privateAddress != 0 && from.publicAddress == peer.privateAddress &&
                               from.publicPort == peer.privatePort);
        if (!fromPeer) {
            continue;
        }
        // This byte is 0 in a question and nonzero in an answer. Only the latest answer is kept.
        if (packet[kMatchProbeAnswerAt] != 0) {
            std::memcpy(m_probeAnswer, packet, kMatchProbeBytes);
            m_hasProbeAnswer = true;
            continue;
        }
        // Marked before it is echoed, so the peer stores it instead of answering it again, which
        // would bounce it back and forth endlessly.
        packet[kMatchProbeAnswerAt] = 1;
        ovolNetSendTo(m_probes, packet, kMatchProbeBytes, kNetMessageOrdinary, from, fromPortId);
    }
}

// Hands out each stored answer once. It returns 0 when there is none or the buffer is too small,
// and in the latter case the answer stays for a later call.
int COnlineManager::ReceiveProbe(void* buffer, uint32_t size)
{
    ServiceProbes();
    if (!m_hasProbeAnswer || size < uint32_t(kMatchProbeBytes)) {
        return 0;
    }
    std::memcpy(buffer, m_probeAnswer, kMatchProbeBytes);
    m_hasProbeAnswer = false;
    return kMatchProbeBytes;
}

int COnlineManager::DeviceCallback(uint32_t eventType, uint32_t argument, uint32_t)
{
    if (eventType == 1) {
        s_manager.m_deviceState = argument != 0 ? 2 : 1;
    } else if (eventType == 2 || eventType == 3) {
        s_manager.m_deviceState = 0;
    }
    return 0;
}

int COnlineManager::NetCallback(uint32_t eventType, int32_t result, const OvolNetEvent* event)
{
    switch (eventType) {
    case kNetEventReady:
        // Only the match socket's own connect counts: the listening object's ready event is not a
        // connection, and neither is any other object's.
        if (event == nullptr || event->handle.serial != s_manager.m_matchSocket.serial ||
            event->handle.index != s_manager.m_matchSocket.index) {
            break;
        }
        if (result < 0) {
            s_manager.SetEventBit(kOnlineEventConnectFailed);
        } else if (!s_manager.m_listening) {
            s_manager.SetEventBit(kOnlineEventConnected);
        }
        break;
    case kNetEventClosed:
        s_manager.ClearEventBit(kOnlineEventConnected);
        break;
    case kNetEventAccepted:
        if (event != nullptr) {
            // From here NetSend, NetReceive and CloseSocket work on the accepted connection
            // instead of the listening object.
            s_manager.m_matchSocket = event->newHandle;
            s_manager.SetEventBit(kOnlineEventAccepted);
        }
        break;
    default:
        break; // 3, 5, 6 and 7 come from worker threads and mean nothing here
    }
    return 0;
}

COnlineManager& GetOnlineManager()
{
    return s_manager;
}

bool IsOnlineNetworkStarted()
{
    return s_onlineStarted;
}

void UpdateOnlineManager()
{
    if (s_onlineStarted) {
        s_manager.Update();
    }
}

void ResetOnlineManager()
{
    s_manager.Stop();
    // Stop leaves the peer in place, so it is cleared here to keep the next connect from reusing
    // it.
    s_manager.SetPeer(OvolNetAddress{}, 0);
}
