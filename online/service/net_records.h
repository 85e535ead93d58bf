#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/service/rpc_method_table.h"
#include "online/service/rpc_response.h"

// The result records: one per answer, handed to the online client with the completion message
// (lParam), which owns and deletes it.
class CNetRecord {
public:
    virtual ~CNetRecord() = default;
};

class CNetLoginData : public CNetRecord {
public:
    int Fill(const CResponseLoginObject& answer);
    std::string m_text;
};

class CNetFaultData : public CNetRecord {
public:
    int Fill(const CResponseFaultCodeObject& answer);
    int32_t m_code = 0;
    std::string m_text;
};

class CNetAppRPCData : public CNetRecord {
public:
    int Fill(const CResponseAppRPCObject& answer);
    int32_t m_first = 0;
    int32_t m_second = -1;
    std::vector<uint8_t> m_bytes;
};

class CNetNegotiationData : public CNetRecord {
public:
    int Fill(const CResponseNegotiationObject& answer);
    int32_t m_ok = 0;
    std::vector<UpdateEntry> m_updates;
    std::vector<std::string> m_notices;
};

// A server entry's st is at most this.
constexpr int32_t kMaxServerState = 2;

class CNetAuthData : public CNetRecord {
public:
    int Fill(const CResponseAuthObject& answer);
    std::vector<UpdateEntry> m_updates;
    std::vector<int32_t> m_numbers;
    std::vector<std::string> m_notices;
    std::vector<ServerEntry> m_servers;
};

// Game answers. Fill answers 1 only when every block has its exact size and every count matches
// its entries; otherwise 0 and the document drops the record.
class CQorvuNetRecord : public CNetRecord {
public:
    virtual int Fill(const CResponseQorvuRPCObject& answer) = 0;
};

// Null for kNone.
CQorvuNetRecord* MakeQorvuNetRecord(NetRecordKind kind);

template <size_t N> class CQorvuNetBlockRecord : public CQorvuNetRecord {
public:
    static constexpr size_t kBlockBytes = N;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::array<uint8_t, N> m_block{};
};

// Counted entries of a fixed size, sent in "ls" with the count in "sz".
template <size_t E> class CQorvuNetEntriesRecord : public CQorvuNetRecord {
public:
    static constexpr size_t kEntryBytes = E;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    int32_t m_count = 0;
    std::vector<uint8_t> m_entries;

protected:
    int TakeEntries(int32_t count, const std::vector<uint8_t>& ls);
};

// The init data's directory: eight pairs of words (count or size, offset) from this byte.
constexpr size_t kInitDataDirectoryOffset = 712;
constexpr int kInitDataDirectoryPairs = 8;

class CQorvuNetInitData : public CQorvuNetRecord {
public:
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::vector<uint8_t> m_block;
};

class CQorvuNetUserDataStatus : public CQorvuNetBlockRecord<8> {};
class CQorvuNetUserData2 : public CQorvuNetBlockRecord<216> {};
class CQorvuNetUserDetailData : public CQorvuNetBlockRecord<240> {};
class CQorvuNetCustomize : public CQorvuNetBlockRecord<8> {};
class CQorvuNetDeck : public CQorvuNetBlockRecord<288> {};
class CQorvuNetHistoryDetail : public CQorvuNetBlockRecord<608> {};
class CQorvuNetMatchMenu : public CQorvuNetBlockRecord<528> {};
// The match block, and once the match is made the keys of its match socket (cipher key, then MAC key).
class CQorvuNetMakeUserMatchResult : public CQorvuNetBlockRecord<488> {
public:
    static constexpr size_t kCipherKeyBytes = 16, kMacKeyBytes = 8;
    ~CQorvuNetMakeUserMatchResult() override;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    bool HasKeys() const { return m_hasKeys; }
    const uint8_t* CipherKey() const { return m_keys.data(); }
    const uint8_t* MacKey() const { return m_keys.data() + kCipherKeyBytes; }
    void WipeKeys();

private:
    std::array<uint8_t, kCipherKeyBytes + kMacKeyBytes> m_keys{};
    bool m_hasKeys = false;
};
class CQorvuNetStartUserMatchResult : public CQorvuNetBlockRecord<8> {};
class CQorvuNetEndUserMatchResult : public CQorvuNetBlockRecord<376> {};
class CQorvuNetGetIsExistUserMatchResult : public CQorvuNetBlockRecord<4> {};
class CQorvuNetUseItemResult : public CQorvuNetBlockRecord<8> {};

class CQorvuNetUserData : public CQorvuNetRecord {
public:
    static constexpr size_t kBlockBytes = 264;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::array<uint8_t, kBlockBytes> m_block{};
    int32_t m_po = 0;
    int32_t m_cd = 0;
};

class CQorvuNetUserCard : public CQorvuNetEntriesRecord<24> {};
class CQorvuNetUserItem : public CQorvuNetEntriesRecord<8> {};
class CQorvuNetUserParts : public CQorvuNetEntriesRecord<16> {};
class CQorvuNetUserCardGet : public CQorvuNetEntriesRecord<8> {};

class CQorvuNetUserSecretPlan : public CQorvuNetEntriesRecord<8> {
public:
    int Fill(const CResponseQorvuRPCObject& answer) override;
    int32_t m_po = 0;
};

class CQorvuNetDeckforEdit : public CQorvuNetEntriesRecord<24> {
public:
    static constexpr size_t kHeadBytes = 96;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::array<uint8_t, kHeadBytes> m_head{};
};

constexpr int32_t kHistoryCapacity = 20;

class CQorvuNetHistory : public CQorvuNetRecord {
public:
    static constexpr size_t kEntryBytes = 176;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    int32_t m_count = 0;
    std::array<uint8_t, kHistoryCapacity * kEntryBytes> m_entries{};
};

class CQorvuNetRanking : public CQorvuNetEntriesRecord<176> {
public:
    static constexpr size_t kHeadBytes = 64;
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::array<uint8_t, kHeadBytes> m_head{};
};

class CQorvuNetComposeUserCardResult : public CQorvuNetEntriesRecord<24> {
public:
    int Fill(const CResponseQorvuRPCObject& answer) override;
    std::array<uint8_t, 8> m_result{};
};
