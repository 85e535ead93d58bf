/*
 * Turns message lengths into variable-size prefixes and back, for byte streams and for
 * peer-to-peer datagrams. EncodeFramed and PackP2PDatagram build on FramedSize on the way out;
 * CStreamDeframer::Feed and UnpackP2PDatagram build on ReadPrefix on the way in, so a change to
 * the prefix form has to be made on both sides. Only the deframer keeps state between calls: a
 * stream read may stop inside a prefix or a body, while a datagram must hold its messages whole.
 */
#include "online/ovol/message_framing.h"

#include <cstring>

#include "host/bytes.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"

namespace {

constexpr uint32_t kReceiveRecordBytes = 18; // length, source address, source port id
constexpr uint32_t kFramingAllowance = 8;

// The marker takes one, two or three leading bits, which leaves 7, 14 or 29 for the length. So 127
// needs one byte, 128 two and 16384 four.
uint32_t PrefixBytes(uint32_t length)
{
    return length <= 0x7F ? 1 : length <= 0x3FFF ? 2 : 4;
}

} // namespace

uint32_t FramedSize(uint32_t length)
{
    // Zero can stand for failure, since even an empty message takes one prefix byte.
    if (length > kMaxMessageLength) {
        ovolSetError(kOvolErrNetOutOfRange);
        return 0;
    }
    return length + PrefixBytes(length);
}

int EncodeFramed(uint8_t* out, uint32_t capacity, const uint8_t* data, uint32_t length)
{
    uint32_t total = FramedSize(length);
    if (total == 0) {
        return -1;
    }
    if (out == nullptr || capacity < total || (data == nullptr && length != 0)) {
        ovolSetError(kOvolErrNetNoRoom);
        return -1;
    }
    uint32_t prefix = PrefixBytes(length);
    if (prefix == 1) {
        out[0] = uint8_t(length);
    } else if (prefix == 2) {
        // Marker 10 in the top two bits: length 300 is 0x012C and goes out as 81 2C.
        host::WriteBE16(out, length | 0x8000u);
    } else {
        // FramedSize has kept the length within 29 bits, so the marker 110 stays intact.
        host::WriteBE32(out, length | 0xC0000000u);
    }
    if (length != 0) {
        std::memcpy(out + prefix, data, length);
    }
    return int(total);
}

int PrefixKind(const uint8_t* bytes, uint32_t count)
{
    if (bytes == nullptr || count == 0) {
        return -1;
    }
    uint8_t b = bytes[0];
    if ((b & 0x80) == 0) {
        return 0;
    }
    if ((b & 0xC0) == 0x80) {
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        return 2;
    }
    return (b & 0xF0) == 0xE0 ? 3 : -1;
}

int ReadPrefix(const uint8_t* bytes, uint32_t count, uint32_t* prefixBytes, uint32_t* length)
{
    int kind = PrefixKind(bytes, count);
    // An empty buffer also gives kind -1. It is told apart here because a stream with no bytes yet
    // must wait, not fail.
    if (count == 0) {
        return 0;
    }
    switch (kind) {
    case 0:
        *prefixBytes = 1;
        *length = bytes[0] & 0x7Fu;
        return 1;
    case 1:
        if (count < 2) {
            return 0;
        }
        *prefixBytes = 2;
        *length = host::ReadBE16(bytes) & 0x3FFFu;
        return 1;
    case 2:
        if (count < 4) {
            return 0;
        }
        *prefixBytes = 4;
        *length = host::ReadBE32(bytes) & 0x1FFFFFFFu;
        return 1;
    default:
        return -1; // 1110 is never written: treated as invalid, as 1111
    }
}

// Alternates between prefix and body, with m_inBody telling which one m_pending holds, so the same
// stream gives the same messages however the reads split it. Messages completed before a bad
// prefix stay in out.
uint32_t CStreamDeframer::Feed(const uint8_t* data, uint32_t count, std::vector<std::vector<uint8_t>>* out)
{
    if (m_failed) {
        return kOvolErrNetBadPrefix;
    }
    uint32_t at = 0;
    while (at < count) {
        if (!m_inBody) {
            // Prefix bytes gather in m_pending until the prefix is whole.
            while (at < count && m_pending.size() < 4) {
                m_pending.push_back(data[at++]);
                uint32_t prefixBytes = 0, length = 0;
                int r = ReadPrefix(m_pending.data(), uint32_t(m_pending.size()), &prefixBytes, &length);
                // The limit is tested as soon as the length is known, before a body byte is
                // stored.
                if (r < 0 || (r > 0 && length > m_maxMessage)) {
                    m_failed = true;
                    ovolSetError(kOvolErrNetBadPrefix);
                    return kOvolErrNetBadPrefix;
                }
                if (r > 0) {
                    m_pending.clear();
                    m_bodyLength = length;
                    m_inBody = true;
                    break;
                }
            }
            if (!m_inBody) {
                continue;
            }
        }
        // With a body of 10, 6 bytes held and 9 unread, need is 4: four are taken and five are
        // left for the next prefix.
        uint32_t need = m_bodyLength - uint32_t(m_pending.size());
        uint32_t take = count - at < need ? count - at : need;
        m_pending.insert(m_pending.end(), data + at, data + at + take);
        at += take;
        if (m_pending.size() == m_bodyLength) {
            out->push_back(std::move(m_pending));
            // A moved-from vector has no promised content; the next prefix must start from an
            // empty one.
            m_pending.clear();
            m_inBody = false;
        }
    }
    // A zero-length message whose prefix closed the read.
    if (m_inBody && m_bodyLength == 0) {
        out->emplace_back();
        m_inBody = false;
    }
    return 0;
}

