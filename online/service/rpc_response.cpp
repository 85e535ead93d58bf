#include "online/service/rpc_response.h"

#include <cstring>

#include "host/bytes.h"

using host::RpcValue;

namespace {

bool ReadInt(const RpcValue& s, const char* name, int32_t* out)
{
    const RpcValue* v = s.Member(name);
    if (v == nullptr || (v->type != RpcValue::Type::kInt && v->type != RpcValue::Type::kBool)) {
        return false; // a wrong type counts as absent
    }
    *out = v->number;
    return true;
}

bool ReadText(const RpcValue& s, const char* name, std::string* out)
{
    const RpcValue* v = s.Member(name);
    if (v == nullptr || v->type != RpcValue::Type::kString) {
        return false;
    }
    *out = v->text;
    return true;
}

bool ReadBytes(const RpcValue& s, const char* name, std::vector<uint8_t>* out)
{
    const RpcValue* v = s.Member(name);
    if (v == nullptr || v->type != RpcValue::Type::kBinary) {
        return false;
    }
    *out = v->bytes;
    return true;
}

void ReadUpdates(const RpcValue& s, std::vector<UpdateEntry>* out)
{
    const RpcValue* pd = s.Member("pd");
    if (pd == nullptr || pd->type != RpcValue::Type::kArray) {
        return;
    }
    for (const RpcValue& e : pd->items) {
        UpdateEntry u;
        if (ReadInt(e, "pc", &u.pc) && ReadInt(e, "sc", &u.sc) && ReadInt(e, "pl", &u.pl) && ReadText(e, "ps", &u.ps) &&
            ReadInt(e, "fr", &u.fr)) {
            out->push_back(std::move(u)); // elements missing a member are skipped
        }
    }
}

void ReadNotices(const RpcValue& s, std::vector<std::string>* out)
{
    std::string mg;
    if (ReadText(s, "mg", &mg)) {
        for (std::string& n : SplitNotices(mg)) {
            out->push_back(std::move(n));
        }
    }
}

} // namespace

std::vector<std::string> SplitNotices(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    const size_t sepLength = std::strlen(kNoticeSeparator);
    for (;;) {
        size_t at = text.find(kNoticeSeparator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + sepLength;
    }
}

int CResponseFaultCodeObject::Parse(const RpcValue& value)
{
    int32_t code = 0;
    std::string text;
    if (!ReadInt(value, "faultCode", &code) || !ReadText(value, "faultString", &text)) {
        return 0;
    }
    m_faultCode = code;
    m_faultText = std::move(text);
    return 1;
}

int CResponseLoginObject::Parse(const RpcValue& value)
{
    if (value.type != RpcValue::Type::kString) {
        return 0;
    }
    m_text = value.text;
    return 1;
}

int CResponseNegotiationObject::Parse(const RpcValue& value)
{
    if (!ReadInt(value, "ok", &m_ok)) {
        m_ok = 0;
        return 0;
    }
    ReadUpdates(value, &m_updates);
    ReadNotices(value, &m_messages);
    return 1;
}

int CResponseAuthObject::Parse(const RpcValue& value)
{
    ReadUpdates(value, &m_updates);
    if (const RpcValue* wn = value.Member("wn"); wn != nullptr && wn->type == RpcValue::Type::kArray) {
        for (const RpcValue& n : wn->items) {
            if (n.type == RpcValue::Type::kInt) {
                m_numbers.push_back(n.number);
            }
        }
    }
    ReadNotices(value, &m_messages);
    if (const RpcValue* ac = value.Member("ac"); ac != nullptr && ac->type == RpcValue::Type::kArray) {
        for (const RpcValue& e : ac->items) {
            ServerEntry s;
            if (ReadInt(e, "pc", &s.pc) && ReadInt(e, "ax", &s.ax) && ReadText(e, "ac", &s.ac) &&
                ReadInt(e, "st", &s.st) && ReadText(e, "et", &s.et)) {
                m_servers.push_back(std::move(s));
            }
        }
    }
    return 1;
}

int CResponseAppRPCObject::Parse(const RpcValue& value)
{
    m_data.clear();
    if (!ReadInt(value, "rt", &m_rt)) {
        return 0;
    }
    ReadInt(value, "fn", &m_functionNumber);
    ReadBytes(value, "dt", &m_data);
    return 1;
}

CResponseQorvuRPCObject::~CResponseQorvuRPCObject()
{
    host::WipeBytes(m_keys.data(), m_keys.size());
}

int CResponseQorvuRPCObject::Parse(const RpcValue& value)
{
    m_data.clear();
    m_ls.clear();
    host::WipeBytes(m_keys.data(), m_keys.size());
    m_keys.clear();
    ReadInt(value, "rt", &m_rt);
    ReadInt(value, "sz", &m_sz);
    ReadInt(value, "po", &m_po);
    ReadInt(value, "cd", &m_cd);
    ReadBytes(value, "dt", &m_data);
    ReadBytes(value, "ls", &m_ls);
    ReadBytes(value, "ky", &m_keys);
    return 1;
}
