#pragma once

#include <cstddef>
#include <cstdint>

// The network library's socket layer: a table of 64 sockets named by index. UDP (1) and TCP (17)
// entries are operating-system sockets; P2P datagram (2) and P2P stream (18) sockets share the
// one UDP socket of the peer-to-peer layer and are told apart by port ids. Failures answer -1 and
// leave a Windows Sockets number for SocketGetLastError.

// 12 bytes on the wire and in memory: addresses and ports in network byte order.
struct OvolNetAddress {
    uint32_t publicAddress = 0;
    uint32_t privateAddress = 0;
    uint16_t publicPort = 0;
    uint16_t privatePort = 0;
};

bool OvolNetCompareAddress(const OvolNetAddress& a, const OvolNetAddress& b);

constexpr int kSocketTableSize = 64;
constexpr uint8_t kSocketTypeUdp = 1, kSocketTypeP2PDatagram = 2, kSocketTypeTcp = 17, kSocketTypeP2PStream = 18;
constexpr uint8_t kSecurityMac = 0x01, kSecurityEncrypt = 0x02;
constexpr uint16_t kP2PUdpPort = 3594;

struct SocketIndexSet {
    int count = 0;
    int indexes[kSocketTableSize] = {};
};

// Needs ovolStartup (all memory comes through the library allocator).
int SocketStartup();
int SocketCleanup();
bool SocketIsStarted();
int SocketCreate(int type);
int SocketBind(int index, const OvolNetAddress* address, uint16_t port);
int SocketListen(int index, int backlog);
int SocketAccept(int index, OvolNetAddress* address, uint16_t* port);
int SocketConnect(int index, const OvolNetAddress* address, uint16_t port);
int SocketSelect(SocketIndexSet* writeSet, SocketIndexSet* exceptSet, uint32_t timeoutMs);
int SocketClose(int index);
int SocketSend(int index, const void* data, int length);
int SocketRecv(int index, void* buffer, int size);
int SocketSendTo(int index, const void* data, int length, const OvolNetAddress* address, uint16_t port);
int SocketRecvFrom(int index, void* buffer, int size, OvolNetAddress* address, uint16_t* port);
int SocketGetLocalAddress(int index, OvolNetAddress* address, uint16_t* port);
int SocketGetPeerAddress(int index, OvolNetAddress* address, uint16_t* port);
int SocketSetNonBlocking(int index);
// Both answer 0 for the peer-to-peer types, which have no system socket of their own.
int SocketSetReuseAddress(int index);
int SocketSetNoDelay(int index);
int SocketEnableMac(int index);
int SocketEnableEncryption(int index);
// The most bytes any read of a peer-to-peer socket will ask for (its receive ring's room): a packet
// longer than that could never be taken, so it is dropped instead of holding up the queue.
void SocketSetLargestRead(int index, uint32_t bytes);
bool SocketWouldBlock();
// The socket's pending error in Winsock numbering (a peer-to-peer socket: the last socket error).
int SocketGetError(int index);
bool SocketIsP2P(int index);
// Read and cleared; 0 when nothing is stored.
int SocketGetLastError();
void SocketSetLastError(int code);

// The match keys: 8 bytes of MAC key, 16 of cipher key, both
// from the system's random source. They travel to the peer only over the service's TLS call.
uint32_t ovolNetGenerateKeys(uint8_t macKey[8], uint8_t cipherKey[16]);
uint32_t ovolNetSetKeys(const uint8_t macKey[8], const uint8_t cipherKey[16]);
uint32_t ovolNetClearKeys();
// Whether keys are installed (any byte of the cipher key set).
bool ovolNetHasKeys();
