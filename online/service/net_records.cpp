#include "online/service/net_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/bytes.h"
#include "platform/err_log_file.h"

int CNetLoginData::Fill(const CResponseLoginObject& answer)
{
    m_text = answer.m_text;
    return 1;
}

int CNetFaultData::Fill(const CResponseFaultCodeObject& answer)
{
    m_code = answer.m_faultCode;
    m_text = answer.m_faultText;
    return 1;
}

int CNetAppRPCData::Fill(const CResponseAppRPCObject& answer)
{
    m_bytes = answer.m_data;
    return 1;
}

int CNetNegotiationData::Fill(const CResponseNegotiationObject& answer)
{
    m_ok = answer.m_ok != 0 ? 1 : 0;
    m_updates = answer.m_updates;
    m_notices = answer.m_messages;
    return 1;
}

int CNetAuthData::Fill(const CResponseAuthObject& answer)
{
    m_updates = answer.m_updates;
    m_numbers.insert(m_numbers.end(), answer.m_numbers.begin(), answer.m_numbers.end());
    m_notices = answer.m_messages;
    m_servers = answer.m_servers;
    for (ServerEntry& s : m_servers) {
        s.st = std::min(s.st, kMaxServerState);
    }
    return 1;
}

namespace {

// A count fits when it is not negative and its entries are exactly the bytes that came.
bool CountFits(int32_t count, size_t entryBytes, size_t lsBytes)
{
    return count >= 0 && uint64_t(count) * entryBytes == lsBytes;
}

void LogMisfit(const char* what, int32_t count, size_t bytes)
{
    char line[128];
    std::snprintf(line, sizeof(line), "rpc answer %s: count %d does not fit %zu bytes\n", what, int(count), bytes);
    LogLine(line);
}

} // namespace

template <size_t N> int CQorvuNetBlockRecord<N>::Fill(const CResponseQorvuRPCObject& answer)
{
    if (answer.m_data.size() != N) {
        LogMisfit("block", int32_t(N), answer.m_data.size());
        return 0;
    }
    std::memcpy(m_block.data(), answer.m_data.data(), N);
    return 1;
}

template <size_t E> int CQorvuNetEntriesRecord<E>::TakeEntries(int32_t count, const std::vector<uint8_t>& ls)
{
    m_entries.clear();
    m_count = 0;
    if (!CountFits(count, E, ls.size())) {
        LogMisfit("entries", count, ls.size());
        return 0;
    }
    m_count = count;
    m_entries = ls;
    return 1;
}

template <size_t E> int CQorvuNetEntriesRecord<E>::Fill(const CResponseQorvuRPCObject& answer)
{
    return TakeEntries(answer.m_sz, answer.m_ls);
}

CQorvuNetMakeUserMatchResult::~CQorvuNetMakeUserMatchResult()
{
    WipeKeys();
}

void CQorvuNetMakeUserMatchResult::WipeKeys()
{
    host::WipeBytes(m_keys.data(), m_keys.size());
    m_hasKeys = false;
}

int CQorvuNetMakeUserMatchResult::Fill(const CResponseQorvuRPCObject& answer)
{
    WipeKeys();
    if (CQorvuNetBlockRecord<488>::Fill(answer) == 0) {
        return 0;
    }
    // No keys until the match is made; keys of another size would leave the match socket unreadable.
    if (answer.m_keys.empty()) {
        return 1;
    }
    if (answer.m_keys.size() != m_keys.size()) {
        LogMisfit("match keys", int32_t(m_keys.size()), answer.m_keys.size());
        return 0;
    }
    std::memcpy(m_keys.data(), answer.m_keys.data(), m_keys.size());
    m_hasKeys = true;
    return 1;
}

int CQorvuNetInitData::Fill(const CResponseQorvuRPCObject& answer)
{
    // The readers follow the directory's offsets: a part outside the block is refused here.
    const std::vector<uint8_t>& dt = answer.m_data;
    size_t directoryEnd = kInitDataDirectoryOffset + kInitDataDirectoryPairs * 8;
    if (dt.size() < directoryEnd) {
        LogMisfit("init data", 0, dt.size());
        return 0;
    }
    for (int i = 0; i < kInitDataDirectoryPairs; ++i) {
        uint32_t offset = host::ReadLE32(dt.data() + kInitDataDirectoryOffset + i * 8 + 4);
        if (offset > dt.size()) {
            LogMisfit("init data offset", int32_t(i), dt.size());
            return 0;
        }
    }
    m_block = dt;
    return 1;
}

