/*
 * Wraps the POSIX socket calls so that failures come back as -1 with a Windows Sockets number kept
 * per thread. Wrappers hand a failed call to Fail, which translates errno through ToWsa and stores
 * it for LastSocketErrorCode. Addresses pass through MakeAddress unchanged, because they are
 * already in network order. The wait functions are built on poll and pair with the receive, send
 * and connect calls.
 */
#include "host/net_socket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {
namespace {

// Written on failure and not cleared by a success, so it tells something only right after a call
// that failed.
thread_local int t_lastError = 0;

// Errors without a case of their own become kWsaEinval. Zero stays zero, which
// GetSocketPendingError needs to report "no error".
int ToWsa(int e)
{
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return kWsaEintr;
    // A closed descriptor gives EBADF on POSIX; callers see the same number as for a handle that
    // is not a socket.
    case EBADF:
        return kWsaEnotsock;
    case EACCES:
    case EPERM:
        return kWsaEacces;
    case EFAULT:
        return kWsaEfault;
    case EINVAL:
        return kWsaEinval;
    case EMFILE:
    case ENFILE:
        return kWsaEmfile;
    case EAGAIN:
        return kWsaEwouldblock;
    case EINPROGRESS:
        return kWsaEinprogress;
    case EALREADY:
        return kWsaEalready;
    case ENOTSOCK:
        return kWsaEnotsock;
    case EMSGSIZE:
        return kWsaEmsgsize;
    case EAFNOSUPPORT:
        return kWsaEafnosupport;
    case EADDRINUSE:
        return kWsaEaddrinuse;
    case EADDRNOTAVAIL:
        return kWsaEaddrnotavail;
    case ENETDOWN:
        return kWsaEnetdown;
    case ENETUNREACH:
        return kWsaEnetunreach;
    case ECONNABORTED:
        return kWsaEconnaborted;
    case ECONNRESET:
    case EPIPE:
        return kWsaEconnreset;
    case ENOBUFS:
    case ENOMEM:
        return kWsaEnobufs;
    case EISCONN:
        return kWsaEisconn;
    case ENOTCONN:
        return kWsaEnotconn;
    case ETIMEDOUT:
        return kWsaEtimedout;
    case ECONNREFUSED:
        return kWsaEconnrefused;
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return kWsaEhostunreach;
    default:
        return kWsaEinval;
    }
}

// Must run straight after the failing call, since any later system call may overwrite errno.
int Fail()
{
    t_lastError = ToWsa(errno);
    return -1;
}

// No htons or htonl here: a port in host order would be sent with its bytes swapped.
sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = port;
    return a;
}

int SetOption(OsSocket s, int level, int name)
{
    int one = 1;
    return setsockopt(s, level, name, &one, sizeof(one)) == 0 ? 0 : Fail();
}

} // namespace

int LastSocketErrorCode()
{
    return t_lastError;
}

