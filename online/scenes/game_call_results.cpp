// The completions of game calls: success or failure, and where each answer is taken over.
#include <cstring>
#include <string>

#include "host/bytes.h"
#include "online/ovol/ovol_socket.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/service/net_records.h"
#include "online/service/rpc_method_table.h"
#include "platform/err_log_file.h"

namespace {

// Kinds of the answers the program takes over (the service's kind numbers).
enum CallKind : int {
    kKindInitData = 6,
    kKindUserDataStatus = 15,
    kKindUserData = 17,
    kKindUserData2 = 18,
    kKindUserDetail = 19,
    kKindCustomize = 20,
    kKindUserCard = 25,
    kKindUserItem = 27,
    kKindSecretPlan = 28,
    kKindUserParts = 29,
    kKindPlayPoint = 30,
    kKindCoin = 31,
    kKindCardGet = 32,
    kKindDeck = 35,
    kKindDeckforEdit = 36,
    kKindHistory = 45,
    kKindHistoryDetail = 46,
    kKindMakeMatch = 55,
    kKindMakeMatchConfirm = 56,
    kKindReadyMatch = 57,
    kKindStartMatch = 58,
    kKindStartMatchConfirm = 59,
    kKindEndMatch = 60,
    kKindEndMatchConfirm = 61,
    kKindExistMatch = 63,
    kKindMatchMenu = 65,
    kKindEndCpuMatch = 67,
    kKindRanking = 75,
    kKindUseItem = 86,
    kKindSpendItem = 87,
    kKindCompose = 88,
};

constexpr int kFaultNoUserData = -1003; // getUserData: the user has no online data yet
// The init block starts with the event record, followed by the config record; 528 + 184 = 712 is
// where the directory begins, which the static_assert in TakeInitData ties to
// kInitDataDirectoryOffset.
constexpr int kInitEventBytes = 528;
constexpr int kInitConfigBytes = 184;

// 1: the kind's answer has a record; 0: the call's success is the whole result; -1: no such kind.
int KindHasRecord(int kind)
{
    // The method table is searched by kind, and the first entry with that kind decides.
    size_t count = 0;
    const RpcMethod* methods = GetRpcMethods(&count);
    for (size_t i = 0; i < count; ++i) {
        if (methods[i].kind == kind) {
            return methods[i].record != NetRecordKind::kNone ? 1 : 0;
        }
    }
    return -1;
}

template <size_t N, size_t M> void CopyInto(uint8_t (&block)[N], const std::array<uint8_t, M>& source)
{
    // Both sizes are known to the compiler, so a store block that no longer matches its record
    // stops the build instead of overrunning or leaving a stale tail.
    static_assert(N == M);
    std::memcpy(block, source.data(), N);
}

// The online masters of the init data: part p of its directory (count, offset) into its table.
struct InitPart {
    int part;
    OnlineWorldTable table;
    // Size of one entry in the block. It is used only to check that the counted entries fit; the
    // loader itself gets just the address and the count.
    size_t entryBytes;
};

constexpr InitPart kInitParts[] = {
    {1, OnlineWorldTable::kCardMaster, 79},
    {2, OnlineWorldTable::kItemMaster, 152},
    {6, OnlineWorldTable::kPartsMaster, 41},
    {7, OnlineWorldTable::kComposeMaster, 16},
};

// The strategy game's tables of the init data; the balance parameters' count is a byte size. An
// empty or refused part keeps the table the game loaded: none of them may go empty.
struct InitStrategyPart {
    int part;
    OnlineStrategyTable table;
    size_t entryBytes;
    const char* name;
};

constexpr InitStrategyPart kInitStrategyParts[] = {
    {0, OnlineStrategyTable::kBalance, 1, "balance parameters"},
    {3, OnlineStrategyTable::kSecretPlans, 16, "secret plans"},
    {4, OnlineStrategyTable::kTactics, 60, "tactics"},
    {5, OnlineStrategyTable::kTroopTypes, 32, "troop types"},
};

void TakeInitData(const CQorvuNetInitData& init)
{
    const std::vector<uint8_t>& block = init.m_block;
    // This check covers the two leading records and the whole directory, so the fixed-offset reads
    // below stay inside the block. A shorter block is dropped before anything has been copied.
    if (block.size() < kInitDataDirectoryOffset + 8 * kInitDataDirectoryPairs) {
        LogLine("online: init data without its directory\n");
        return;
    }
    CopyOnlineWorldRecord(OnlineWorldRecord::kEvent, block.data());
    CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, block.data() + kInitEventBytes);
    static_assert(kInitEventBytes + kInitConfigBytes == kInitDataDirectoryOffset);
    for (const InitPart& p : kInitParts) {
        // Each directory pair is 8 bytes, a little-endian count and then an offset from the start
        // of the block. Part 2 has its count at 712 + 16 = 728 and its offset at 732.
        const uint8_t* pair = block.data() + kInitDataDirectoryOffset + 8 * p.part;
        const int32_t count = int32_t(host::ReadLE32(pair));
        // The offset is compared with the size first, so the subtraction in the next check cannot
        // wrap, and dividing avoids the overflow that count times entry size could cause. In a
        // block of 1000 bytes, offset 900 leaves 100 bytes, room for two 41-byte entries; a count
        // of 3 is refused.
        const uint32_t offset = host::ReadLE32(pair + 4);
        // The record checked the directory; a part out of the block is still refused here.
        if (count < 0 || offset > block.size() || (block.size() - offset) / p.entryBytes < size_t(count)) {
            LogLine("online: an init data part lies outside its block\n");
            continue;
        }
        // A count of 0 passes the check above and reaches the loader, unlike in the strategy loop
        // below, where an empty part is skipped.
        LoadOnlineWorldTable(p.table, block.data() + offset, count);
    }
    for (const InitStrategyPart& p : kInitStrategyParts) {
        const uint8_t* pair = block.data() + kInitDataDirectoryOffset + 8 * p.part;
        const int32_t count = int32_t(host::ReadLE32(pair));
        const uint32_t offset = host::ReadLE32(pair + 4);
        // The same bounds check as above, but with zero refused as well, since these tables must
        // keep the game's own content when the answer brings none.
        if (count <= 0 || offset > block.size() || (block.size() - offset) / p.entryBytes < size_t(count)) {
            LogLine(("online: the init data's " + std::string(p.name) + " are " + (count == 0 ? "empty" : "malformed") +
                     "; the game's own are kept\n")
                        .c_str());
            continue;
        }
        // The loader can still turn down a part that fits the block; the loop then logs it and
        // goes on with the next part.
        if (!LoadOnlineStrategyTable(p.table, block.data() + offset, count)) {
            LogLine(("online: the init data's " + std::string(p.name) + " were refused; the game's own are kept\n")
                        .c_str());
        }
    }
}

