/*
 * Exercises the reference-counted sound objects that live on the process-wide sound device: banks,
 * the effect manager that holds them, streamsets, and the player whose channels play streamsets.
 * The fixture lays a heap over one malloc block and creates the device on it, and the tests feed
 * the loaders byte vectors made by the sound writers, whole or with a few bytes spoiled. The tests
 * that load objects note the allocator's used size first and compare it once their objects are
 * released, so a lost reference shows up as a difference in bytes. Reference counts are checked at
 * the hand-over points, where a slot, a channel or a stream becomes a further owner.
 */
#include "sound/engine/sound_objects.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "sound/library/ovsl_device.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

// gtest builds a new fixture object for each test, and the members outlive TearDown, so m_system
// is still there while the device is released.
class SoundObjectsTest : public ::testing::Test {
protected:
    // The heap must be initialized before the device is created on it. CreateSoundDevice hands
    // back a device that exists already, so the allocator is asked of the device instead of being
    // taken to be m_heap.
    void SetUp() override
    {
        m_block = std::malloc(kHeapSize);
        m_heap.Initialize(m_block, kHeapSize, 4, 4, 16);
        m_device = ovgl::CreateSoundDevice(nullptr, &m_heap);
        ASSERT_NE(m_device, nullptr);
        m_allocator = m_device->GetAllocator();
    }
    // The device goes first, as it may still give memory back to m_heap; only then is the heap
    // detached and its block freed. The null check serves the test that has already released the
    // device, and a SetUp that failed.
    void TearDown() override
    {
        if (m_device != nullptr) {
            m_device->ReleaseRef();
        }
        m_heap.DetachBlock();
        std::free(m_block);
    }

    // Fills both halves of a bank with one sound of one layer, a 50 ms sine of 1 kHz. Both come
    // from one BuildBank call, so they belong together.
    static void OneSoundBank(std::vector<uint8_t>& header, std::vector<uint8_t>& data)
    {
        qvsound::BankSoundSpec s;
        s.present = true;
        qvsound::BankLayerSpec l;
        l.pcm = soundtest::Sine(48000, 1000.0, 50, 0.5);
        s.layers.push_back(l);
        qvsound::BuildBank({s}, 0, header, data);
    }
    // T is deduced from the loader passed in, so the same helper serves bank headers, bank data
    // and streamsets. The stream is a local that ends with the call, so a loaded object must not
    // depend on it.
    template <class T> T* Load(const std::vector<uint8_t>& bytes, T* (*load)(ovgl::CSoundDevice*, ovgl::IInputStream&))
    {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, uint32_t(bytes.size()));
        return load(m_device, stream);
    }

    // 4 << 20 is 4194304 bytes, 4 MiB, the whole memory a test's heap can give out.
    static constexpr size_t kHeapSize = 4u << 20;
    soundtest::EngineSystem m_system; // streamed containers read through the engine's files
    void* m_block = nullptr;
    ovgl::CSafeMemoryAllocator m_heap;
    ovgl::CSoundDevice* m_device = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

TEST_F(SoundObjectsTest, ASecondDeviceIsTheFirstWithOneMoreReference)
{
    ovgl::SoundDeviceParams other;
    // Neither this rate nor the null allocator matters here: a device exists, so the call only
    // adds a reference to it.
    other.sampleRate = 22050;
    const int32_t before = m_device->GetRefCount();
    ovgl::CSoundDevice* again = ovgl::CreateSoundDevice(&other, nullptr);
    EXPECT_EQ(again, m_device);
    EXPECT_EQ(m_device->GetRefCount(), before + 1);
    // Gives back the reference the second create added, leaving TearDown exactly one to release.
    again->ReleaseRef();
    EXPECT_EQ(m_device->GetRefCount(), before);
}

// While a device lives, a create call returns it whatever allocator it is given. The refusal can
// therefore be seen only after the last reference is gone, which is why the test skips when
// someone else holds one.
TEST_F(SoundObjectsTest, AnAllocatorThatIsNotThreadSafeIsRefused)
{
    if (m_device->GetRefCount() != 1) {
        GTEST_SKIP() << "another owner holds the process-wide device";
    }
    m_device->ReleaseRef();
    // Keeps TearDown from releasing the same reference twice.
    m_device = nullptr;
    EXPECT_EQ(ovgl::GetSoundDevice(), nullptr);
    ovgl::CMemoryAllocator plain;
    plain.Initialize(m_block, kHeapSize, 4, 4, 16);
    EXPECT_EQ(ovgl::CreateSoundDevice(nullptr, &plain), nullptr);
    plain.DetachBlock();
}