OsSocket OpenSocket(SocketKind kind)
{
    // Close-on-exec keeps the socket out of child programs; an inherited copy would hold the port
    // open after CloseSocket.
    int s = socket(AF_INET, (kind == SocketKind::kUdp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    return s >= 0 ? s : Fail();
}

int CloseSocket(OsSocket s)
{
    if (s < 0) {
        t_lastError = kWsaEnotsock;
        return -1;
    }
    // shutdown first: a thread waiting on the socket then sees it end.
    shutdown(s, SHUT_RDWR);
    return close(s) == 0 ? 0 : Fail();
}

int SetSocketReuseAddress(OsSocket s)
{
    return SetOption(s, SOL_SOCKET, SO_REUSEADDR);
}

int SetSocketBroadcast(OsSocket s)
{
    return SetOption(s, SOL_SOCKET, SO_BROADCAST);
}

int SetSocketNonBlocking(OsSocket s)
{
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        return Fail();
    }
    return 0;
}

int SetSocketNoDelay(OsSocket s)
{
    return SetOption(s, IPPROTO_TCP, TCP_NODELAY);
}

int BindSocket(OsSocket s, uint32_t address, uint16_t port)
{
    sockaddr_in a = MakeAddress(address, port);
    return bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 ? 0 : Fail();
}

int ListenSocket(OsSocket s, int backlog)
{
    return listen(s, backlog) == 0 ? 0 : Fail();
}

OsSocket AcceptSocket(OsSocket s, uint32_t* address, uint16_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    // The accepted socket does not take over close-on-exec or non-blocking mode from the listener
    // on Linux: the first is asked for here, the second needs SetSocketNonBlocking.
    int c = accept4(s, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC);
    if (c < 0) {
        return Fail();
    }
    if (address != nullptr) {
        *address = a.sin_addr.s_addr;
    }
    if (port != nullptr) {
        *port = a.sin_port;
    }
    return c;
}

// On a non-blocking socket a connection that has only started answers -1 with kWsaEinprogress.
// WaitSocketWritable then tells when it is settled and GetSocketPendingError how it ended.
int ConnectSocket(OsSocket s, uint32_t address, uint16_t port)
{
    sockaddr_in a = MakeAddress(address, port);
    return connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 ? 0 : Fail();
}

int ShutdownSocketSend(OsSocket s)
{
    return shutdown(s, SHUT_WR) == 0 ? 0 : Fail();
}

int SendSocket(OsSocket s, const void* data, size_t length)
{
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE and end the
    // process; now it fails with EPIPE, reported as kWsaEconnreset. The count may be less than
    // length.
    ssize_t n = send(s, data, length, MSG_NOSIGNAL);
    return n >= 0 ? int(n) : Fail();
}

// On a TCP socket, 0 for a non-empty buffer means the peer has ended its sending side.
int RecvSocket(OsSocket s, void* buffer, size_t size)
{
    ssize_t n = recv(s, buffer, size, 0);
    return n >= 0 ? int(n) : Fail();
}

int SendToSocket(OsSocket s, const void* data, size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in a = MakeAddress(address, port);
    ssize_t n = sendto(s, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return n >= 0 ? int(n) : Fail();
}

int RecvFromSocket(OsSocket s, void* buffer, size_t size, uint32_t* address, uint16_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    // MSG_DONTWAIT makes an empty queue answer kWsaEwouldblock at once, even on a blocking socket.
    ssize_t n = recvfrom(s, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) {
        // Saved so that the special case below tests the original error after Fail has stored the
        // general translation.
        int e = errno;
        Fail();
        if (e == ECONNREFUSED) {
            t_lastError = kWsaEconnreset;
        }
        return -1;
    }
    if (address != nullptr) {
        *address = a.sin_addr.s_addr;
    }
    if (port != nullptr) {
        *port = a.sin_port;
    }
    return int(n);
}

int WaitSocketReadable(OsSocket s, uint32_t timeoutMs)
{
    pollfd p{s, POLLIN, 0};
    // A timeout of 0xFFFFFFFF becomes -1, which poll takes as waiting without limit.
    int n = poll(&p, 1, int(timeoutMs));
    if (n < 0) {
        return Fail();
    }
    // poll reports a closed descriptor as an event, not as a failure, so it is turned into one
    // here.
    if (n > 0 && (p.revents & POLLNVAL) != 0) {
        t_lastError = kWsaEnotsock;
        return -1;
    }
    // An error or hang-up also counts as readable; the next receive call then gives the reason.
    return n > 0 ? 1 : 0;
}

int WaitSocketWritable(OsSocket s, uint32_t timeoutMs, bool* failed)
{
    pollfd p{s, POLLOUT, 0};
    int n = poll(&p, 1, int(timeoutMs));
    if (n < 0) {
        return Fail();
    }
    // Left unwritten when poll itself fails. A socket in error still returns 1, so a caller has to
    // look at this flag too.
    if (failed != nullptr) {
        *failed = n > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return n > 0 ? 1 : 0;
}

int GetSocketName(OsSocket s, uint32_t* address, uint16_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        return Fail();
    }
    *address = a.sin_addr.s_addr;
    *port = a.sin_port;
    return 0;
}

int GetSocketPeer(OsSocket s, uint32_t* address, uint16_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    if (getpeername(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        return Fail();
    }
    *address = a.sin_addr.s_addr;
    *port = a.sin_port;
    return 0;
}

// Reading SO_ERROR also clears it in the kernel, so a second call does not repeat the same error.
int GetSocketPendingError(OsSocket s)
{
    int e = 0;
    socklen_t length = sizeof(e);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &e, &length) != 0) {
        Fail();
        return -1;
    }
    return ToWsa(e);
}

uint32_t BestInterfaceAddress(uint32_t destination)
{
    // A connected datagram socket sends nothing; its name is the route's source address.
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Fail();
        return 0;
    }
    uint32_t target = destination != 0 ? destination : inet_addr("192.0.2.1"); // any routed address
    sockaddr_in a = MakeAddress(target, htons(9));
    uint32_t found = 0;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
        sockaddr_in self{};
        socklen_t length = sizeof(self);
        if (getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) == 0) {
            found = self.sin_addr.s_addr;
        }
    } else {
        // Called before close, which could change errno.
        Fail();
    }
    close(s);
    return found;
}

// The all-zero address also parses to 0, so the result does not tell it from a bad text.
uint32_t ParseIpv4(const char* text)
{
    in_addr a{};
    return text != nullptr && inet_pton(AF_INET, text, &a) == 1 ? a.s_addr : 0;
}

} // namespace host
