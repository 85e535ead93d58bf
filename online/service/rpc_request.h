#pragma once

#include <cstdint>
#include <vector>

#include "host/xmlrpc_client.h"

struct RpcParams;

struct ProductInfoEntry {
    int32_t productCode = -1;
    int32_t subCode = -1;
    int32_t patchLevel = -1;
};

// Each request turns its arguments into exactly one XML-RPC parameter.
class CRPCRequestObject {
public:
    virtual ~CRPCRequestObject() = default;
    virtual int Serialize(std::vector<host::RpcValue>& parameters) const = 0;
};

class CRequestNegotiationObject : public CRPCRequestObject {
public:
    void AddEntry(int32_t productCode, int32_t subCode, int32_t patchLevel);
    int Serialize(std::vector<host::RpcValue>& parameters) const override;

private:
    std::vector<ProductInfoEntry> m_entries;
};

class CRequestAuthObject : public CRPCRequestObject {
public:
    void SetUser(const char* user, const char* password);
    void AddEntry(int32_t productCode, int32_t subCode, int32_t patchLevel);
    int Serialize(std::vector<host::RpcValue>& parameters) const override;

private:
    const char* m_user = nullptr; // not owned
    const char* m_password = nullptr;
    std::vector<ProductInfoEntry> m_entries;
};

class CRequestLoginObject : public CRPCRequestObject {
public:
    void SetAccount(const char* account, const std::vector<int32_t>& numbers);
    int Serialize(std::vector<host::RpcValue>& parameters) const override;

private:
    const char* m_account = nullptr;
    std::vector<int32_t> m_numbers;
};

class CRequestAppRPCObject : public CRPCRequestObject {
public:
    void SetCall(int32_t functionNumber, const uint8_t* data, uint32_t length);
    int Serialize(std::vector<host::RpcValue>& parameters) const override;
    virtual void AddMembers(host::RpcValue& s) const;

protected:
    int32_t m_functionNumber = -1;
    const uint8_t* m_data = nullptr; // not owned
    uint32_t m_dataLength = 0;
};

class CRequestQorvuDataObject : public CRequestAppRPCObject {
public:
    void SetParams(const RpcParams& params);
    void AddMembers(host::RpcValue& s) const override;

private:
    char m_name[17] = {};
    int64_t m_us = -1;
    int32_t m_pm = -1;
    int64_t m_ut = -1;
    uint64_t m_c = 0;
    uint64_t m_h = 0;
    int32_t m_it = -1, m_cn = -1, m_ag = -1, m_ev = -1;
};

// A call without arguments still carries one (empty) parameter.
class CRequestQorvuDummyObject : public CRPCRequestObject {
public:
    int Serialize(std::vector<host::RpcValue>& parameters) const override;
};
