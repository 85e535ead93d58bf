// An answer of the online service as the client reads it: the XML-RPC document, then every response
// object and every result record made from it. A refused document must leave nothing behind; an
// accepted one must write back into a document our own reader takes again with the same values, and
// a record that fits must hold exactly its count of entries.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/xmlrpc_client.h"
#include "online/service/net_records.h"
#include "online/service/rpc_method_table.h"
#include "online/service/rpc_response.h"

using host::RpcValue;

namespace {

constexpr char kTarget[] = "rpc_answer";

// Text as it comes back from a second trip: control bytes that XML cannot carry are marked.
std::string Marked(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xE3 would be negative,
        // compare below 0x20 and be marked by mistake. Each marked byte is replaced one for one,
        // so "a\x01b" becomes "a?b" and the length stays the same.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            c = '?';
        }
    }
    return out;
}

// The arguments are not interchangeable: a is the value first read and b the one read back after
// writing. Only a's texts and member names go through Marked, since b's have already made the
// trip. Structs and arrays are compared by recursion.
bool SameValue(const RpcValue& a, const RpcValue& b)
{
    // An empty value goes out as an empty <value/>, which reads back as an empty text.
    const bool aEmpty = a.type == RpcValue::Type::kNone || (a.type == RpcValue::Type::kString && a.text.empty());
    const bool bEmpty = b.type == RpcValue::Type::kNone || (b.type == RpcValue::Type::kString && b.text.empty());
    // No value and an empty text count as equal, whichever side has which. An empty struct, array
    // or binary is not covered here and must come back as its own type.
    if (aEmpty || bEmpty) {
        return aEmpty == bEmpty;
    }
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    // The types already match at this point, so a boolean 1 never passes for an integer 1 although
    // both keep their value in number.
    case RpcValue::Type::kInt:
    case RpcValue::Type::kBool:
        return a.number == b.number;
    case RpcValue::Type::kString:
        return Marked(a.text) == b.text;
    case RpcValue::Type::kBinary:
        return a.bytes == b.bytes;
    case RpcValue::Type::kStruct:
        // Members are compared by position, so the same names in another order count as a change.
        // Equal sizes also keep the index valid for both lists.
        if (a.members.size() != b.members.size()) {
            return false;
        }
        for (size_t i = 0; i < a.members.size(); ++i) {
            if (Marked(a.members[i].first) != b.members[i].first ||
                !SameValue(a.members[i].second, b.members[i].second)) {
                return false;
            }
        }
        return true;
    case RpcValue::Type::kArray:
        if (a.items.size() != b.items.size()) {
            return false;
        }
        for (size_t i = 0; i < a.items.size(); ++i) {
            if (!SameValue(a.items[i], b.items[i])) {
                return false;
            }
        }
        return true;
    // A value of this type has already returned through the empty check; the case only completes
    // the switch.
    case RpcValue::Type::kNone:
        break;
    }
    return true;
}

// The cast gives null unless the record's entry size is exactly E, so a caller can try several
// sizes on one record. With E of 24 and a count of 2, m_entries must hold 48. The sign is tested
// first because a negative count would turn into a huge size_t.
template <size_t E> void CheckEntries(const CQorvuNetRecord* record)
{
    if (const auto* r = dynamic_cast<const CQorvuNetEntriesRecord<E>*>(record)) {
        if (r->m_count < 0 || r->m_entries.size() != size_t(r->m_count) * E) {
            qv_fuzz::Fail(kTarget, "a record that fits holds other than its count of entries");
        }
    }
}

// Fills every kind of record from the same answer, whichever kind the answer was meant for. The
// loop relies on the enumerators being consecutive and on these two being the first and last; a
// kind placed outside them would go untested.
void CheckRecords(const CResponseQorvuRPCObject& answer)
{
    for (int kind = int(NetRecordKind::kInitData); kind <= int(NetRecordKind::kComposeUserCardResult); ++kind) {
        CQorvuNetRecord* record = MakeQorvuNetRecord(NetRecordKind(kind));
        if (record == nullptr) {
            qv_fuzz::Fail(kTarget, "a record kind makes no record");
        }
        // Zero means the answer does not suit this kind of record, which is an ordinary outcome;
        // the contents are checked only after a successful fill.
        if (record->Fill(answer) != 0) {
            // These are the entry sizes being checked. A record with any other size passes through
            // all four calls unexamined, so a new size needs its own line here.
            CheckEntries<8>(record);
            CheckEntries<16>(record);
            CheckEntries<24>(record);
            CheckEntries<176>(record);
            if (const auto* h = dynamic_cast<const CQorvuNetHistory*>(record)) {
                if (h->m_count < 0 || h->m_count > kHistoryCapacity) {
                    qv_fuzz::Fail(kTarget, "a history holds more entries than it has room for");
                }
            }
        }
        delete record;
    }
}

