#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/xmlrpc_client.h"

struct UpdateEntry {
    int32_t pc = -1, sc = -1, pl = -1;
    std::string ps; // the update script
    int32_t fr = 0;
};

struct ServerEntry {
    int32_t pc = -1;
    int32_t ax = -1;
    std::string ac;
    int32_t st = -1;
    std::string et;
};

// "mg" holds several notices cut by this separator.
constexpr char kNoticeSeparator[] = "\n^p\n";
std::vector<std::string> SplitNotices(const std::string& text);

// Each Parse answers 1 when the value had the members it needs, else 0.
class CRPCResponseObject {
public:
    virtual ~CRPCResponseObject() = default;
    virtual int Parse(const host::RpcValue& value) = 0;
};

class CResponseFaultCodeObject : public CRPCResponseObject {
public:
    int Parse(const host::RpcValue& value) override;
    int32_t m_faultCode = -1;
    std::string m_faultText;
};

class CResponseLoginObject : public CRPCResponseObject {
public:
    int Parse(const host::RpcValue& value) override;
    std::string m_text;
};

class CResponseNegotiationObject : public CRPCResponseObject {
public:
    int Parse(const host::RpcValue& value) override;
    int32_t m_ok = 0;
    std::vector<std::string> m_messages;
    std::vector<UpdateEntry> m_updates;
};

class CResponseAuthObject : public CRPCResponseObject {
public:
    int Parse(const host::RpcValue& value) override;
    std::vector<std::string> m_messages;
    std::vector<int32_t> m_numbers;
    std::vector<UpdateEntry> m_updates;
    std::vector<ServerEntry> m_servers;
};

class CResponseAppRPCObject : public CRPCResponseObject {
public:
    int Parse(const host::RpcValue& value) override;
    int32_t m_rt = 0;
    int32_t m_functionNumber = -1;
    std::vector<uint8_t> m_data;
};

class CResponseQorvuRPCObject : public CResponseAppRPCObject {
public:
    int Parse(const host::RpcValue& value) override;
    ~CResponseQorvuRPCObject() override;
    int32_t m_sz = 0, m_po = 0, m_cd = 0;
    std::vector<uint8_t> m_ls;
    // The match keys of a made user match ("ky"); wiped when the answer goes.
    std::vector<uint8_t> m_keys;
};
