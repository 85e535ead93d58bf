#pragma once

#include <cstddef>
#include <cstdint>

#include "host/net_socket.h"
#include "host/thread.h"
#include "online/ovol/ovol_socket.h"

// Shared between the socket layer, the peer-to-peer layer and the stream protocol. Everything
// here is guarded by the P2P lock (recursive): the receive thread, the socket workers and the
// window thread all come through it.

struct SocketTableEntry {
    host::OsSocket osSocket; // kNoSocket: free
    uint32_t connectionId;
    uint32_t deliveredPosition;
    uint16_t localPortId; // network order
    uint8_t type;
    uint8_t security;
    uint32_t largestRead; // the most any read of the socket asks for; 0 until its owner says
};

constexpr int kP2PHeaderDatagram = 8, kP2PHeaderStream = 16;
constexpr int kSaltBytes = 8, kMacBytes = 8;
constexpr int kMaxDatagram = 65507;
constexpr int kReceiveBufferBytes = 65508;
constexpr uint32_t kMaxUnacked = 65491;
constexpr int kResendSegment = 1008;
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10;
// Bounds of what waits unread: a flooding peer must not exhaust memory.
constexpr int kMaxQueuedPackets = 512;
constexpr size_t kMaxQueuedBytes = 4u << 20;

enum P2PState : uint8_t {
    kClosed = 0,
    kListen,
    kSynReceived,
    kSynSent,
    kEstablished,
    kFinWait1,
    kFinWait2,
    kClosing,
    kTimeWait,
    kCloseWait,
    kLastAck,
};

struct P2PConnection {
    P2PConnection* next;
    uint32_t ownerId;
    uint32_t lastSendTime;
    uint32_t stateTime;
    uint32_t peerAcknowledged;
    uint32_t sendBase;
    uint32_t receiveNext;
    uint32_t receiveStart; // the peer's first sequence: where the reader's count of delivered bytes starts
    OvolNetAddress peer;
    uint16_t peerPortId;
    uint16_t localPortId;
    uint8_t security;
    uint8_t state;
    uint8_t* buffer; // kMaxUnacked bytes; none for a listen record
    uint32_t unacknowledged;
};

struct P2PReceivedPacket {
    P2PReceivedPacket* next;
    uint32_t sequence;
    uint32_t sourceAddress;
    uint16_t sourcePort;
    uint8_t* bytes;
    uint32_t length;
};

constexpr int kRetiredReceiveThreads = 4;

struct P2PSharedSocket {
    host::CriticalSection lock;
    host::ThreadHandle* receiveThread;
    // Receive threads of UDP sockets since closed, on their way out; joined when the layer stops
    // or when a later socket finds them ended. Each serves the generation it was started for.
    host::ThreadHandle* retiredThreads[kRetiredReceiveThreads];
    uint32_t udpGeneration;
    host::OsSocket udp;
    int useCount;
    P2PReceivedPacket* queueHead;
    P2PReceivedPacket* queueTail;
    int queuedPackets;
    size_t queuedBytes;
    P2PConnection* connections;
    uint32_t connectionIdCounter;
    uint32_t publicAddress;
    uint16_t publicPort;
    uint16_t localUdpPort;  // network order
    uint16_t portIdCounter; // host order, 0xC000 ... 0xFFFF
};

SocketTableEntry* SocketEntry(int index); // none for a bad or free index
SocketTableEntry* SocketTable();
int RegisterOsSocket(host::OsSocket s, uint8_t type);
P2PSharedSocket& SharedSocket();

// The peer-to-peer layer.
int P2POpenSharedSocket(int type);
void P2PReleaseSharedSocket();
int P2PAllocatePortId(int index, uint16_t portId);
int P2PSendDatagram(int index, const void* data, int length, const OvolNetAddress& peer, uint16_t portId);
int SocketRecvFromExP2P(int index, void* buffer, int size, OvolNetAddress* address, uint16_t* portId);
int P2PCloseSocket(int index);
int P2PGetSelfAddress(OvolNetAddress* address, uint16_t* portId);
int P2PGetSocketAddress(int index, OvolNetAddress* address, uint16_t* portId);
int P2PGetPeerAddress(int index, OvolNetAddress* address, uint16_t* portId);
// header: 8 or 16 bytes as built; answers the payload length sent (0 for control) or -1.
int _SocketP2PSendTo(const uint8_t* header, const uint8_t* payload, int length, const OvolNetAddress& to);
void _SocketP2PHandleReceiveData(const uint8_t* data, int length, uint32_t address, uint16_t port);
// One received datagram through the checks and to its reader or connection.
void P2PDispatchDatagram(const uint8_t* data, int length, uint32_t address, uint16_t port);
void P2PFreeAll();

// The stream protocol.
P2PConnection* FindOwnedConnection(uint32_t ownerId);
bool P2PMatchConnection(const P2PConnection& c, const uint8_t* packet, uint32_t address, uint16_t port);
void P2PHandleStreamPacket(const uint8_t* data, int length, uint32_t address, uint16_t port);
void P2PTickConnection(P2PConnection* c);
int P2PListen(int index);
int P2PAccept(int index, OvolNetAddress* address, uint16_t* portId);
int P2PConnect(int index, const OvolNetAddress& peer, uint16_t portId);
int P2PPollSocket(SocketIndexSet* writeSet, SocketIndexSet* exceptSet);
int P2PStreamSend(int index, const void* data, int length);
int P2PStreamRecv(int index, void* buffer, int size);
void P2PCloseStream(SocketTableEntry& entry);
void _SocketP2PDestroyConnection(P2PConnection* c);

// Packet security: keys, per-packet keys and MACs.
bool PacketCryptoStart();
void PacketCryptoStop();
// Protects [region, region + length) in place: encrypt with the salt's key.
bool EncryptPacketBody(const uint8_t salt[kSaltBytes], uint8_t* data, size_t length);
bool DecryptPacketBody(const uint8_t salt[kSaltBytes], uint8_t* data, size_t length);
bool ComputePacketMac(uint8_t out[kMacBytes], const uint8_t* data, size_t length);
bool VerifyPacketMac(const uint8_t expected[kMacBytes], const uint8_t* data, size_t length);
bool FillSalt(uint8_t salt[kSaltBytes]);
// Whether a received packet's payload passes the protection its flags name (true without a MAC).
bool P2PPayloadAuthentic(const uint8_t* data, int length);

// Tests: the UDP port of the shared socket (host order; 0 lets the system choose) and a filter
// that sees every datagram sent, answering false to drop it.
void P2PSetLocalUdpPort(uint16_t port);
uint16_t P2PGetBoundUdpPort(); // host order, 0 when closed
using P2PSendFilter = bool (*)(const uint8_t* data, int length);
void P2PSetSendFilter(P2PSendFilter filter);
