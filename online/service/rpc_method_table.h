#pragma once

#include <cstddef>
#include <cstdint>

// The game methods of the web service: code, name (after "qorvu."), the session phase the call
// runs under, and the answer record it makes.
enum class NetRecordKind {
    kNone,
    kInitData,
    kUserDataStatus,
    kUserData,
    kUserData2,
    kUserDetailData,
    kCustomize,
    kUserCard,
    kUserItem,
    kUserSecretPlan,
    kUserParts,
    kUserCardGet,
    kDeck,
    kDeckforEdit,
    kHistory,
    kHistoryDetail,
    kMatchMenu,
    kMakeUserMatchResult,
    kStartUserMatchResult,
    kEndUserMatchResult,
    kGetIsExistUserMatchResult,
    kRanking,
    kUseItemResult,
    kComposeUserCardResult,
};

struct RpcMethod {
    int code;
    const char* fullName; // "qorvu." + the method
    int kind;
    NetRecordKind record;
};

// Codes without a method have this kind.
constexpr int kUnknownCallKind = 5;

const RpcMethod* FindRpcMethod(int code);
// The whole table, in code order.
const RpcMethod* GetRpcMethods(size_t* count);
// Null for a code not in the table.
const char* GetRpcMethodName(int code);
int GetRpcCallKind(int code);
// The record the answer of a call running under this kind makes (kNone for kinds without one).
NetRecordKind GetRecordKindForCallKind(int kind);
