#pragma once

#include <cstddef>
#include <cstdint>

// IPv4 UDP and TCP sockets for the network library, over POSIX sockets. Addresses and ports are
// in network byte order, as the library keeps them. Failures answer -1 and leave the reason as a
// Windows Sockets error number (10035 would block, 10054 reset, ...) for LastSocketErrorCode.
namespace host {

using OsSocket = int;
constexpr OsSocket kNoSocket = -1;

enum class SocketKind { kUdp, kTcp };

// The Windows Sockets numbers the library reports.
enum : int {
    kWsaEintr = 10004,
    kWsaEbadf = 10009,
    kWsaEacces = 10013,
    kWsaEfault = 10014,
    kWsaEinval = 10022,
    kWsaEmfile = 10024,
    kWsaEwouldblock = 10035,
    kWsaEinprogress = 10036,
    kWsaEalready = 10037,
    kWsaEnotsock = 10038,
    kWsaEmsgsize = 10040,
    kWsaEafnosupport = 10047,
    kWsaEaddrinuse = 10048,
    kWsaEaddrnotavail = 10049,
    kWsaEnetdown = 10050,
    kWsaEnetunreach = 10051,
    kWsaEconnaborted = 10053,
    kWsaEconnreset = 10054,
    kWsaEnobufs = 10055,
    kWsaEisconn = 10056,
    kWsaEnotconn = 10057,
    kWsaEtimedout = 10060,
    kWsaEconnrefused = 10061,
    kWsaEhostunreach = 10065,
};

// The calling thread's last socket failure in Windows Sockets numbering (0 when none).
int LastSocketErrorCode();

OsSocket OpenSocket(SocketKind kind);
int CloseSocket(OsSocket s);
int SetSocketReuseAddress(OsSocket s);
// Sends to a broadcast address allowed (UDP).
int SetSocketBroadcast(OsSocket s);
int SetSocketNonBlocking(OsSocket s);
int SetSocketNoDelay(OsSocket s);
int BindSocket(OsSocket s, uint32_t address, uint16_t port);
int ListenSocket(OsSocket s, int backlog);
OsSocket AcceptSocket(OsSocket s, uint32_t* address, uint16_t* port);
int ConnectSocket(OsSocket s, uint32_t address, uint16_t port);
int ShutdownSocketSend(OsSocket s);
int SendSocket(OsSocket s, const void* data, size_t length);
int RecvSocket(OsSocket s, void* buffer, size_t size);
int SendToSocket(OsSocket s, const void* data, size_t length, uint32_t address, uint16_t port);
// A refused earlier datagram (ICMP port unreachable) reads as the reset the Windows stack reports.
int RecvFromSocket(OsSocket s, void* buffer, size_t size, uint32_t* address, uint16_t* port);
// 1 readable (or writable), 0 timed out, -1 failed (a closed socket).
int WaitSocketReadable(OsSocket s, uint32_t timeoutMs);
int WaitSocketWritable(OsSocket s, uint32_t timeoutMs, bool* failed);
int GetSocketName(OsSocket s, uint32_t* address, uint16_t* port);
int GetSocketPeer(OsSocket s, uint32_t* address, uint16_t* port);
// SO_ERROR in Windows Sockets numbering, or -1.
int GetSocketPendingError(OsSocket s);
// The local address of the interface the system would send to destination through (0: the default
// route), 0 when there is none.
uint32_t BestInterfaceAddress(uint32_t destination);
uint32_t ParseIpv4(const char* text); // network order; 0 for a bad text

} // namespace host