// Offers one value to all four session parsers in turn. A refusal by Parse is no failure, because
// an answer need not suit them all, and the result of Fill is kept but not judged.
void CheckSessionObjects(const RpcValue& value)
{
    CResponseNegotiationObject negotiation;
    if (negotiation.Parse(value) != 0) {
        CNetNegotiationData data;
        qv_fuzz::Keep(uint32_t(data.Fill(negotiation)));
    }
    CResponseAuthObject auth;
    if (auth.Parse(value) != 0) {
        CNetAuthData data;
        qv_fuzz::Keep(uint32_t(data.Fill(auth)));
    }
    CResponseLoginObject login;
    if (login.Parse(value) != 0) {
        CNetLoginData data;
        qv_fuzz::Keep(uint32_t(data.Fill(login)));
    }
    CResponseAppRPCObject app;
    if (app.Parse(value) != 0) {
        CNetAppRPCData data;
        qv_fuzz::Keep(uint32_t(data.Fill(app)));
    }
}

std::string AsText(const uint8_t* data, size_t size)
{
    // The explicit length keeps zero bytes inside the input as part of the document instead of
    // ending it there.
    return std::string(reinterpret_cast<const char*>(data), size);
}

qv_fuzz::Bytes Seed(const std::string& doc)
{
    return qv_fuzz::Bytes(doc.begin(), doc.end());
}