TEST_F(SoundObjectsTest, BankFilesWithABadHeadOrShortBodyGiveNothingAndLeaveNothingAllocated)
{
    std::vector<uint8_t> header, data;
    OneSoundBank(header, data);
    const size_t used = m_allocator->GetUsedSize();

    struct Case {
        size_t offset;
        uint8_t value;
        const char* why;
    };
    // The head is 12 bytes: tag at 0, version at 4, size word at 8, low byte first. Putting '1' at
    // 7 turns version 0000 into 0001, and 0x7F at 11 makes the size at least 0x7F000000.
    const Case cases[] = {
        {7, '1', "version not 0000"},
        {0, 'X', "tag"},
        {11, 0x7F, "size word far past the limit"},
        {8, 4, "size word inside the head"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of the good header, so one changed byte is the only
        // cause of the refusal.
        std::vector<uint8_t> bad = header;
        bad[c.offset] = c.value;
        EXPECT_EQ(Load(bad, &ovgl::LoadSoundBankHeader), nullptr) << c.why;
    }
    // The head is untouched and still states the full size, so the loader runs out of bytes 10
    // short of it.
    std::vector<uint8_t> shortData(data.begin(), data.end() - 10);
    EXPECT_EQ(Load(shortData, &ovgl::LoadSoundBankData), nullptr) << "short read";
    EXPECT_EQ(Load(header, &ovgl::LoadSoundBankData), nullptr) << "a header given as data";
    EXPECT_EQ(m_allocator->GetUsedSize(), used);

    ovgl::CSoundBankHeaderData* h = Load(header, &ovgl::LoadSoundBankHeader);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetRefCount(), 1);
    // The body is what follows the 12-byte head, so its first byte is byte 12 of the file.
    EXPECT_EQ(h->GetBody().size(), header.size() - 12);
    EXPECT_EQ(h->GetBody()[0], header[12]);
    h->ReleaseRef();
    EXPECT_EQ(m_allocator->GetUsedSize(), used);
}

TEST_F(SoundObjectsTest, TheSameBankSetAgainStaysAliveAndClearingReleasesIt)
{
    std::vector<uint8_t> headerBytes, dataBytes;
    OneSoundBank(headerBytes, dataBytes);
    OvslEffectPoolParams params;
    // Two slots means 0 and 1 are valid, so slot 2 below is the first one refused.
    params.slots = 2;
    params.voices = 4;
    params.records2D = 4;
    const size_t used = m_allocator->GetUsedSize();
    ovgl::CSoundEffectManager* manager = ovgl::CreateSoundEffectManager(m_device, params);
    ASSERT_NE(manager, nullptr);
    ovgl::CSoundBankHeaderData* header = Load(headerBytes, &ovgl::LoadSoundBankHeader);
    ovgl::CSoundBankData* data = Load(dataBytes, &ovgl::LoadSoundBankData);
    ASSERT_TRUE(header != nullptr && data != nullptr);

    EXPECT_FALSE(manager->SetBank(header, nullptr, 0));
    EXPECT_FALSE(manager->SetBank(header, data, 2)) << "no such slot";
    // Still 1: the refused calls took no reference.
    EXPECT_EQ(header->GetRefCount(), 1);
    EXPECT_TRUE(manager->SetBank(header, data, 0));
    header->ReleaseRef(); // the slot's references remain
    data->ReleaseRef();
    // The slot is now the sole owner. The raw pointers stay usable below only because the manager
    // holds the objects.
    EXPECT_EQ(header->GetRefCount(), 1);
    // With a count of 1, releasing the old bank first would drop it to 0 and destroy the very
    // object being set. Adding first takes it to 2 and then back to 1.
    EXPECT_TRUE(manager->SetBank(header, data, 0)) << "added before the old ones go";
    EXPECT_EQ(header->GetRefCount(), 1);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(manager->GetBankHeader(0, 0), header);

    std::vector<uint8_t> bad = headerBytes;
    bad[12] = 0; // the valid flag of the header body
    // The loader accepts this one, since it tests the head and not the body; the flag is tested
    // when the bank is set.
    ovgl::CSoundBankHeaderData* refused = Load(bad, &ovgl::LoadSoundBankHeader);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(manager->SetBank(refused, data, 1));
    EXPECT_EQ(refused->GetRefCount(), 1);
    // The one reference is that of slot 0; the refused call for slot 1 left none behind.
    EXPECT_EQ(data->GetRefCount(), 1);
    refused->ReleaseRef();

    // Drops the last references to header and data, so neither pointer may be used after this.
    manager->ClearBank(0, 0);
    EXPECT_EQ(manager->GetBankHeader(0, 0), nullptr);
    manager->ReleaseRef();
    EXPECT_EQ(m_allocator->GetUsedSize(), used);
}

