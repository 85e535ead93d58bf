#include "online/service/rpc_method_table.h"

namespace {

using R = NetRecordKind;

// The kind is the code minus 5, except for getInitData.
// clang-format off
constexpr RpcMethod kMethods[] = {
    {10, "qorvu.getInitData", 6, R::kInitData},
    {20, "qorvu.getUserDataStatus", 15, R::kUserDataStatus},
    {21, "qorvu.createUserData", 16, R::kNone},
    {22, "qorvu.getUserData", 17, R::kUserData},
    {23, "qorvu.getUserData2", 18, R::kUserData2},
    {24, "qorvu.getUserDetailData", 19, R::kUserDetailData},
    {25, "qorvu.getUserCustomize", 20, R::kCustomize},
    {26, "qorvu.changeUserCustomize", 21, R::kNone},
    {27, "qorvu.deleteActMatchFlag", 22, R::kNone},
    {30, "qorvu.getUserCard", 25, R::kUserCard},
    {31, "qorvu.removeUserCard", 26, R::kNone},
    {32, "qorvu.getUserItem", 27, R::kUserItem},
    {33, "qorvu.getUserSecretPlan", 28, R::kUserSecretPlan},
    {34, "qorvu.getUserParts", 29, R::kUserParts},
    {35, "qorvu.getUserPlayPoint", 30, R::kUserData},
    {36, "qorvu.getUserWendmoorCoin", 31, R::kUserData},
    {37, "qorvu.getUserCardGet", 32, R::kUserCardGet},
    {40, "qorvu.getUserDeck", 35, R::kDeck},
    {41, "qorvu.getUserDeckforEdit", 36, R::kDeckforEdit},
    {42, "qorvu.editUserDeck", 37, R::kNone},
    {50, "qorvu.getUserHistory", 45, R::kHistory},
    {51, "qorvu.getUserHistoryDetail", 46, R::kHistoryDetail},
    {60, "qorvu.makeUserMatch", 55, R::kMakeUserMatchResult},
    {61, "qorvu.makeUserMatchConfirm", 56, R::kMakeUserMatchResult},
    {62, "qorvu.readyUserMatch", 57, R::kUserSecretPlan},
    {63, "qorvu.startUserMatch", 58, R::kStartUserMatchResult},
    {64, "qorvu.startUserMatchConfirm", 59, R::kStartUserMatchResult},
    {65, "qorvu.endUserMatch", 60, R::kEndUserMatchResult},
    {66, "qorvu.endUserMatchConfirm", 61, R::kEndUserMatchResult},
    {67, "qorvu.cancelUserMatch", 62, R::kNone},
    {68, "qorvu.getIsExistUserMatch", 63, R::kGetIsExistUserMatchResult},
    {70, "qorvu.getMatchMenu", 65, R::kMatchMenu},
    {71, "qorvu.startCpuMatch", 66, R::kNone},
    {72, "qorvu.endCpuMatch", 67, R::kEndUserMatchResult},
    {80, "qorvu.getUserRanking", 75, R::kRanking},
    {90, "qorvu.buyItem", 85, R::kNone},
    {91, "qorvu.useItem", 86, R::kUseItemResult},
    {92, "qorvu.spendItem", 87, R::kUseItemResult},
    {93, "qorvu.composeUserCard", 88, R::kComposeUserCardResult},
    {110, "qorvu.UploadConnectInfo", 105, R::kNone},
    {111, "qorvu.ReportHarassment", 106, R::kNone},
    {112, "qorvu.ReportDisconnect", 107, R::kNone},
};
// clang-format on

} // namespace

const RpcMethod* FindRpcMethod(int code)
{
    for (const RpcMethod& m : kMethods) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

const RpcMethod* GetRpcMethods(size_t* count)
{
    *count = sizeof(kMethods) / sizeof(kMethods[0]);
    return kMethods;
}

const char* GetRpcMethodName(int code)
{
    const RpcMethod* m = FindRpcMethod(code);
    return m != nullptr ? m->fullName : nullptr;
}

int GetRpcCallKind(int code)
{
    const RpcMethod* m = FindRpcMethod(code);
    return m != nullptr ? m->kind : kUnknownCallKind;
}

NetRecordKind GetRecordKindForCallKind(int kind)
{
    for (const RpcMethod& m : kMethods) {
        if (m.kind == kind) {
            return m.record;
        }
    }
    return NetRecordKind::kNone;
}
