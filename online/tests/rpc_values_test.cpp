// Our XML-RPC documents, the requests they carry and the answers they are read into; checked
// also against Python's own XML-RPC library.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/process.h"
#include "host/xmlrpc_client.h"
#include "online/service/rpc_method_table.h"
#include "online/service/rpc_params.h"
#include "online/service/rpc_request.h"
#include "online/service/rpc_response.h"

namespace fs = std::filesystem;
using host::RpcValue;

namespace {

// The checks here are EXPECTs because an ASSERT cannot be used in a function that returns a value.
// Execution therefore goes on after a failure, and the empty test on return keeps a request that
// produced no parameter from being indexed out of bounds.
RpcValue Serialized(const CRPCRequestObject& request)
{
    std::vector<RpcValue> params;
    EXPECT_EQ(request.Serialize(params), 1);
    EXPECT_EQ(params.size(), 1u) << "every request is one parameter";
    return params.empty() ? RpcValue() : params[0];
}

// Flattens a struct into one string in member order, so a single comparison catches a missing,
// extra or reordered member. Each entry ends in a space, hence the trailing space in the expected
// texts. Only the number field is read, so it suits structs of numbers, not texts or binaries.
std::string MemberNames(const RpcValue& s)
{
    std::string names;
    for (const auto& m : s.members) {
        names += m.first + "=" + std::to_string(m.second.number) + " ";
    }
    return names;
}

std::string RunTool(const std::vector<std::string>& args)
{
    // The pointers borrow from the strings in args, which must stay alive and unmodified until the
    // process call returns.
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    // The argument vector has no count, so a null pointer marks its end.
    argv.push_back(nullptr);
    std::string err;
    EXPECT_EQ(host::RunProcess(argv.data(), nullptr, &err), 0) << err;
    return err;
}

std::string Script()
{
    return std::string(QV_SOURCE_DIR) + "/tools/refservice/encode_check.py";
}

} // namespace

TEST(RpcMethodTable, KindsAndNames)
{
    // The usual rule would give code 10 the kind 5, but that is the answer for a code outside the
    // table, as the check on 11 shows.
    EXPECT_EQ(GetRpcCallKind(10), 6); // the one exception to code - 5
    EXPECT_EQ(GetRpcCallKind(20), 15);
    EXPECT_EQ(GetRpcCallKind(11), 5); // not in the table
    EXPECT_EQ(GetRpcMethodName(11), nullptr);
    EXPECT_STREQ(GetRpcMethodName(41), "qorvu.getUserDeckforEdit");
    size_t count = 0;
    const RpcMethod* m = GetRpcMethods(&count);
    EXPECT_EQ(count, 42u);
    // Walks the whole table, so a new row must follow the rule too: code 41, for example, must
    // have kind 36.
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(m[i].kind, m[i].code == 10 ? 6 : m[i].code - 5) << m[i].fullName;
    }
}

struct DataCase {
    const char* what;
    RpcParams params;
    const char* members; // names and numbers, in sending order
};

TEST(RpcRequest, GameDataMembersAreSentOnlyWhenSet)
{
    RpcParams pm0;
    // Zero must differ from the unset state: the defaults case expects no pm at all, while this
    // one expects "pm=0 ".
    pm0.pm = 0;
    RpcParams usWide;
    // 2^32 + 5 has 5 in its low 32 bits and a 1 above them, so the expected "us=5 " shows that the
    // upper half is dropped.
    usWide.us = (int64_t(1) << 32) + 5;
    RpcParams pairs;
    // Shift binds tighter than or, so this is 1 in the upper 32 bits and 2 in the lower, sent as
    // ch=1 and cl=2. The h pair below works the same way with 3 and 4.
    pairs.c = uint64_t(1) << 32 | 2;
    pairs.h = uint64_t(3) << 32 | 4;
    RpcParams evFlag;
    // Set in the opposite order to the expected output, where it comes first: the serializer
    // decides the order, not the caller.
    evFlag.ev = 1;
    evFlag.it = 0;
    const DataCase cases[] = {
        {"defaults", RpcParams(), ""},
        {"pm 0 is sent", pm0, "pm=0 "},
        {"us keeps its low 32 bits", usWide, "us=5 "},
        {"pairs high then low", pairs, "ch=1 cl=2 hh=3 hl=4 "},
        {"it before ev", evFlag, "it=0 ev=1 "},
    };
    for (const DataCase& c : cases) {
        // A fresh request for each case, so no member set by an earlier case can show up in a
        // later one.
        CRequestQorvuDataObject request;
        request.SetParams(c.params);
        EXPECT_EQ(MemberNames(Serialized(request)), c.members) << c.what;
    }
}

