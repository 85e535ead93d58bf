#include "online/ovol/message_framing.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"

namespace {

struct PrefixCase {
    uint32_t length;
    std::vector<uint8_t> prefix;
};

const PrefixCase kPrefixCases[] = {
    {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x80}}, {0x3FFF, {0xBF, 0xFF}}, {0x4000, {0xC0, 0x00, 0x40, 0x00}},
};

TEST(MessageFraming, PrefixesTakeOneTwoOrFourBytesByLength)
{
    for (const PrefixCase& c : kPrefixCases) {
        std::vector<uint8_t> body(c.length, 0x41);
        std::vector<uint8_t> out(c.length + 4);
        ASSERT_EQ(EncodeFramed(out.data(), uint32_t(out.size()), body.data(), c.length),
                  int(c.length + c.prefix.size()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(c.prefix.size())), c.prefix) << c.length;
        uint32_t prefixBytes = 0, length = 0;
        EXPECT_EQ(ReadPrefix(out.data(), uint32_t(c.prefix.size()), &prefixBytes, &length), 1);
        EXPECT_EQ(length, c.length);
        if (c.prefix.size() > 1) {
            EXPECT_EQ(ReadPrefix(out.data(), 1, &prefixBytes, &length), 0) << "waits for the rest";
        }
    }
    EXPECT_EQ(FramedSize(kMaxMessageLength + 1), 0u);
    EXPECT_EQ(ovolTakeError(), kOvolErrNetOutOfRange);
    uint8_t small[4];
    EXPECT_EQ(EncodeFramed(small, 4, reinterpret_cast<const uint8_t*>("abcd"), 4), -1);
    EXPECT_EQ(ovolTakeError(), kOvolErrNetNoRoom);
    const uint8_t invalid[] = {0xF0, 0, 0, 0}, unused[] = {0xE0, 0, 0, 1};
    uint32_t p = 0, l = 0;
    EXPECT_EQ(PrefixKind(invalid, 4), -1);
    EXPECT_EQ(ReadPrefix(invalid, 4, &p, &l), -1);
    EXPECT_EQ(ReadPrefix(unused, 4, &p, &l), -1) << "the form never written is refused too";
}

TEST(MessageFraming, StreamIsCutBackIntoMessagesAcrossReads)
{
    std::vector<uint8_t> stream;
    std::vector<std::string> sent = {"", "short", std::string(300, 'm'), "tail"};
    for (const std::string& s : sent) {
        std::vector<uint8_t> framed(s.size() + 4);
        int n = EncodeFramed(framed.data(), uint32_t(framed.size()), reinterpret_cast<const uint8_t*>(s.data()),
                             uint32_t(s.size()));
        stream.insert(stream.end(), framed.begin(), framed.begin() + n);
    }
    // Reads of every size, so that prefixes and bodies are split everywhere.
    for (uint32_t step = 1; step <= 7; ++step) {
        CStreamDeframer deframer(1024);
        std::vector<std::vector<uint8_t>> got;
        for (uint32_t at = 0; at < stream.size(); at += step) {
            uint32_t n = std::min<uint32_t>(step, uint32_t(stream.size()) - at);
            ASSERT_EQ(deframer.Feed(stream.data() + at, n, &got), 0u);
        }
        ASSERT_EQ(got.size(), sent.size()) << "step " << step;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(std::string(got[i].begin(), got[i].end()), sent[i]);
        }
    }
    CStreamDeframer bad(1024);
    std::vector<std::vector<uint8_t>> got;
    const uint8_t invalid[] = {0xF3, 1, 2};
    EXPECT_EQ(bad.Feed(invalid, 3, &got), kOvolErrNetBadPrefix);
    const uint8_t fine[] = {1, 'a'};
    EXPECT_EQ(bad.Feed(fine, 2, &got), kOvolErrNetBadPrefix) << "the stream is not read further";
    CStreamDeframer bounded(100);
    const uint8_t tooLong[] = {0x80, 0x65}; // 101 bytes announced
    EXPECT_EQ(bounded.Feed(tooLong, 2, &got), kOvolErrNetBadPrefix) << "longer than the object takes";
}

TEST(MessageFraming, DatagramsPackOrdinaryMessagesThenTheTrailingOne)
{
    std::vector<PackedMessage> messages = {{4, {'T'}}, {1, {'a', 'b'}}, {1, {'c'}}};
    std::vector<uint8_t> packed;
    ASSERT_TRUE(PackP2PDatagram(messages, true, 64, &packed));
    EXPECT_EQ(packed, (std::vector<uint8_t>{0, 5, 2, 'a', 'b', 1, 'c', 'T'})) << "the type-4 message goes last";
    std::vector<PackedMessage> unpacked;
    ASSERT_EQ(UnpackP2PDatagram(packed.data(), uint32_t(packed.size()), true, &unpacked), 0u);
    ASSERT_EQ(unpacked.size(), 3u);
    EXPECT_EQ(unpacked[0].bytes, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(unpacked[2].type, 4);
    EXPECT_FALSE(PackP2PDatagram(messages, true, 7, &packed)) << "does not fit";
    EXPECT_FALSE(PackP2PDatagram({{1, {'a'}}, {1, {'b'}}}, false, 64, &packed)) << "unframed: one message only";

    const std::vector<std::vector<uint8_t>> bad = {
        {0},                 // no count
        {0, 9, 1, 'a'},      // count past the datagram
        {0, 3, 5, 'a', 'b'}, // a message past its count
        {0, 1, 0xF0},        // invalid prefix
    };
    for (const auto& d : bad) {
        std::vector<PackedMessage> out;
        EXPECT_EQ(UnpackP2PDatagram(d.data(), uint32_t(d.size()), true, &out), kOvolErrNetBadPrefix);
    }
}

TEST(MessageFraming, RingSizesFollowTheOpenParameters)
{
    RingSizes match = ComputeRingSizes(1024, 2048, true, kSocketTypeP2PStream, kSecurityMac | kSecurityEncrypt);
    EXPECT_EQ(match.send, 1064u);
    EXPECT_EQ(match.receive, 2088u);
    RingSizes datagram = ComputeRingSizes(1024, 2048, false, kSocketTypeP2PDatagram, 0);
    EXPECT_EQ(datagram.send, 1034u);
    EXPECT_EQ(datagram.receive, (2048u + 18 + 10) * 2);
    RingSizes udp = ComputeRingSizes(512, 512, true, kSocketTypeUdp, kSecurityMac);
    EXPECT_EQ(udp.send, 520u) << "security adds nothing outside the peer-to-peer types";
    EXPECT_EQ(udp.receive, (512u + 8 + 18) * 2);
}

} // namespace
