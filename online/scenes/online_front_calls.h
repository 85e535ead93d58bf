#pragma once

#include <cstdint>

// The scenes' side of the session, without the answer records (a name the world model shares).
struct OnlineUserStore;

// The front calls: 1 when the call ended with success.
int RpcGetInitData();
int RpcGetUserDataStatus();
int RpcCreateUserData(const uint8_t* block272);
int RpcGetUserData();
int RpcGetUserData2(int32_t userId);
int RpcGetUserDetailData(int32_t userId);
int RpcChangeUserCustomize(const uint8_t* block8);
int RpcDeleteActMatchFlag();
int RpcGetUserCard(int32_t userId);
int RpcRemoveUserCard(const uint8_t* block808);
int RpcGetUserSecretPlan();
int RpcGetUserParts();
int RpcGetUserCardGet();
int RpcGetUserDeckforEdit();
int RpcEditUserDeck(const uint8_t* block48);
int RpcGetUserHistory();
int RpcGetUserHistoryDetail(uint32_t low, uint32_t high);
int RpcMakeUserMatch(const uint8_t* block72);
int RpcMakeUserMatchConfirm(int32_t number, const uint8_t* block72);
int RpcReadyUserMatch();
int RpcStartUserMatch(const uint8_t* block8);
int RpcStartUserMatchConfirm();
int RpcEndUserMatch(const uint8_t* block296);
int RpcEndUserMatchConfirm();
int RpcCancelUserMatch();
int RpcGetIsExistUserMatch(int32_t userId);
int RpcGetMatchMenu();
int RpcStartCpuMatch();
int RpcEndCpuMatch(int32_t userId);
int RpcGetUserRanking(const uint8_t* block152);
int RpcSpendItem(int32_t item);
int RpcComposeUserCard(const uint8_t* block);
int RpcUploadConnectInfo(const uint8_t* block384);
int RpcReportDisconnect(const uint8_t* block8);

// The session's user-data store; 1 while a call is on its way.
OnlineUserStore* GetOnlineUserStore();
int IsOnlineCallPending();