template <size_t E> void LoadEntries(OnlineWorldTable table, const CQorvuNetEntriesRecord<E>& r)
{
    LoadOnlineWorldTable(table, r.m_entries.data(), r.m_count);
}

// Hands one answer's record to the place that keeps it. Each dynamic_cast confirms that the record
// really has the class its kind calls for; a record of another class is passed over and nothing is
// copied. The store may be null: copies into it are then skipped, while the online world's tables
// and records are still updated. Kinds without a case are ignored.
void TakeAnswer(int kind, CNetRecord* record, OnlineUserStore* store)
{
    switch (kind) {
    case kKindInitData:
        if (auto* r = dynamic_cast<CQorvuNetInitData*>(record)) {
            TakeInitData(*r);
        }
        break;
    case kKindUserDataStatus:
        if (auto* r = dynamic_cast<CQorvuNetUserDataStatus*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->userDataStatus, r->m_block);
        }
        break;
    case kKindUserData:
        if (auto* r = dynamic_cast<CQorvuNetUserData*>(record)) {
            CopyOnlineWorldRecord(OnlineWorldRecord::kUser, r->m_block.data());
        }
        break;
    case kKindUserData2:
        if (auto* r = dynamic_cast<CQorvuNetUserData2*>(record)) {
            CopyOnlineWorldRecord(OnlineWorldRecord::kUser2, r->m_block.data());
        }
        break;
    case kKindUserDetail:
        if (auto* r = dynamic_cast<CQorvuNetUserDetailData*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->userDetail, r->m_block);
        }
        break;
    case kKindCustomize:
        if (auto* r = dynamic_cast<CQorvuNetCustomize*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->customize, r->m_block);
        }
        break;
    case kKindUserCard:
        if (auto* r = dynamic_cast<CQorvuNetUserCard*>(record)) {
            LoadEntries(OnlineWorldTable::kUserCard, *r);
        }
        break;
    case kKindUserItem:
        if (auto* r = dynamic_cast<CQorvuNetUserItem*>(record)) {
            LoadEntries(OnlineWorldTable::kUserItem, *r);
        }
        break;
    // The answer to a ready match carries the same secret plan record as the plan query, so both
    // refill the same list.
    case kKindSecretPlan:
    case kKindReadyMatch:
        if (auto* r = dynamic_cast<CQorvuNetUserSecretPlan*>(record)) {
            LoadUserSecretPlans(r->m_entries.data(), r->m_count, uint32_t(r->m_po));
        }
        break;
    case kKindUserParts:
        if (auto* r = dynamic_cast<CQorvuNetUserParts*>(record)) {
            LoadEntries(OnlineWorldTable::kUserParts, *r);
        }
        break;
    // Both calls answer with a user data record, but only its m_po is taken; the world's user
    // record is left alone here.
    case kKindPlayPoint:
    case kKindCoin:
        if (auto* r = dynamic_cast<CQorvuNetUserData*>(record); r != nullptr && store != nullptr) {
            store->pointCount = r->m_po;
        }
        break;
    case kKindCardGet:
        if (auto* r = dynamic_cast<CQorvuNetUserCardGet*>(record)) {
            LoadEntries(OnlineWorldTable::kUserCardGet, *r);
        }
        break;
    case kKindDeck:
        if (auto* r = dynamic_cast<CQorvuNetDeck*>(record)) {
            CopyOnlineWorldRecord(OnlineWorldRecord::kDeck, r->m_block.data());
        }
        break;
    // Two results in one record: the head goes to the store if there is one, and the entries
    // replace the same user-card table that kKindUserCard loads.
    case kKindDeckforEdit:
        if (auto* r = dynamic_cast<CQorvuNetDeckforEdit*>(record)) {
            if (store != nullptr) {
                CopyInto(store->deckEditHead, r->m_head);
            }
            LoadEntries(OnlineWorldTable::kUserCard, *r);
        }
        break;
    case kKindHistory:
        if (auto* r = dynamic_cast<CQorvuNetHistory*>(record)) {
            LoadOnlineWorldTable(OnlineWorldTable::kHistory, r->m_entries.data(), r->m_count);
        }
        break;
    case kKindHistoryDetail:
        if (auto* r = dynamic_cast<CQorvuNetHistoryDetail*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->historyDetail, r->m_block);
        }
        break;
    case kKindMakeMatch:
    case kKindMakeMatchConfirm:
        if (auto* r = dynamic_cast<CQorvuNetMakeUserMatchResult*>(record)) {
            if (store != nullptr) {
                // Copies the match block only. The keys are read through their own accessors
                // below.
                CopyInto(store->matchResult, r->m_block);
            }
            // The match socket's keys go straight to the net module; the store never holds them.
            if (r->HasKeys() && ovolNetSetKeys(r->MacKey(), r->CipherKey()) != 0) {
                LogLine("match keys refused\n");
            }
            // Wiped whether the net module took the keys, refused them or there were none, so they
            // do not outlive this call in the record. It has to come after ovolNetSetKeys, which
            // reads them from the record.
            r->WipeKeys();
        }
        break;
    case kKindStartMatch:
    case kKindStartMatchConfirm:
        if (auto* r = dynamic_cast<CQorvuNetStartUserMatchResult*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->matchStart, r->m_block);
        }
        break;
    // All three ways a match can end share one record class. The user head is refreshed from the
    // block even when there is no store.
    case kKindEndMatch:
    case kKindEndMatchConfirm:
    case kKindEndCpuMatch:
        if (auto* r = dynamic_cast<CQorvuNetEndUserMatchResult*>(record)) {
            if (store != nullptr) {
                CopyInto(store->matchEnd, r->m_block);
            }
            CopyNetUserHead(r->m_block.data());
        }
        break;
    case kKindExistMatch:
        if (auto* r = dynamic_cast<CQorvuNetGetIsExistUserMatchResult*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->matchExists, r->m_block);
        }
        break;
    case kKindMatchMenu:
        if (auto* r = dynamic_cast<CQorvuNetMatchMenu*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->matchMenu, r->m_block);
        }
        break;
    case kKindRanking:
        if (auto* r = dynamic_cast<CQorvuNetRanking*>(record)) {
            // No entry count is passed along, so the loader has to work from the head and the
            // entries alone.
            LoadOnlineRanking(r->m_head.data(), r->m_entries.data());
        }
        break;
    case kKindUseItem:
    case kKindSpendItem:
        if (auto* r = dynamic_cast<CQorvuNetUseItemResult*>(record); r != nullptr && store != nullptr) {
            CopyInto(store->itemResult, r->m_block);
        }
        break;
    // Composing changes the owned cards, so the answer brings the card entries along with the
    // result, and the user-card table is reloaded from them.
    case kKindCompose:
        if (auto* r = dynamic_cast<CQorvuNetComposeUserCardResult*>(record)) {
            if (store != nullptr) {
                CopyInto(store->composeResult, r->m_result);
            }
            LoadEntries(OnlineWorldTable::kUserCard, *r);
        }
        break;
    default:
        break;
    }
}

} // namespace

