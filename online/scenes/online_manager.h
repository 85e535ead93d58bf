#pragma once

#include <cstdint>

#include "online/ovol/net_module.h"

// The game's one owner of the network library: starts and stops it with its device and net
// modules, keeps the device state, and carries the battle's messages over the one match socket (a
// framed, encrypted peer-to-peer stream).
class COnlineManager {
public:
    COnlineManager() = default;
    virtual ~COnlineManager();

    // 1 when started (or already started); 0 when a step failed, everything started before it
    // stopped again so that a later Start can succeed.
    int Start();
    void Stop();
    int Update();
    int OpenDevice();
    int CloseDevice();
    int GetDeviceState() const { return m_deviceState; }
    // listen: the accepting side (zero address, port id 3594); else the peer set below.
    int OpenSocket(int listen);
    void CloseSocket();
    int NetSend(const void* data, uint32_t size);
    int NetReceive(void* buffer, uint32_t size);

    // The 16-byte probes of a stalled match: datagrams of their own beside the match socket, to
    // the probe object of the match's peer (port id peerPortId on its machine). Probes from the
    // peer are answered with byte 1 set whenever the match is read (NetReceive, ReceiveProbe), so
    // a peer that is stalled too still hears back; ReceiveProbe hands over the last answer, only
    // from the match socket's peer (0 when none came).
    int OpenProbes(uint16_t ownPortId, uint16_t peerPortId);
    void CloseProbes();
    int SendProbe(const void* data, uint32_t size);
    int ReceiveProbe(void* buffer, uint32_t size);
    void ServiceProbes();

    void SetPeer(const OvolNetAddress& address, uint16_t portId);
    OvolNetHandle GetMatchSocket() const { return m_matchSocket; }
    bool IsSocketOpen() const { return m_socketOpen == 1; }

    // Event bits: 4 connected, 8 an accepted connection is the match socket, 16 connecting failed.
    void SetEventBit(uint32_t bit) { m_eventBits |= bit; }
    void ClearEventBit(uint32_t bit) { m_eventBits &= ~bit; }
    bool TestEventBit(uint32_t bit) const { return (m_eventBits & bit) != 0; }
    void ClearEventBits() { m_eventBits = 0; }
    // Started steps: 1 library, 2 device module, 4 device opened, 8 net module, 16 all done.
    void SetStartedStep(uint32_t bit) { m_startedSteps |= bit; }
    void ClearStartedStep(uint32_t bit) { m_startedSteps &= ~bit; }
    uint32_t GetStartedSteps() const { return m_startedSteps; }

    // The library's callbacks.
    static int DeviceCallback(uint32_t eventType, uint32_t argument, uint32_t reserved);
    static int NetCallback(uint32_t eventType, int32_t result, const OvolNetEvent* event);

private:
    int m_deviceState = 0; // 0 stopped or starting, 1 ready, 2 failed
    uint32_t m_eventBits = 0;
    uint32_t m_startedSteps = 0;
    OvolNetHandle m_matchSocket;
    OvolNetAddress m_peerAddress;
    uint16_t m_peerPortId = 0;
    OvolNetOpenParams m_openParams;
    int m_socketOpen = 0;
    bool m_listening = false;
    OvolNetHandle m_probes;
    uint16_t m_probePeerPortId = 0;
    bool m_probesOpen = false;
    bool m_hasProbeAnswer = false;
    uint8_t m_probeAnswer[16] = {};
};

constexpr int kMatchProbeBytes = 16, kMatchProbeAnswerAt = 1;

constexpr uint32_t kOnlineEventConnected = 4, kOnlineEventAccepted = 8, kOnlineEventConnectFailed = 16;
constexpr uint32_t kOnlineStepLibrary = 1, kOnlineStepDeviceModule = 2, kOnlineStepDeviceOpen = 4,
                   kOnlineStepNetModule = 8, kOnlineStepDone = 16;

COnlineManager& GetOnlineManager();
// The online-started flag the frame step reads.
bool IsOnlineNetworkStarted();
void UpdateOnlineManager();
// Tests: stops the library when started and clears the manager.
void ResetOnlineManager();
