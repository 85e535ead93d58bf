#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Message boundaries on the network library's sockets: the length prefix of framed stream
// messages, the packing of several messages into one peer-to-peer datagram, and the ring sizes
// that follow from an object's open parameters.

constexpr uint32_t kMaxMessageLength = 0x1FFFFFFF;

// Prefix plus body; 0 (error 0x80280006 recorded) above kMaxMessageLength.
uint32_t FramedSize(uint32_t length);
// Writes prefix and body; -1 (error 0x80280004) when the capacity is short. Answers the bytes.
int EncodeFramed(uint8_t* out, uint32_t capacity, const uint8_t* data, uint32_t length);
// 0 one byte, 1 two, 2 four, 3 the unused 1110 form; -1 for no bytes or the invalid 1111 form.
int PrefixKind(const uint8_t* bytes, uint32_t count);
// 1 with the prefix's size and the length; 0 when more bytes are needed; -1 invalid.
int ReadPrefix(const uint8_t* bytes, uint32_t count, uint32_t* prefixBytes, uint32_t* length);

// Cuts a framed byte stream back into messages, across reads. A message longer than the limit
// the object was opened with is refused as a bad prefix: a peer cannot make us hold more.
class CStreamDeframer {
public:
    explicit CStreamDeframer(uint32_t maxMessage) : m_maxMessage(maxMessage) {}
    // Appends the bytes of one read; completed messages go to out. 0, or 0x80281014 for a bad
    // prefix, after which the stream is not read further.
    uint32_t Feed(const uint8_t* data, uint32_t count, std::vector<std::vector<uint8_t>>* out);

private:
    uint32_t m_maxMessage;
    std::vector<uint8_t> m_pending; // an incomplete prefix, or a message body being filled
    uint32_t m_bodyLength = 0;
    bool m_inBody = false;
    bool m_failed = false;
};

struct PackedMessage {
    int type = 1; // 1 ordinary, 4 the one trailing message of a peer-to-peer datagram
    std::vector<uint8_t> bytes;
};

// One peer-to-peer datagram payload: u16 count of the type-1 bytes, the type-1 messages (framed,
// or one unframed), then at most one type-4 message. false when it does not fit in capacity.
bool PackP2PDatagram(const std::vector<PackedMessage>& messages, bool framed, uint32_t capacity,
                     std::vector<uint8_t>* out);
// The messages of one datagram payload; 0, or 0x80281014 when a length runs past the datagram.
uint32_t UnpackP2PDatagram(const uint8_t* data, uint32_t count, bool framed, std::vector<PackedMessage>* out);

struct RingSizes {
    uint32_t send = 0;
    uint32_t receive = 0;
};
// socketType 1, 2, 17 or 18; security bits as the socket's.
RingSizes ComputeRingSizes(uint32_t largestPayload, uint32_t receiveSize, bool framed, int socketType,
                           uint8_t security);