TEST_F(SoundObjectsTest, AVoiceContainerIsCheckedAndHeldWhileAChannelPlaysIt)
{
    const std::vector<uint8_t> ogg = qvsound::EncodeVorbis(soundtest::Sine(48000, 440.0, 200, 0.5), 1, 48000, {});
    const std::vector<uint8_t> container = qvsound::BuildVoiceContainer(qvsound::BuildZvs(ogg, 0, true));
    const size_t used = m_allocator->GetUsedSize();

    std::vector<uint8_t> version = container;
    version[5] = '1';
    EXPECT_EQ(Load(version, &ovgl::LoadSoundStreamset), nullptr);
    // One byte less than the head states is enough for a refusal.
    std::vector<uint8_t> truncated(container.begin(), container.end() - 1);
    EXPECT_EQ(Load(truncated, &ovgl::LoadSoundStreamset), nullptr);
    EXPECT_EQ(m_allocator->GetUsedSize(), used);

    ovgl::CSoundStreamset* set = Load(container, &ovgl::LoadSoundStreamset);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetData().size(), container.size());
    ovgl::CSoundInMemoryStreamPlayer* player = ovgl::CreateSoundInMemoryStreamPlayer(m_device);
    ASSERT_NE(player, nullptr);
    OvslStreamPlayParams params;
    EXPECT_NE(player->PlayChannel(4, set, 0, params), kOvslOk);
    // 28 is the byte offset of the stream inside the container, just past the head and the entry
    // table.
    EXPECT_EQ(player->PlayChannel(1, set, 28, params), kOvslOk);
    EXPECT_EQ(set->GetRefCount(), 3) << "the caller, the channel, and the play through the stream file";
    set->ReleaseRef(); // the channel keeps the bytes it reads
    EXPECT_EQ(player->GetChannelData(1), set);
    // The player's channel holds the last references to the set, so releasing the player must free
    // the set too for the used size to match.
    player->ReleaseRef();
    EXPECT_EQ(m_allocator->GetUsedSize(), used);
}

TEST_F(SoundObjectsTest, AContainerOpenedOnItsPathKeepsOnlyItsKeptPartAndStreamsTheRest)
{
    const std::vector<uint8_t> ogg = qvsound::EncodeVorbis(soundtest::Sine(48000, 440.0, 600, 0.5), 1, 48000, {});
    std::vector<uint8_t> container = qvsound::BuildVoiceContainer(qvsound::BuildZvs(ogg, 0, true));
    // Bytes 12 to 15 hold the kept size, low byte first, so 28, 0, 0, 0 reads as 28.
    container[12] = 28; // kept: the head and the entry table
    container[13] = container[14] = container[15] = 0;
    const std::string path = ::testing::TempDir() + "voice_streamed.vcs";
    // The file is closed when the lambda returns, so its bytes are written out before a test opens
    // it.
    const auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const auto open = [&](const char* at) {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(container.data(), 0, 28); // only the head and table are read from the stream
        return ovgl::OpenSoundStreamset(m_device, at, stream);
    };
    const size_t used = m_allocator->GetUsedSize();

    EXPECT_EQ(open(nullptr), nullptr);
    EXPECT_EQ(open((path + ".missing").c_str()), nullptr);
    // The head comes from the complete container in memory while the file on disk is one byte
    // shorter, so the two disagree on the size.
    write(std::vector<uint8_t>(container.begin(), container.end() - 1));
    EXPECT_EQ(open(path.c_str()), nullptr) << "a file shorter than its head says";
    std::vector<uint8_t> badKept = container;
    badKept[12] = 20; // below the head
    {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(badKept.data(), 0, uint32_t(badKept.size()));
        EXPECT_EQ(ovgl::OpenSoundStreamset(m_device, path.c_str(), stream), nullptr);
    }
    EXPECT_EQ(m_allocator->GetUsedSize(), used) << "every refusal frees what it took";

    write(container);
    ovgl::CSoundStreamset* set = open(path.c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsStreamed());
    EXPECT_EQ(set->GetData().size(), 28u);
    EXPECT_EQ(set->GetStreamFile()->GetSize(), container.size());
    ovgl::CSoundInMemoryStreamPlayer* player = ovgl::CreateSoundInMemoryStreamPlayer(m_device);
    ASSERT_NE(player, nullptr);
    OvslStreamPlayParams params;
    // Offset 28 is where the kept part ends, so not one byte of this stream is in memory and the
    // play has to read the file.
    ASSERT_EQ(player->PlayChannel(0, set, 28, params), kOvslOk);
    OvslDevice* device = m_device->GetLibraryDevice();
    uint32_t now = 1000;
    // Each round hands waiting commands to the stream's own thread and then waits for it, at most
    // 2000 ms, so the status read below does not race the start.
    for (int i = 0; i < 5; ++i, now += 10) {
        device->Update(0, now);
        device->WaitStreamCommands(2000);
    }
    OvslStreamStatus status;
    player->GetChannel(0)->GetStatus(&status);
    EXPECT_NE(status.state & kStreamStarted, 0u) << "it plays from the file";
    EXPECT_EQ(status.info.rate, 48000u);
    set->ReleaseRef(); // the channel's stream still holds it through its file
    EXPECT_GT(set->GetRefCount(), 0);
    player->ReleaseRef();
    EXPECT_EQ(m_allocator->GetUsedSize(), used) << "the last stream to read it let it go";
}

} // namespace