bool PackP2PDatagram(const std::vector<PackedMessage>& messages, bool framed, uint32_t capacity,
                     std::vector<uint8_t>* out)
{
    // Room for the count, which is known only once the ordinary messages are in.
    out->assign(2, 0);
    const PackedMessage* trailing = nullptr;
    int ordinary = 0;
    for (const PackedMessage& m : messages) {
        if (m.type == 4) {
            if (trailing != nullptr) {
                return false; // one per datagram
            }
            trailing = &m;
            continue;
        }
        // An unframed message ends where the counted bytes end, so a second one could not be told
        // from the first.
        if (m.type != 1 || (!framed && ordinary == 1)) {
            return false;
        }
        ++ordinary;
        if (framed) {
            uint32_t size = FramedSize(uint32_t(m.bytes.size()));
            if (size == 0) {
                return false;
            }
            size_t at = out->size();
            out->resize(at + size);
            EncodeFramed(out->data() + at, size, m.bytes.data(), uint32_t(m.bytes.size()));
        } else {
            out->insert(out->end(), m.bytes.begin(), m.bytes.end());
        }
    }
    uint32_t countBytes = uint32_t(out->size() - 2);
    if (countBytes > 0xFFFF) {
        return false;
    }
    host::WriteBE16(out->data(), countBytes);
    if (trailing != nullptr) {
        out->insert(out->end(), trailing->bytes.begin(), trailing->bytes.end());
    }
    // Capacity is tested last: after false, out may hold a partial or oversized payload.
    return out->size() <= capacity;
}

// Appends to out. Framed, the ten bytes 00 05 04 a b c d x y z have an ordinary count of 5, which
// covers one type-1 message abcd, and leave xyz as the type-4 message.
uint32_t UnpackP2PDatagram(const uint8_t* data, uint32_t count, bool framed, std::vector<PackedMessage>* out)
{
    if (data == nullptr || count < 2) {
        ovolSetError(kOvolErrNetBadPrefix);
        return kOvolErrNetBadPrefix;
    }
    uint32_t ordinary = host::ReadBE16(data);
    if (ordinary > count - 2) {
        ovolSetError(kOvolErrNetBadPrefix);
        return kOvolErrNetBadPrefix;
    }
    const uint8_t* p = data + 2;
    uint32_t left = ordinary;
    if (!framed && left > 0) {
        out->push_back({1, std::vector<uint8_t>(p, p + left)});
        p += left;
        left = 0;
    }
    while (left > 0) {
        uint32_t prefixBytes = 0, length = 0;
        // A cut-off prefix (0) fails too, as no later bytes can complete it. After a 1 the prefix
        // lies within left, so the subtraction cannot wrap.
        if (ReadPrefix(p, left, &prefixBytes, &length) != 1 || length > left - prefixBytes) {
            ovolSetError(kOvolErrNetBadPrefix);
            return kOvolErrNetBadPrefix; // a length past the datagram
        }
        out->push_back({1, std::vector<uint8_t>(p + prefixBytes, p + prefixBytes + length)});
        p += prefixBytes + length;
        left -= prefixBytes + length;
    }
    const uint8_t* end = data + count;
    if (p < end) {
        out->push_back({4, std::vector<uint8_t>(p, end)});
    }
    return 0;
}

// A framed P2P datagram socket with both security bits adds 10 + 8 + 8 = 26. Payload 1000 gives
// send 1000 + 8 + 26 = 1034; receive size 2000 gives (2000 + 8 + 18 + 26) * 2 = 4104.
RingSizes ComputeRingSizes(uint32_t largestPayload, uint32_t receiveSize, bool framed, int socketType, uint8_t security)
{
    uint32_t p2p = 0;
    if (socketType == kSocketTypeP2PStream) {
        p2p = 16;
    } else if (socketType == kSocketTypeP2PDatagram) {
        p2p = 10;
    }
    if (socketType == kSocketTypeP2PStream || socketType == kSocketTypeP2PDatagram) {
        p2p += (security & kSecurityEncrypt) ? 8 : 0;
        p2p += (security & kSecurityMac) ? 8 : 0;
    }
    bool datagram = socketType == kSocketTypeUdp || socketType == kSocketTypeP2PDatagram;
    RingSizes sizes;
    sizes.send = largestPayload + (framed ? kFramingAllowance : 0) + p2p;
    sizes.receive = receiveSize + (framed ? kFramingAllowance : 0) + (datagram ? kReceiveRecordBytes : 0) + p2p;
    if (datagram) {
        sizes.receive *= 2;
    }
    return sizes;
}
