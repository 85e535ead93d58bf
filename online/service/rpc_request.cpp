#include "online/service/rpc_request.h"

#include <cstring>

#include "online/service/rpc_params.h"

namespace {

host::RpcValue ProductArray(const std::vector<ProductInfoEntry>& entries, bool subCodeAlways)
{
    host::RpcValue pd = host::RpcValue::Array();
    for (const ProductInfoEntry& e : entries) {
        host::RpcValue s = host::RpcValue::Struct();
        if (e.productCode != -1) {
            s.AddMember("pc", host::RpcValue::Int(e.productCode));
        }
        if (subCodeAlways || e.subCode != -1) {
            s.AddMember("sc", host::RpcValue::Int(e.subCode));
        }
        if (e.patchLevel != -1) {
            s.AddMember("pl", host::RpcValue::Int(e.patchLevel));
        }
        if (!s.members.empty()) {
            pd.items.push_back(std::move(s));
        }
    }
    return pd;
}

void AddPair(host::RpcValue& s, const char* high, const char* low, uint64_t pair)
{
    if (pair != 0) {
        s.AddMember(high, host::RpcValue::Int(int32_t(uint32_t(pair >> 32))));
        s.AddMember(low, host::RpcValue::Int(int32_t(uint32_t(pair))));
    }
}

void AddIfSet(host::RpcValue& s, const char* name, int32_t v)
{
    if (v >= 0) {
        s.AddMember(name, host::RpcValue::Int(v));
    }
}

} // namespace

void CRequestNegotiationObject::AddEntry(int32_t productCode, int32_t subCode, int32_t patchLevel)
{
    m_entries.push_back({productCode, subCode, patchLevel});
}

int CRequestNegotiationObject::Serialize(std::vector<host::RpcValue>& parameters) const
{
    host::RpcValue s = host::RpcValue::Struct();
    if (!m_entries.empty()) {
        s.AddMember("pd", ProductArray(m_entries, true));
    }
    parameters.push_back(std::move(s));
    return 1;
}

void CRequestAuthObject::SetUser(const char* user, const char* password)
{
    m_user = user;
    m_password = password;
}

void CRequestAuthObject::AddEntry(int32_t productCode, int32_t subCode, int32_t patchLevel)
{
    m_entries.push_back({productCode, subCode, patchLevel});
}

int CRequestAuthObject::Serialize(std::vector<host::RpcValue>& parameters) const
{
    host::RpcValue s = host::RpcValue::Struct();
    if (m_user != nullptr) {
        s.AddMember("id", host::RpcValue::Text(m_user));
    }
    if (m_password != nullptr) {
        s.AddMember("pw", host::RpcValue::Text(m_password));
    }
    if (!m_entries.empty()) {
        s.AddMember("pd", ProductArray(m_entries, false));
    }
    parameters.push_back(std::move(s));
    return 1;
}

void CRequestLoginObject::SetAccount(const char* account, const std::vector<int32_t>& numbers)
{
    m_account = account;
    m_numbers = numbers;
}

int CRequestLoginObject::Serialize(std::vector<host::RpcValue>& parameters) const
{
    host::RpcValue s = host::RpcValue::Struct();
    if (m_account != nullptr) {
        s.AddMember("ac", host::RpcValue::Text(m_account));
    }
    if (!m_numbers.empty()) {
        host::RpcValue wn = host::RpcValue::Array();
        for (int32_t n : m_numbers) {
            wn.items.push_back(host::RpcValue::Int(n));
        }
        s.AddMember("wn", std::move(wn));
    }
    parameters.push_back(std::move(s));
    return 1;
}

void CRequestAppRPCObject::SetCall(int32_t functionNumber, const uint8_t* data, uint32_t length)
{
    m_functionNumber = functionNumber;
    m_data = data;
    m_dataLength = length;
}

int CRequestAppRPCObject::Serialize(std::vector<host::RpcValue>& parameters) const
{
    host::RpcValue s = host::RpcValue::Struct();
    AddMembers(s);
    parameters.push_back(std::move(s));
    return 1;
}

void CRequestAppRPCObject::AddMembers(host::RpcValue& s) const
{
    AddIfSet(s, "fn", m_functionNumber);
    if (m_data != nullptr) {
        s.AddMember("dt", host::RpcValue::Binary(m_data, m_dataLength));
    }
}

void CRequestQorvuDataObject::SetParams(const RpcParams& params)
{
    if (params.data != nullptr) {
        SetCall(-1, params.data, params.dataLength);
    }
    if (params.userIdText[0] != '\0') {
        std::memcpy(m_name, params.userIdText, sizeof(m_name));
        m_name[sizeof(m_name) - 1] = '\0';
    }
    if (params.us >= 0) {
        m_us = params.us;
    }
    if (params.ut >= 0) {
        m_ut = params.ut;
    }
    m_pm = params.pm >= 0 ? params.pm : m_pm;
    m_it = params.it >= 0 ? params.it : m_it;
    m_cn = params.cn >= 0 ? params.cn : m_cn;
    m_ag = params.ag >= 0 ? params.ag : m_ag;
    m_ev = params.ev >= 0 ? params.ev : m_ev;
    if (params.c != 0) {
        m_c = params.c;
    }
    if (params.h != 0) {
        m_h = params.h;
    }
}

void CRequestQorvuDataObject::AddMembers(host::RpcValue& s) const
{
    CRequestAppRPCObject::AddMembers(s);
    if (m_us >= 0) {
        s.AddMember("us", host::RpcValue::Int(int32_t(uint32_t(uint64_t(m_us))))); // the low 32 bits
    }
    AddIfSet(s, "pm", m_pm);
    if (m_ut >= 0) {
        s.AddMember("ut", host::RpcValue::Int(int32_t(uint32_t(uint64_t(m_ut)))));
    }
    AddPair(s, "ch", "cl", m_c);
    AddPair(s, "hh", "hl", m_h);
    AddIfSet(s, "it", m_it);
    AddIfSet(s, "cn", m_cn);
    AddIfSet(s, "ag", m_ag);
    AddIfSet(s, "ev", m_ev);
    if (m_name[0] != '\0') {
        s.AddMember("ci", host::RpcValue::Text(m_name));
    }
}

int CRequestQorvuDummyObject::Serialize(std::vector<host::RpcValue>& parameters) const
{
    parameters.push_back(host::RpcValue());
    return 1;
}