// Makes a binary value of bytes counting up from first and wrapping after 255: Block(96, 1) holds
// 1 to 96, while the 3520 bytes of the history seed run through the whole range repeatedly.
RpcValue Block(size_t size, uint8_t first)
{
    qv_fuzz::Bytes b(size);
    for (size_t i = 0; i < size; ++i) {
        b[i] = uint8_t(first + i);
    }
    return RpcValue::Binary(b.data(), b.size());
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    std::vector<Bytes> seeds;
    // A game answer with every member: a deck for editing (96-byte head, two 24-byte entries).
    RpcValue game = RpcValue::Struct();
    game.AddMember("rt", RpcValue::Int(0));
    game.AddMember("sz", RpcValue::Int(2));
    game.AddMember("po", RpcValue::Int(-7));
    game.AddMember("cd", RpcValue::Int(3));
    game.AddMember("dt", Block(96, 1));
    game.AddMember("ls", Block(48, 9));
    seeds.push_back(Seed(host::EncodeRpcResponse(game)));
    // A history: its count above the capacity.
    RpcValue history = RpcValue::Struct();
    history.AddMember("rt", RpcValue::Int(0));
    // The count of 25 also exceeds the data, as the list below has bytes for only 20 entries of
    // 176.
    history.AddMember("sz", RpcValue::Int(25));
    history.AddMember("ls", Block(176 * 20, 0));
    seeds.push_back(Seed(host::EncodeRpcResponse(history)));
    // A ranking: the 64-byte head whose first word counts the entries.
    RpcValue ranking = RpcValue::Struct();
    // Only the first byte is set, so the first word is 1 when read as little-endian, in agreement
    // with the single 176-byte entry.
    uint8_t head[64] = {1};
    ranking.AddMember("dt", RpcValue::Binary(head, sizeof(head)));
    ranking.AddMember("ls", Block(176, 3));
    seeds.push_back(Seed(host::EncodeRpcResponse(ranking)));
    // The negotiation and the authentication.
    RpcValue negotiation = RpcValue::Struct();
    negotiation.AddMember("ok", RpcValue::Int(1));
    RpcValue pd = RpcValue::Array();
    RpcValue entry = RpcValue::Struct();
    for (const char* name : {"pc", "sc", "pl", "fr"}) {
        entry.AddMember(name, RpcValue::Int(1028000));
    }
    entry.AddMember("ps", RpcValue::Text("VERSION 1\nHTTPGET /files/a 10 0"));
    // The list receives a copy, so every member must be added to entry before this line; the same
    // holds for server below.
    pd.items.push_back(entry);
    negotiation.AddMember("pd", pd);
    negotiation.AddMember("mg", RpcValue::Text("お知らせ\n^p\nmaintenance\r\n"));
    seeds.push_back(Seed(host::EncodeRpcResponse(negotiation)));
    RpcValue auth = RpcValue::Struct();
    RpcValue wn = RpcValue::Array();
    wn.items.push_back(RpcValue::Int(42));
    auth.AddMember("wn", wn);
    RpcValue ac = RpcValue::Array();
    RpcValue server = RpcValue::Struct();
    server.AddMember("pc", RpcValue::Int(1028001));
    server.AddMember("ax", RpcValue::Int(1));
    server.AddMember("ac", RpcValue::Text("match.local"));
    server.AddMember("st", RpcValue::Int(5));
    // An empty text exercises the rule in SameValue that treats it like no value.
    server.AddMember("et", RpcValue::Text(""));
    ac.items.push_back(server);
    auth.AddMember("ac", ac);
    seeds.push_back(Seed(host::EncodeRpcResponse(auth)));
    // An answer that is a bare text and no struct; the game answer's parse has to accept this too.
    seeds.push_back(Seed(host::EncodeRpcResponse(RpcValue::Text("ログインしました"))));
    seeds.push_back(Seed(host::EncodeRpcFault(1001, "市民IDまたはパスワードが違います")));
    // As another encoder writes it: whitespace between elements, <i4>, a bare text, <nil/>, UTF-8 outside
    // Shift-JIS, a character reference.
    seeds.push_back(Seed("<?xml version='1.0' encoding='UTF-8'?>\n<methodResponse>\n<params>\n<param>\n"
                         "<value><struct>\n<member>\n<name>rt</name>\n<value><i4>0</i4></value>\n</member>\n"
                         "<member><name>mg</name><value>caf\xC3\xA9 \xF0\x9F\x98\x80&#13;&amp;</value></member>\n"
                         "<member><name>x</name><value><nil/></value></member>\n"
                         "<member><name>b</name><value><boolean>1</boolean></value></member>\n"
                         "<member><name>ls</name><value><base64>\nAAEC\nAwQF\n</base64></value></member>\n"
                         "</struct></value>\n</param>\n</params>\n</methodResponse>\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string doc = AsText(data, size);
    RpcValue value;
    std::string why;
    const host::RpcParse parse = host::ParseRpcResponse(doc, &value, &why);
    if (parse == host::RpcParse::kMalformed) {
        if (value.type != RpcValue::Type::kNone || !value.members.empty() || !value.items.empty()) {
            qv_fuzz::Fail(kTarget, "a refused document left a value behind");
        }
        if (why.empty()) {
            qv_fuzz::Fail(kTarget, "a refused document without a reason");
        }
        return 0;
    }
    // What we read, we can write: our reader takes it again with the same values.
    const std::string again = host::EncodeRpcResponse(value);
    RpcValue back;
    // A fault's value is also written here as an ordinary answer, so kAnswer is the expected
    // result whether the first parse gave an answer or a fault.
    if (host::ParseRpcResponse(again, &back, &why) != host::RpcParse::kAnswer) {
        qv_fuzz::Fail(kTarget, "our own document of an accepted answer is refused: " + why);
    }
    if (!SameValue(value, back)) {
        qv_fuzz::Fail(kTarget, "a value changed on its way through our writer and reader");
    }
    // A fault is read only by the fault object; the game records and session objects are for
    // answers.
    if (parse == host::RpcParse::kFault) {
        CResponseFaultCodeObject fault;
        if (fault.Parse(value) != 0) {
            CNetFaultData data;
            qv_fuzz::Keep(uint32_t(data.Fill(fault)));
        }
        return 0;
    }
    CResponseQorvuRPCObject answer;
    // Holds for any accepted value, even a text or an array, so a member made mandatory in that
    // parse would trip this check.
    if (answer.Parse(value) == 0) {
        qv_fuzz::Fail(kTarget, "the game answer's parse refused a value (all its members are optional)");
    }
    CheckRecords(answer);
    CheckSessionObjects(value);
    return 0;
}