// Settles one finished call. Every path ends in exactly one MarkSucceeded or MarkFailed. When
// answered is not 0, the record holds the answer; otherwise it is expected to be a CNetFaultData
// describing the failure.
void CQorvuNet::OnAppRpcResult(int kind, int answered, CNetRecord* record)
{
    if (answered != 0) {
        if (record != nullptr) {
            // The data is taken over before the call is marked, so whoever sees the success finds
            // the tables and the store already filled.
            TakeAnswer(kind, record, m_store);
            MarkSucceeded();
            return;
        }
        // Without a record the answer could not be read: only calls that expect none succeed.
        const int hasRecord = KindHasRecord(kind);
        if (hasRecord == 0) {
            MarkSucceeded();
        } else {
            // An unknown kind would otherwise leave its front call waiting for ever.
            if (hasRecord < 0) {
                LogLine("online: a completion of an unknown call kind\n");
            }
            MarkFailed();
        }
        return;
    }
    // A null record, or one that is not a fault, gives null here; the call then fails without a
    // message.
    auto* fault = dynamic_cast<CNetFaultData*>(record);
    if (fault == nullptr) {
        MarkFailed();
        return;
    }
    // Faults of the user data call show no message of their own. The code for a user without
    // online data counts as success, and since no record is copied, the caller has to notice the
    // missing data by other means.
    if (kind == kKindUserData) {
        if (fault->m_code == kFaultNoUserData) {
            MarkSucceeded();
        } else {
            MarkFailed();
        }
        return;
    }
    // Zero and negative codes go to the service's fault message, positive ones to the status
    // error. A -1003 on any call but getUserData takes the first path, a 500 the second.
    if (fault->m_code < 1) {
        ShowServiceFault(fault->m_code);
    } else {
        ShowStatusError(fault->m_code);
    }
    MarkFailed();
}