int CQorvuNetUserData::Fill(const CResponseQorvuRPCObject& answer)
{
    if (answer.m_data.empty()) {
        m_po = answer.m_po;
        m_cd = answer.m_cd;
        return 1;
    }
    if (answer.m_data.size() != kBlockBytes) {
        LogMisfit("user data", int32_t(kBlockBytes), answer.m_data.size());
        return 0;
    }
    std::memcpy(m_block.data(), answer.m_data.data(), kBlockBytes);
    return 1;
}

int CQorvuNetUserSecretPlan::Fill(const CResponseQorvuRPCObject& answer)
{
    m_po = answer.m_po;
    return TakeEntries(answer.m_sz, answer.m_ls);
}

int CQorvuNetDeckforEdit::Fill(const CResponseQorvuRPCObject& answer)
{
    if (answer.m_data.size() == kHeadBytes) {
        std::memcpy(m_head.data(), answer.m_data.data(), kHeadBytes);
    }
    return TakeEntries(answer.m_sz, answer.m_ls);
}

int CQorvuNetHistory::Fill(const CResponseQorvuRPCObject& answer)
{
    int32_t count = std::min(answer.m_sz, kHistoryCapacity); // the record holds 20
    if (!CountFits(count, kEntryBytes, answer.m_ls.size())) {
        LogMisfit("history", count, answer.m_ls.size());
        return 0;
    }
    m_count = count;
    std::fill(m_entries.begin(), m_entries.end(), 0);
    std::copy(answer.m_ls.begin(), answer.m_ls.end(), m_entries.begin());
    return 1;
}

int CQorvuNetRanking::Fill(const CResponseQorvuRPCObject& answer)
{
    if (answer.m_data.size() == kHeadBytes) {
        std::memcpy(m_head.data(), answer.m_data.data(), kHeadBytes);
    }
    return TakeEntries(int32_t(host::ReadLE32(m_head.data())), answer.m_ls);
}

int CQorvuNetComposeUserCardResult::Fill(const CResponseQorvuRPCObject& answer)
{
    if (answer.m_data.size() == m_result.size()) {
        std::memcpy(m_result.data(), answer.m_data.data(), m_result.size());
    }
    return TakeEntries(answer.m_sz, answer.m_ls);
}

CQorvuNetRecord* MakeQorvuNetRecord(NetRecordKind kind)
{
    using K = NetRecordKind;
    switch (kind) {
    case K::kNone:
        return nullptr;
    case K::kInitData:
        return new CQorvuNetInitData;
    case K::kUserDataStatus:
        return new CQorvuNetUserDataStatus;
    case K::kUserData:
        return new CQorvuNetUserData;
    case K::kUserData2:
        return new CQorvuNetUserData2;
    case K::kUserDetailData:
        return new CQorvuNetUserDetailData;
    case K::kCustomize:
        return new CQorvuNetCustomize;
    case K::kUserCard:
        return new CQorvuNetUserCard;
    case K::kUserItem:
        return new CQorvuNetUserItem;
    case K::kUserSecretPlan:
        return new CQorvuNetUserSecretPlan;
    case K::kUserParts:
        return new CQorvuNetUserParts;
    case K::kUserCardGet:
        return new CQorvuNetUserCardGet;
    case K::kDeck:
        return new CQorvuNetDeck;
    case K::kDeckforEdit:
        return new CQorvuNetDeckforEdit;
    case K::kHistory:
        return new CQorvuNetHistory;
    case K::kHistoryDetail:
        return new CQorvuNetHistoryDetail;
    case K::kMatchMenu:
        return new CQorvuNetMatchMenu;
    case K::kMakeUserMatchResult:
        return new CQorvuNetMakeUserMatchResult;
    case K::kStartUserMatchResult:
        return new CQorvuNetStartUserMatchResult;
    case K::kEndUserMatchResult:
        return new CQorvuNetEndUserMatchResult;
    case K::kGetIsExistUserMatchResult:
        return new CQorvuNetGetIsExistUserMatchResult;
    case K::kRanking:
        return new CQorvuNetRanking;
    case K::kUseItemResult:
        return new CQorvuNetUseItemResult;
    case K::kComposeUserCardResult:
        return new CQorvuNetComposeUserCardResult;
    }
    return nullptr;
}