TEST(RpcRequest, BlocksNamesAndProductEntries)
{
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    RpcParams p;
    p.data = block;
    p.dataLength = 8;
    std::snprintf(p.userIdText, sizeof(p.userIdText), "QV-1");
    CRequestQorvuDataObject data;
    data.SetParams(p);
    RpcValue s = Serialized(data);
    // Must be fatal, since the next lines index both members. The count also proves that none of
    // the unset parameters were sent.
    ASSERT_EQ(s.members.size(), 2u);
    EXPECT_EQ(s.members[0].first, "dt");
    EXPECT_EQ(s.members[0].second.bytes, std::vector<uint8_t>(block, block + 8));
    EXPECT_EQ(s.members[1].first, "ci");
    EXPECT_EQ(s.members[1].second.text, "QV-1");

    // Even a request without content fills its one parameter slot, here with a value of type none;
    // the negotiation request below yields a struct without members instead.
    EXPECT_EQ(Serialized(CRequestQorvuDummyObject()).type, RpcValue::Type::kNone);
    EXPECT_TRUE(Serialized(CRequestNegotiationObject()).members.empty()); // an empty struct

    CRequestNegotiationObject negotiation;
    // Both requests get the same entry, so the difference in sc comes from the request type alone.
    // The -1 is the value that authentication treats as not set.
    negotiation.AddEntry(1028000, -1, 3);
    CRequestAuthObject auth;
    auth.AddEntry(1028000, -1, 3);
    RpcValue n = Serialized(negotiation), a = Serialized(auth);
    ASSERT_NE(n.Member("pd"), nullptr);
    EXPECT_NE(n.Member("pd")->items[0].Member("sc"), nullptr) << "negotiation always sends sc";
    EXPECT_EQ(a.Member("pd")->items[0].Member("sc"), nullptr) << "authentication leaves -1 out";
}

TEST(RpcResponse, NoticesSplitAndIncompleteEntriesAreDropped)
{
    // The separator is the whole sequence newline, ^p, newline. One at the very end still
    // separates, so "a", "b" and an empty third notice come out.
    EXPECT_EQ(SplitNotices("a\n^p\nb\n^p\n"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(SplitNotices("one"), (std::vector<std::string>{"one"}));

    RpcValue answer = RpcValue::Struct();
    RpcValue pd = RpcValue::Array();
    // The middle entry lacks fr and is otherwise equal to its neighbours. Two updates out of three
    // then show that one incomplete entry is skipped without failing the answer or stopping the
    // loop.
    for (bool withFr : {true, false, true}) {
        RpcValue e = RpcValue::Struct();
        e.AddMember("pc", RpcValue::Int(1));
        e.AddMember("sc", RpcValue::Int(0));
        e.AddMember("pl", RpcValue::Int(2));
        e.AddMember("ps", RpcValue::Text("HTTPGET /x 1 0"));
        if (withFr) {
            e.AddMember("fr", RpcValue::Int(0));
        }
        pd.items.push_back(e);
    }
    answer.AddMember("pd", pd);
    // At this point pd is already complete, so the missing ok is the only reason for the 0. A
    // second object parses the completed answer, so nothing is carried over from the failed
    // attempt.
    CResponseNegotiationObject noOk;
    EXPECT_EQ(noOk.Parse(answer), 0) << "ok is required";
    answer.AddMember("ok", RpcValue::Int(1));
    CResponseNegotiationObject negotiation;
    EXPECT_EQ(negotiation.Parse(answer), 1);
    EXPECT_EQ(negotiation.m_updates.size(), 2u);

    // Unlike the negotiation answer, this one has no required member: an empty struct parses, and
    // the fields keep zero and empty values.
    CResponseQorvuRPCObject empty;
    EXPECT_EQ(empty.Parse(RpcValue::Struct()), 1);
    EXPECT_EQ(empty.m_rt, 0);
    EXPECT_TRUE(empty.m_ls.empty());

    RpcValue wrongType = RpcValue::Struct();
    wrongType.AddMember("sz", RpcValue::Text("5")); // a text where a number belongs reads as absent
    CResponseQorvuRPCObject game;
    EXPECT_EQ(game.Parse(wrongType), 1);
    EXPECT_EQ(game.m_sz, 0);
}

TEST(RpcDocument, BadDocumentsFailTheCallNeverTheProgram)
{
    // 200 nested arrays, each closed again below. The document is well-formed, so its depth is the
    // only ground for rejecting it.
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "<value><array><data>";
    }
    std::string deepDoc = "<methodResponse><params><param>" + deep;
    for (int i = 0; i < 200; ++i) {
        deepDoc += "</data></array></value>";
    }
    deepDoc += "</param></params></methodResponse>";
    // Each entry breaks one thing: no content, a cut-off document, trailing characters in a
    // number, a number beyond 32 bits, an unsupported type, invalid base64, no parameter, a fault
    // that is not a struct, and the wrong root element.
    const char* const cases[] = {
        "",
        "<methodResponse><params><param><value><int>12",
        "<methodResponse><params><param><value><int>12x</int></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><int>99999999999</int></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><double>1.5</double></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><base64>@@@</base64></value></param></params></methodResponse>",
        "<methodResponse><params></params></methodResponse>",
        "<methodResponse><fault><value><int>1</int></value></fault></methodResponse>",
        "<methodCall/>",
    };
    RpcValue v;
    for (const char* c : cases) {
        EXPECT_EQ(host::ParseRpcResponse(c, &v), host::RpcParse::kMalformed) << c;
    }
    EXPECT_EQ(host::ParseRpcResponse(deepDoc, &v), host::RpcParse::kMalformed) << "nesting limit";
    // The text alone is as long as the limit, so the surrounding tags push the document over it.
    std::string huge = "<methodResponse><params><param><value><string>" + std::string(host::kMaxRpcDocumentBytes, 'a') +
                       "</string></value></param></params></methodResponse>";
    EXPECT_EQ(host::ParseRpcResponse(huge, &v), host::RpcParse::kMalformed);
}

// What the encoder writes between <string> and </string>, or between <name> and </name>.
std::string Between(const std::string& doc, const std::string& open, const std::string& close)
{
    size_t a = doc.find(open);
    // The closing tag is searched only after the end of the opening one. If the opening tag is
    // absent, npos is passed on and the second search is skipped.
    size_t b = a == std::string::npos ? a : doc.find(close, a + open.size());
    // A missing tag gives a visible marker instead of an empty string, because the "empty" case
    // expects an empty string as a correct result.
    return b == std::string::npos ? "(missing)" : doc.substr(a + open.size(), b - a - open.size());
}

// The control character case splits its literal because a hex escape takes in every hex digit that
// follows: \x01 directly before b would be read as \x01b.
struct EscapeCase {
    const char* what;
    const char* text;    // Shift-JIS
    const char* written; // the document's bytes, UTF-8
};

TEST(RpcDocument, TextIsWrittenSoAStandardReaderGetsItBack)
{
    // clang-format off
    const EscapeCase cases[] = {
        {"CR as a reference", "a\rb", "a&#13;b"},
        {"CRLF keeps its CR", "a\r\nb", "a&#13;\nb"},
        {"tab and LF stay raw", "a\tb\nc", "a\tb\nc"},
        {"no XML 1.0 form: marked", "a\x01" "b\x08\x0B\x0C\x1F" "c", "a?b????c"},
        {"markup", "<&>\"'", "&lt;&amp;&gt;\"'"},
        {"Shift-JIS to UTF-8", "市民", "\xE5\xB8\x82\xE6\xB0\x91"},
        {"empty", "", ""},
    };
    // clang-format on
    for (const EscapeCase& c : cases) {
        RpcValue s = RpcValue::Struct();
        // The same text serves as member name, value and, below, method name, so all three places
        // must escape and convert alike.
        s.AddMember(c.text, RpcValue::Text(c.text));
        std::string doc = host::EncodeRpcCall(c.text, {s});
        EXPECT_EQ(Between(doc, "<string>", "</string>"), c.written) << c.what << " (value)";
        EXPECT_EQ(Between(doc, "<name>", "</name>"), c.written) << c.what << " (member name)";
        EXPECT_EQ(Between(doc, "<methodName>", "</methodName>"), c.written) << c.what << " (method)";
        std::string method;
        std::vector<RpcValue> params;
        // The empty case is let through without parsing, since its method name is empty as well.
        // For the others only success is checked; the written bytes were compared above.
        EXPECT_TRUE(*c.text == '\0' || host::ParseRpcCall(doc, &method, &params)) << c.what << " is well-formed";
    }
}

TEST(RpcDocument, AnUnconvertibleCharacterCostsOnlyItself)
{
    // A notice with "é" and an emoji: neither has a Shift-JIS form.
    const std::string doc = "<?xml version=\"1.0\"?><methodResponse><params><param><value><struct>"
                            "<member><name>mg</name><value><string>caf\xC3\xA9 \xF0\x9F\x98\x80 \xE5\xB8\x82\n^p\n"
                            "ok</string></value></member>"
                            "<member><name>\xF0\x9F\x98\x80</name><value>bare \xC3\xA9</value></member>"
                            "</struct></value></param></params></methodResponse>";
    RpcValue v;
    std::string why;
    ASSERT_EQ(host::ParseRpcResponse(doc, &v, &why), host::RpcParse::kAnswer) << why;
    ASSERT_NE(v.Member("mg"), nullptr);
    // The two bytes of é and the four of the emoji each become a single question mark, not one per
    // byte. The text after them and the notice separator survive.
    EXPECT_EQ(SplitNotices(v.Member("mg")->text), (std::vector<std::string>{"caf? ? 市", "ok"}));
    ASSERT_NE(v.Member("?"), nullptr) << "member names are converted too";
    // The value has no type element around its text, and such a bare value is read as a string.
    EXPECT_EQ(v.Member("?")->text, "bare ?");
}

TEST(RpcDocument, PythonsLibraryAndOursAgree)
{
    // A writable array, not a pointer to a literal: mkdtemp replaces the six X characters in
    // place.
    char tmpl[] = "/tmp/qvxmlXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;

    // Ours to Python: every kind of member, a Shift-JIS text and a binary with every byte value.
    RpcValue s = RpcValue::Struct();
    // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies.
    s.AddMember("fn", RpcValue::Int(-2147483647 - 1));
    s.AddMember("ci", RpcValue::Text("市民<&>"));
    std::vector<uint8_t> bytes;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(uint8_t(i));
    }
    s.AddMember("dt", RpcValue::Binary(bytes.data(), bytes.size()));
    RpcValue wn = RpcValue::Array();
    wn.items.push_back(RpcValue::Int(7));
    s.AddMember("wn", wn);
    // An octal escape stops after three digits, so the d stays a letter of its own.
    s.AddMember("cr", RpcValue::Text("a\rb\r\nc\001d"));
    s.AddMember("名前", RpcValue::Text("x"));
    {
        // The stream lives in its own block so that it is flushed and closed before Python opens
        // the file.
        std::ofstream out(dir + "/call.xml", std::ios::binary);
        // The second parameter is a value of type none, which Python reads as an empty string; it
        // accounts for the '' line at the end of the expected output.
        out << host::EncodeRpcCall("qorvu.getUserCard", {s, RpcValue()});
    }
    std::string printed;
    {
        std::string out = dir + "/printed.txt";
        // Goes through the shell, unlike RunTool, because the script's standard output has to be
        // redirected into a file.
        std::string cmd = "python3 '" + Script() + "' call '" + dir + "/call.xml' > '" + out + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        printed = ss.str();
    }
    // Rebuilds how Python prints a bytes object. As the data holds both kinds of quote, Python
    // encloses it in single quotes and escapes only those, so the double quote stays plain.
    std::string expectedBytes = "b'";
    for (int i = 0; i < 256; ++i) {
        char b[8];
        if (i == '\\' || i == '\'') {
            std::snprintf(b, sizeof(b), "\\%c", i);
        } else if (i == '\t') {
            std::snprintf(b, sizeof(b), "\\t");
        } else if (i == '\n') {
            std::snprintf(b, sizeof(b), "\\n");
        } else if (i == '\r') {
            std::snprintf(b, sizeof(b), "\\r");
        } else if (i >= 32 && i < 127) {
            std::snprintf(b, sizeof(b), "%c", i);
        } else {
            // Everything outside printable ASCII takes two lowercase hex digits: 0 becomes \x00
            // and 127 becomes \x7f.
            std::snprintf(b, sizeof(b), "\\x%02x", i);
        }
        expectedBytes += b;
    }
    expectedBytes += "'";
    // The members must appear in the order they were added. In cr both carriage returns survive,
    // while the control character has become a question mark.
    std::string expected =
        "qorvu.getUserCard\n{'fn': -2147483648, 'ci': '\xE5\xB8\x82\xE6\xB0\x91<&>', 'dt': " + expectedBytes +
        ", 'wn': [7], 'cr': 'a\\rb\\r\\nc?d', '\xE5\x90\x8D\xE5\x89\x8D': 'x'}\n''\n";
    EXPECT_EQ(printed, expected);

    // Python to ours.
    RunTool({"python3", Script(), "answer", dir + "/answer.xml"});
    std::ifstream in(dir + "/answer.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    RpcValue v;
    ASSERT_EQ(host::ParseRpcResponse(ss.str(), &v), host::RpcParse::kAnswer);
    CResponseQorvuRPCObject answer;
    ASSERT_EQ(answer.Parse(v), 1);
    EXPECT_EQ(answer.m_sz, 2);
    EXPECT_EQ(answer.m_po, -7);
    EXPECT_EQ(answer.m_cd, 2147483647);
    EXPECT_EQ(answer.m_data, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF, 0, 1, 0xFE, 0xFF}));
    // Fatal, because the next line reads index 47, the last of the 48 elements.
    ASSERT_EQ(answer.m_ls.size(), 48u);
    EXPECT_EQ(answer.m_ls[47], 47);
    ASSERT_NE(v.Member("mg"), nullptr);
    EXPECT_EQ(SplitNotices(v.Member("mg")->text), (std::vector<std::string>{"お知らせ一", "お知らせ二"}));
    // A failed ASSERT returns from the test earlier, so the directory and its documents are
    // removed only when execution gets this far.
    fs::remove_all(dir);
}
