/*
 * Expands byte-coded messages into Shift-JIS text, or runs them for their return value. GetText
 * and Evaluate reset the state of the run, seek the message in its file and let RunText walk the
 * bytes: characters go to the output buffer, control bytes to the readers for statements, jumps,
 * calls and expressions. These share one read position, one call stack and the stop and failure
 * marks, so each has to leave the position exactly behind what it consumed. The derived manager
 * supplies operands from the request's objects, numbers and strings, which must be filled in
 * before the run. Files have to be loaded and initialisation finished before a text is asked for.
 */
#include "ui/message/message_interpreter.h"

#include <climits>
#include <cstring>

#include "host/bytes.h"
#include "host/file.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"
#include "ui/text/text_utils.h"
#include "world/force.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
// Nested ifs, skips and expressions recurse; crafted data must not exhaust the stack.
constexpr int kNestingLimit = 64;

CTelMessageManager* s_manager = nullptr;
// True only for a manager made by CreateMessageManager; one set from outside is forgotten on
// destruction of the global, not deleted.
bool s_managerOwned = false;
// The presentation generator of the random function, not the world's `Random`: texts are expanded
// whenever a window shows them, as often as it likes, so a draw here must never move the seeded
// sequence that makes a month of turns reproducible. Event scripts and animations share the
// same kind of state.
uint32_t s_presentationSeed = 1;

// The person id block the function that asks for it tests.
constexpr int kPersonBlock900First = 900;
constexpr int kPersonBlock900Last = 999;
// The last of the rank table's entries; a rank byte outside 0..this counts as none.
constexpr int kLastRankIndex = 81;

// These are the half-width ウ (0xB3), カ to ト (0xB6 to 0xC4) and ハ to ホ (0xCA to 0xCE), the kana
// that combine with a following voiced mark.
bool TakesVoicedMark(uint8_t b)
{
    return b == 0xB3 || (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE);
}

bool TakesSemiVoicedMark(uint8_t b)
{
    return b >= 0xCA && b <= 0xCE;
}

// Rows of each kind's column table.
constexpr int kRowCounts[kMsgKindCount] = {153, 70, 40, 51, 12, 46, 13, 13, 14};

// The colour markup a row's text is wrapped in, -1 for plain.
int NameMarkup(int kind, int row)
{
    // Rows without a number here stay plain: for a city, row 0 gives 6, row 3 gives 1 and row 1
    // gives -1, which ObjectPlaceholder takes as no colouring.
    switch (kind) {
    case kMsgPerson:
        if (row == 0 || (row >= 2 && row <= 6) || row == 113) {
            return 1;
        }
        return row == 97 ? 6 : -1;
    case kMsgForce:
        return row == 1 ? 1 : -1;
    case kMsgCity:
        return row == 0 ? 6 : row == 3 ? 1 : -1;
    case kMsgArmy:
        return row == 0 ? 2 : row == 1 ? 1 : (row == 6 || row == 7) ? 6 : -1;
    case kMsgUnit:
        return row == 0 ? 3 : -1;
    case kMsgHisaku:
        return row == 0 ? 17 : -1;
    case kMsgTechnology:
        return row == 0 ? 18 : -1;
    case kMsgItem:
        return row == 0 ? 12 : -1;
    default:
        return -1;
    }
}

// GetPointer vouches for one byte at a time, so the first and the last of the four are both
// tested. A value of 0 can be genuine, so callers must look at ok and not at the result.
int ReadLE32At(const CMessageFile* file, uint32_t offset, bool* ok)
{
    const uint8_t* p = file->GetPointer(offset);
    const uint8_t* q = file->GetPointer(offset + 3);
    if (p == nullptr || q == nullptr) {
        *ok = false;
        return 0;
    }
    *ok = true;
    return int(host::ReadLE32(p));
}

// A text asked for by an id no message file holds shows as nothing: the log names the id.
void LogMissingMessage(int messageId)
{
    char line[96];
    FormatTextBounded(line, sizeof(line), "message %d: no such message\n", messageId);
    LogLine(line);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File store

CTelMessageManager::CTelMessageManager() = default;

// A manager deleted directly must not stay behind as the global one, or GetMessageManager would
// hand out a dangling pointer.
CTelMessageManager::~CTelMessageManager()
{
    if (s_manager == this) {
        s_manager = nullptr;
        s_managerOwned = false;
    }
}

// The list links the caller's objects without owning them, so a file must live as long as it is
// listed. It must not be in the list already: clearing its next link would cut off everything
// behind it.
void CTelMessageManager::AppendMessageFile(CMessageFile* file)
{
    if (file == nullptr) {
        return;
    }
    file->SetNext(nullptr);
    if (m_tail == nullptr) {
        m_head = file;
    } else {
        m_tail->SetNext(file);
    }
    m_tail = file;
    ++m_fileCount;
}

// The first match wins, so of two files with the same number only the one appended earlier can be
// reached by id.
CMessageFile* CTelMessageManager::FindMessageFile(int fileId) const
{
    for (CMessageFile* file = m_head; file != nullptr; file = file->GetNext()) {
        if (file->GetFileId() == fileId) {
            return file;
        }
    }
    return nullptr;
}

// When the file is not found the earlier selection stays in force; callers have to check for null.
CMessageFile* CTelMessageManager::SelectMessageFile(int fileId)
{
    CMessageFile* file = FindMessageFile(fileId);
    if (file != nullptr) {
        m_current = file;
        m_currentFileId = fileId;
    }
    return file;
}

// Message 12,345 is entry 2,345 of file 2, and its offset is stored at 2 + 4 * 2,345 = 9,382. A
// negative id maps to file -1, a number the loaders refuse, so the search fails and the run is
// stopped.
int CTelMessageManager::SeekMessage(int messageId)
{
    int fileId = messageId < 0 ? -1 : messageId / kMessageIdsPerFile;
    if (fileId != m_currentFileId || m_current == nullptr) {
        if (SelectMessageFile(fileId) == nullptr) {
            LogMissingMessage(messageId);
            m_stop = 1;
            return 0;
        }
    }
    int entry = messageId - fileId * kMessageIdsPerFile;
    int count = m_current->GetEntryCount();
    // A missing entry only stops the run, which leaves an empty text. An offset that cannot be
    // read is a data failure instead, and GetText then shows its failure text.
    if (entry >= count) {
        LogMissingMessage(messageId);
        m_stop = 1;
        return count;
    }
    bool ok = false;
    int pos = ReadLE32At(m_current, 2 + 4 * uint32_t(entry), &ok);
    if (!ok) {
        FailData();
        return count;
    }
    m_readPos = uint32_t(pos);
    return count;
}

// Succeeds when the list holds at least one file, even one appended before the call. Slots are
// filled from the first one on, so Shutdown has to come before a second load; otherwise a slot
// that is still linked would be loaded and appended again.
int CTelMessageManager::LoadFiles()
{
    CMessageFileAccess* access = GetFileAccess();
    if (access == nullptr || access->Init() == 0) {
        return m_fileCount != 0 ? 1 : 0;
    }
    char pattern[260];
    GetSearchPattern(pattern);
    host::FindData found;
    host::FindHandle* find = host::FindFirstFile(pattern, &found);
    int loaded = 0;
    for (bool more = find != nullptr; more && loaded < kMessageFileSlots; more = host::FindNextFile(find, &found)) {
        if (found.isDirectory) {
            continue;
        }
        char path[260];
        MakeFilePath(path, found.name);
        int fileId = FileIdFromName(found.name);
        if (fileId < 0) {
            continue; // no two digits: not one of ours
        }
        // The slot index moves on only after a successful load, so a file that is refused leaves
        // its slot to the next one found.
        CMessageFile* slot = &m_files[loaded];
        if (slot->Load(fileId, path, access, FileDataAllocator()) != 0) {
            AppendMessageFile(slot);
            ++loaded;
        }
    }
    if (find != nullptr) {
        host::FindClose(find);
    }
    access->Shutdown();
    if (m_fileCount == 0) {
        char line[300];
        FormatTextBounded(line, sizeof line, "message files: none could be loaded from %s\n", pattern);
        LogLine(line);
    }
    return m_fileCount != 0 ? 1 : 0;
}

int CTelMessageManager::Initialize()
{
    if (LoadFiles() == 0) {
        return 0;
    }
    // The result is not needed: if file 0 is absent, SeekMessage selects the file each id asks
    // for.
    SelectMessageFile(0);
    std::memset(m_output, 0, sizeof(m_output));
    m_outputStart = m_output;
    m_write = m_output;
    ResetArguments();
    m_ready = 1;
    return 1;
}

void CTelMessageManager::Shutdown()
{
    m_ready = 0;
    for (CMessageFile* file = m_head; file != nullptr;) {
        // Release clears the link, so the next file has to be fetched first.
        CMessageFile* next = file->GetNext();
        file->Release();
        file = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_current = nullptr;
    m_fileCount = 0;
    m_currentFileId = -1;
}

const char* CTelMessageManager::GetErrorText(int code)
{
    return code == 0 ? "Infinity Loop" : "";
}

// ---------------------------------------------------------------------------------------------
// Reading

void CTelMessageManager::FailData()
{
    // This only marks the run as failed. The readers unwind normally, and GetText or Evaluate then
    // logs the failure and clears the mark.
    m_failure = kFailData;
}

// Past the end of the table this returns 0 and marks the failure. Since 0 may also be real data,
// callers check Halted before they act on the byte.
uint8_t CTelMessageManager::ReadByte()
{
    const uint8_t* p = m_current != nullptr ? m_current->GetPointer(m_readPos) : nullptr;
    if (p == nullptr) {
        FailData();
        return 0;
    }
    ++m_readPos;
    return *p;
}

// Unlike ReadByte, reaching the end is no failure here, because an expression may well finish on
// the last byte of a file. After a failure it reports nothing more, which ends the look-ahead
// loops.
bool CTelMessageManager::PeekByte(uint8_t* byte)
{
    const uint8_t* p = m_current != nullptr ? m_current->GetPointer(m_readPos) : nullptr;
    if (p == nullptr || m_failure != kFailNone) {
        return false;
    }
    *byte = *p;
    return true;
}

void CTelMessageManager::Push(uint32_t value)
{
    if (m_callDepth >= kMessageCallStackSize) {
        FailData();
        return;
    }
    m_callStack[m_callDepth++] = value;
}

uint32_t CTelMessageManager::Pop()
{
    if (m_callDepth == 0) {
        return 0;
    }
    return m_callStack[--m_callDepth];
}

// The run stops as soon as the last free byte is used, not at the first byte that does not fit.
// RunText then writes its closing zero just behind the counted bytes, so the buffer needs one byte
// more than m_outputCapacity.
void CTelMessageManager::Output(uint8_t byte)
{
    if (m_outputLength >= m_outputCapacity) {
        m_stop = 1;
        return;
    }
    *m_write++ = char(byte);
    ++m_outputLength;
    if (m_outputLength >= m_outputCapacity) {
        m_stop = 1;
    }
}

void CTelMessageManager::OutputText(const char* text)
{
    for (; *text != '\0' && m_stop == 0; ++text) {
        Output(uint8_t(*text));
    }
}

// Each success has to be paired with one LeaveNesting. On false nothing was counted, so the caller
// must return without leaving.
bool CTelMessageManager::EnterNesting()
{
    if (m_nesting >= kNestingLimit) {
        FailData();
        return false;
    }
    ++m_nesting;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tokens and statements

CTelMessageManager::Token CTelMessageManager::ReadRawToken()
{
    // A statement is two 0x05 bytes and a kind byte, for example 05 05 06 for an open. For
    // anything else the position goes back to where it began, so the caller can read the same
    // bytes as ordinary data.
    uint32_t start = m_readPos;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t k = 0;
    if (!PeekByte(&a) || a != 0x05) {
        return kTokNone;
    }
    ++m_readPos;
    // A statement cut off by the end of the data is a broken message, not a lone 0x05.
    if (!PeekByte(&b)) {
        m_readPos = start;
        FailData();
        return kTokNone;
    }
    if (b != 0x05) {
        m_readPos = start;
        return kTokNone;
    }
    ++m_readPos;
    if (!PeekByte(&k)) {
        m_readPos = start;
        FailData();
        return kTokNone;
    }
    ++m_readPos;
    switch (k) {
    case 4:
    case 9:
        return kTokIf;
    case 5:
        return kTokEnd;
    case 6:
        return kTokOpen;
    case 7:
        return kTokClose;
    case 8:
        return kTokElse;
    default:
        m_readPos = start;
        return kTokNone;
    }
}

// An else directly followed by an if is reported as just that if. An open after the else is
// swallowed with it, while an end, a close or a second else is put back for the next read.
CTelMessageManager::Token CTelMessageManager::CombineElse()
{
    uint32_t save = m_readPos;
    Token next = ReadRawToken();
    if (next == kTokIf) {
        return kTokIf;
    }
    if (next == kTokOpen || next == kTokNone) {
        return kTokElse;
    }
    m_readPos = save;
    return kTokElse;
}

// A close directly followed by an else comes back as the else alone. The close therefore does not
// lower m_openIf, and HandleStatement can still see that the if branch has run and its else block
// must be skipped.
CTelMessageManager::Token CTelMessageManager::ReadToken()
{
    Token token = ReadRawToken();
    if (token == kTokClose) {
        uint32_t save = m_readPos;
        Token next = ReadRawToken();
        // The look-ahead after a close is one token: an if after the else stays a token of its own.
        if (next == kTokElse) {
            return kTokElse;
        }
        if (next != kTokNone) {
            m_readPos = save;
        }
        return kTokClose;
    }
    if (token == kTokElse) {
        return CombineElse();
    }
    return token;
}

// Returns from a call, or gives false when the outermost message has ended. The file id comes off
// the stack before the position, the reverse of the order in which TakeJumpOrCall pushes them.
bool CTelMessageManager::HandleEnd()
{
    uint32_t top = Pop();
    if (top == kCallStackBottom) {
        return false;
    }
    // A call from file 0 pushed 0: that is a file id too, so it is reselected like any other.
    int fileId = int(top);
    if (fileId != m_currentFileId) {
        SelectMessageFile(fileId);
    }
    m_readPos = Pop();
    return true;
}

// A true condition lets RunText carry on into the branch; a false one passes over bytes to the
// matching end statement.
void CTelMessageManager::HandleIf()
{
    if (!EnterNesting()) {
        return;
    }
    int value = ReadCondition();
    if (!Halted()) {
        if (value == 0) {
            // With the count at 0, an else met next lets its block run instead of skipping it.
            m_openIf = 0;
            SkipStatement();
        } else {
            uint32_t save = m_readPos;
            Token next = ReadToken();
            if (next == kTokIf) {
                HandleIf();
            } else if (next != kTokNone) {
                // Anything but an if is put back, so that RunText meets it in its normal place.
                m_readPos = save;
            }
            // The count is raised after a directly nested if was handled, because a false inner
            // condition sets it to 0. The outer branch, whose condition held, then still counts as
            // 1.
            ++m_openIf;
        }
    }
    LeaveNesting();
}

// Moves behind the next end statement at this level. Each if met on the way uses up an end of its
// own through the recursion, so "if ... end ... end" is passed over as a whole.
void CTelMessageManager::SkipStatement()
{
    if (!EnterNesting()) {
        return;
    }
    bool done = false;
    for (int step = 0; step < kMessageStepLimit && !Halted(); ++step) {
        Token token = ReadToken();
        if (token == kTokEnd) {
            done = true;
            break;
        }
        if (token == kTokIf) {
            SkipStatement();
            continue;
        }
        uint8_t b = ReadByte();
        if (b == 0x01) {
            uint8_t letter = ReadByte();
            // The two id bytes of a jump or call are passed over blindly, since they could look
            // like the start of a statement: message 1,285 is stored as 05 05.
            if (letter == 'J' || letter == 'C') {
                ReadByte();
                ReadByte();
            }
        }
    }
    // Leaving the loop without an end and without a halt means the step limit ran out.
    if (!done && !Halted()) {
        FailSteps();
    }
    LeaveNesting();
}

// Leaves the read position just behind the statement it returns. No token comes back only when the
// run has halted or the step limit was reached, so callers need no further test of the data.
CTelMessageManager::Token CTelMessageManager::PassToToken()
{
    for (int step = 0; step < kMessageStepLimit; ++step) {
        Token token = ReadToken();
        if (token != kTokNone) {
            return token;
        }
        ReadByte();
        if (Halted()) {
            return kTokNone;
        }
    }
    FailSteps();
    return kTokNone;
}

void CTelMessageManager::SkipElseBlock()
{
    // The count starts at 1 because CombineElse has already consumed the open after the else. An
    // inner "if { } else { }" stays balanced: its open raises the depth to 2, its close, else and
    // open arrive as one else that changes nothing, and its last close brings it back to 1.
    int depth = 1;
    int step = 0;
    for (; step < kMessageStepLimit && depth > 0 && !Halted(); ++step) {
        Token token = PassToToken();
        if (token == kTokIf) {
            if (PassToToken() == kTokOpen) {
                ++depth;
            } else {
                // An if without an open has no close to count, so its two branches are passed over
                // by their end statements.
                SkipStatement();
                SkipStatement();
            }
        } else if (token == kTokClose) {
            --depth;
        }
    }
    if (depth > 0 && !Halted()) {
        FailSteps();
    }
}

// The result is false only when the outermost message has ended, which makes RunText leave its
// loop.
bool CTelMessageManager::HandleStatement(Token token)
{
    switch (token) {
    case kTokIf:
        HandleIf();
        return true;
    case kTokEnd:
        return HandleEnd();
    case kTokClose:
        // A close without an open if must not push the count below 0, because a later else tests
        // it for being non-zero.
        if (m_openIf > 0) {
            --m_openIf;
        }
        return true;
    case kTokElse:
        // A non-zero count means an if branch was taken, so the else block is skipped; at 0 the
        // text simply runs on into it.
        if (m_openIf != 0) {
            SkipElseBlock();
        }
        return true;
    case kTokOpen:
    case kTokNone:
        return true;
    }
    return true;
}

void CTelMessageManager::TakeJumpOrCall(bool call)
{
    uint8_t lo = ReadByte();
    uint8_t hi = ReadByte();
    if (Halted()) {
        return;
    }
    // Jumps and calls have separate budgets per run. Once one is used up, further commands of that
    // kind are read but ignored, so a message that jumps to itself finally continues behind its
    // jump instead of circling until the step limit.
    int& count = call ? m_callCount : m_jumpCount;
    if (count >= (call ? kMessageCallLimit : kMessageJumpLimit)) {
        return; // passed over
    }
    ++count;
    if (call) {
        // Room for both values is checked beforehand, so a call is not left half on the stack.
        if (m_callDepth + 2 > kMessageCallStackSize) {
            LogLine("message: calls nested deeper than the call stack\n");
            FailData();
            return;
        }
        // The position pushed lies behind the id bytes, where the caller goes on after the return.
        // A jump pushes nothing, so the end of its target returns to whoever made the last call.
        Push(m_readPos);
        Push(uint32_t(m_currentFileId));
    }
    // The id is stored low byte first: 39 30 gives 0x3039, message 12,345. Sixteen bits reach
    // 65,535 at most, so jumps and calls end at file 13 and cannot get to the event file.
    int target = int(lo) | int(hi) << 8;
    SeekMessage(target);
    if (m_stop != 0) {
        char line[96];
        FormatTextBounded(line, sizeof(line), "message: %s to missing message %d\n", call ? "call" : "jump", target);
        LogLine(line);
    }
}

void CTelMessageManager::HandleCommand01()
{
    uint8_t letter = ReadByte();
    if (Halted()) {
        return;
    }
    switch (letter) {
    case 'C':
        TakeJumpOrCall(true);
        break;
    case 'J':
        TakeJumpOrCall(false);
        break;
    case 'R':
        // The value has to be read before HandleEnd moves the position back to the caller. In the
        // outermost message there is no caller, so the run is stopped instead.
        m_returnValue = ReadExpression(nullptr);
        if (!Halted() && !HandleEnd()) {
            m_stop = 1;
        }
        break;
    case 'S': {
        // Works as a selection: a value of 2 passes over two statements and goes on with the
        // third. Zero and negative values skip nothing.
        int n = ReadExpression(nullptr);
        for (int i = 0; i < n && !Halted(); ++i) {
            SkipStatement();
        }
        break;
    }
    case 'F':
        OnCommandF();
        break;
    default:
        break;
    }
}

// Turns one half-width kana byte into a full-width character, hiragana unless katakana mode is on,
// and joins it with a following voiced or semi-voiced mark. In half-width mode the byte goes out
// unchanged.
void CTelMessageManager::HandleKana(uint8_t b)
{
    if (m_halfWidthKana != 0) {
        Output(b);
        return;
    }
    uint16_t code = FullWidthOfHalfWidthKana(b);
    uint8_t mark = 0;
    // The mark is only peeked at, so one that does not combine with this kana stays in the data
    // and is shown as a character of its own.
    if (PeekByte(&mark)) {
        if (mark == 0xDE && TakesVoicedMark(b)) {
            ++m_readPos;
            // In Shift-JIS the voiced form directly follows the plain one: カ 0x834A becomes ガ
            // 0x834B. ウ has no such neighbour, so ヴ is given by its code 0x8394.
            code = b == 0xB3 ? 0x8394 : uint16_t(code + 1);
        } else if (mark == 0xDF && TakesSemiVoicedMark(b)) {
            ++m_readPos;
            // The semi-voiced form comes second after the plain one: ハ 0x836E, バ 0x836F, パ 0x8370.
            code = uint16_t(code + 2);
        }
    }
    uint8_t lead = uint8_t(code >> 8);
    uint8_t trail = uint8_t(code & 0xFF);
    // Hiragana for the katakana row up to ン; the long vowel mark, ヴ and the marks stay.
    if (m_katakana == 0 && lead == 0x83 && trail <= 0x93) {
        lead = 0x82;
        // Katakana trail bytes skip 0x7F while the hiragana row has no gap there, hence two
        // distances. カ 0x834A becomes か 0x82A9 with 0x5F, and ム 0x8380 becomes む 0x82DE with 0x5E.
        trail = uint8_t(trail < 0x80 ? trail + 0x5F : trail + 0x5E);
    }
    // Output would accept the lead byte on its own if just one byte were free, leaving half a
    // character at the end of the text.
    if (m_outputLength + 2 > m_outputCapacity) {
        m_stop = 1;
        return;
    }
    Output(lead);
    Output(trail);
}

// Runs from the current read position until the outermost message ends, the output is full, the
// data fails or the steps run out. GetText and Evaluate must have emptied the call stack and
// sought the message before.
void CTelMessageManager::RunText()
{
    m_outputLength = 0;
    m_write = m_outputStart;
    std::memset(m_outputStart, 0, m_outputCapacity);
    m_katakana = 0;
    m_halfWidthKana = 0;
    m_openIf = 0;
    // The marker lies below all call frames, so HandleEnd can tell the end of the outermost
    // message from a return, even a return to file 0.
    Push(kCallStackBottom);
    // If the seek has already stopped or failed, the loop is not entered and the output stays
    // empty.
    bool left = m_stop != 0 || m_failure != kFailNone;
    for (int step = 0; step < kMessageStepLimit && !left; ++step) {
        uint8_t b = ReadByte();
        if (Halted()) {
            left = true;
            break;
        }
        if (b < 0x20) {
            // Katakana mode lasts only to the next control byte and has to be switched on again
            // after it. Half-width mode is not touched here and holds until an H command.
            m_katakana = 0;
            switch (b) {
            case 0x01:
                HandleCommand01();
                break;
            case 0x02: {
                // The byte is put back because the operand reader expects to read the 0x02 itself.
                --m_readPos;
                char text[kMessageStringBytes] = {};
                int value = ReadExpression(text);
                // Text supplied by an operand takes precedence; the number is shown only when the
                // text stayed empty.
                if (text[0] != '\0') {
                    OutputText(text);
                } else {
                    char digits[20];
                    FormatTextBounded(digits, sizeof(digits), "%u", value);
                    OutputText(digits);
                }
                break;
            }
            case 0x05: {
                --m_readPos;
                Token token = ReadToken();
                // A 0x05 that begins no statement ends the whole run, even inside a called
                // message.
                if (token == kTokNone) {
                    m_stop = 1;
                } else if (!HandleStatement(token)) {
                    left = true;
                }
                break;
            }
            case 0x08:
            case 0x09:
            case 0x0A:
                Output(b);
                break;
            case 0x1A:
            case 0x1B: {
                uint8_t letter = ReadByte();
                // K, k and H switch the kana modes and leave no trace in the output. C, V and W
                // are passed on with their lead byte for whatever displays the text, and other
                // letters are dropped.
                if (letter == 'K') {
                    m_katakana = 1;
                } else if (letter == 'k') {
                    m_katakana = 1;
                    m_halfWidthKana = 1;
                } else if (letter == 'H') {
                    m_katakana = 0;
                    m_halfWidthKana = 0;
                } else if (letter == 'C' || letter == 'V' || letter == 'W') {
                    Output(b);
                    Output(letter);
                }
                break;
            }
            case 0x1C:
            case 0x1D: {
                uint8_t letter = ReadByte();
                if (letter == '[') {
                    uint8_t arg = ReadByte();
                    // The sequence goes out only after its argument was read, so data cut off here
                    // leaves no unfinished one in the text.
                    if (!Halted()) {
                        Output(b);
                        Output('[');
                        Output(arg);
                    }
                } else if (letter == ']') {
                    Output(b);
                    Output(']');
                }
                break;
            }
            default:
                break;
            }
        } else if (b >= 0xA6 && b <= 0xDF) {
            // Shift-JIS has no lead bytes between 0xA6 and 0xDF, so this range can be taken out
            // before the lead byte test.
            HandleKana(b);
        } else {
            if (!IsSjisLeadByte(b)) {
                Output(b);
            } else {
                uint8_t trail = ReadByte();
                // A character is output whole or not at all.
                if (m_failure == kFailNone && m_outputLength + 2 <= m_outputCapacity) {
                    Output(b);
                    Output(trail);
                } else {
                    m_stop = 1;
                }
            }
        }
        if (Halted()) {
            left = true;
        }
    }
    // Neither an end nor a halt was met, so the step limit has run out, as with messages that loop
    // through statements.
    if (!left) {
        FailSteps();
    }
    *m_write = '\0';
}

// ---------------------------------------------------------------------------------------------
// Expressions

int CTelMessageManager::ReadNumber(uint8_t first)
{
    // A leading 0 selects base 8: "017" gives 0, then 1, then 1 * 8 + 7 = 15, while "17" is
    // seventeen. The unsigned arithmetic lets long numbers wrap instead of overflowing a signed
    // int. At most 11 digits are taken; more stay in the data.
    uint32_t base = first == '0' ? 8 : 10;
    uint32_t value = uint32_t(first - '0');
    uint8_t b = 0;
    for (int digits = 1; digits < 11 && PeekByte(&b) && b >= '0' && b <= '9'; ++digits) {
        ++m_readPos;
        value = value * base + uint32_t(b - '0');
    }
    return int(value);
}

// Operators have no precedence and are applied from left to right, so 2 + 3 * 4 gives 20. Each is
// announced by a 0x03 byte, and the expression ends at the first byte that is something else. The
// text pointer may be null when only the value is wanted.
int CTelMessageManager::ReadExpression(char* text, int parseOnly)
{
    if (!EnterNesting()) {
        return 0;
    }
    int value = ReadOperand(text, parseOnly);
    bool done = false;
    for (int step = 0; step < kMessageStepLimit && !Halted(); ++step) {
        uint8_t b = 0;
        if (!PeekByte(&b) || b != 0x03) {
            done = true;
            break;
        }
        ++m_readPos;
        uint8_t op = ReadByte();
        int rhs = ReadOperand(text, parseOnly);
        // Sums and products are done unsigned, so they wrap around where signed overflow would be
        // undefined.
        uint32_t a = uint32_t(value);
        switch (op) {
        case '+':
            value = int(a + uint32_t(rhs));
            break;
        case '-':
            value = int(a - uint32_t(rhs));
            break;
        case '*':
            value = int(a * uint32_t(rhs));
            break;
        case '/':
            // Division by zero keeps the left value. INT_MIN / -1 does not fit into an int and
            // would trap on common processors, so it is answered directly.
            if (rhs != 0) {
                value = (value == INT_MIN && rhs == -1) ? INT_MIN : value / rhs;
            }
            break;
        case '%':
            if (rhs != 0) {
                // The remainder by -1 is 0 for any value, but computing INT_MIN % -1 is undefined.
                value = rhs == -1 ? 0 : value % rhs;
            }
            break;
        default:
            break;
        }
    }
    if (!done && !Halted()) {
        FailSteps();
    }
    LeaveNesting();
    return value;
}

// Without a relation the value itself is reduced to 0 or 1. With one, the right side is read
// before the relation is examined, so an unknown relation gives 0 and still leaves the position
// behind the whole comparison.
int CTelMessageManager::ReadComparison(char* text, int parseOnly)
{
    int value = ReadExpression(text, parseOnly);
    uint8_t b = 0;
    if (!PeekByte(&b) || b != 0x04) {
        return value != 0 ? 1 : 0;
    }
    ++m_readPos;
    uint8_t relation = ReadByte();
    int rhs = ReadExpression(text, parseOnly);
    switch (relation) {
    case '!':
        return value != rhs;
    case '<':
        return value < rhs;
    case '=':
        return value == rhs;
    case '>':
        return value > rhs;
    case '{':
        return value <= rhs;
    case '}':
        return value >= rhs;
    default:
        return 0;
    }
}

// "And" and "or" rank equally and apply from left to right: 1 | 0 & 0 is taken as (1 | 0) & 0 and
// gives 0.
int CTelMessageManager::ReadCondition()
{
    int value = ReadComparison(nullptr, 0);
    bool done = false;
    for (int step = 0; step < kMessageStepLimit && !Halted(); ++step) {
        uint8_t b = 0;
        if (!PeekByte(&b) || b != 0x06) {
            done = true;
            break;
        }
        ++m_readPos;
        uint8_t logic = ReadByte();
        if (logic == '&') {
            if (value == 0) {
                // The left side has settled the result, but the right side must still be read to
                // get the position past it; its value is dropped.
                ReadComparison(nullptr, 1);
            } else {
                value = ReadComparison(nullptr, 0);
            }
        } else if (logic == '|') {
            if (value != 0) {
                ReadComparison(nullptr, 1);
            } else {
                value = ReadComparison(nullptr, 0);
            }
        }
    }
    if (!done && !Halted()) {
        FailSteps();
    }
    return value;
}

// ---------------------------------------------------------------------------------------------
// Text operations

const char* CTelMessageManager::GetText(int messageId)
{
    // Everything a run counts starts afresh here, so a failure or a used-up budget in one text
    // does not carry over into the next. The result points into the manager's own output buffer,
    // which the next GetText or Evaluate overwrites, so a caller that needs it longer has to copy
    // it.
    m_stop = 0;
    m_failure = kFailNone;
    m_nesting = 0;
    m_callDepth = 0;
    m_callCount = 0;
    m_jumpCount = 0;
    SeekMessage(messageId);
    RunText();
    // A failure replaces whatever had been expanded so far; a plain stop, such as a full buffer,
    // keeps the text up to that point.
    if (m_failure == kFailSteps) {
        FormatTextBounded(m_outputStart, int(m_outputCapacity), "[%s %s] MessageID[%d]", GetErrorText(0), "",
                          messageId);
        char line[96];
        FormatTextBounded(line, sizeof(line), "message %d: step limit reached\n", messageId);
        LogLine(line);
    } else if (m_failure == kFailData) {
        FormatTextBounded(m_outputStart, int(m_outputCapacity), "Indistinct MessageID[%d]", messageId);
        char line[96];
        FormatTextBounded(line, sizeof(line), "message %d: byte code malformed or outside its file\n", messageId);
        LogLine(line);
    }
    m_failure = kFailNone;
    // Arguments serve one text only and have to be set again before the next. Evaluate leaves them
    // in place, so conditions can be tested before the text itself is asked for.
    ResetArguments();
    return m_outputStart;
}

int CTelMessageManager::Evaluate(int messageId)
{
    m_stop = 0;
    m_failure = kFailNone;
    m_nesting = 0;
    m_callDepth = 0;
    // Each evaluation gets its own jump and call budget; left over, they would silently stop the
    // jumps of later evaluations.
    m_callCount = 0;
    m_jumpCount = 0;
    // Evaluation is an ordinary run that also writes its characters to the shared output buffer,
    // so a text obtained earlier from GetText is gone afterwards.
    SeekMessage(messageId);
    RunText();
    if (m_failure != kFailNone) {
        char line[96];
        FormatTextBounded(line, sizeof(line), "message %d: evaluation failed\n", messageId);
        LogLine(line);
        m_failure = kFailNone;
    }
    return m_returnValue;
}

// ---------------------------------------------------------------------------------------------
// The game's manager: placeholders and functions

CQorvuMessageManager::CQorvuMessageManager()
{
    InitEmptyMessageRequest(&m_request);
}

CQorvuMessageManager::~CQorvuMessageManager()
{
    if (m_lockReady) {
        m_lock.Delete();
    }
}

void CQorvuMessageManager::Shutdown()
{
    CTelMessageManager::Shutdown();
    // Clearing the flag keeps the destructor from deleting the lock a second time and lets
    // FinishInitialize set it up again.
    if (m_lockReady) {
        m_lock.Delete();
        m_lockReady = false;
    }
}

// GetText and Evaluate do not lock on their own. Threads that share the manager have to hold the
// lock from filling in the request until the text is copied, since both live in the manager.
// Before initialisation and after Shutdown it does nothing.
void CQorvuMessageManager::Lock()
{
    if (m_lockReady) {
        m_lock.Enter();
    }
}

void CQorvuMessageManager::Unlock()
{
    if (m_lockReady) {
        m_lock.Leave();
    }
}

int CQorvuMessageManager::GetSearchPattern(char* out)
{
    // The size must match the 260-byte buffers in LoadFiles. The two wildcards stand at positions
    // 6 and 7 of the name, where the file number is read.
    return FormatTextBounded(out, 260, "%sMsg\\QVUMSG??.QVU", MakeModulePath(""));
}

int CQorvuMessageManager::MakeFilePath(char* out, const char* name)
{
    return FormatTextBounded(out, 260, "%sMsg\\%s", MakeModulePath(""), name);
}

int CQorvuMessageManager::FileIdFromName(const char* name)
{
    return MessageFileIdFromName(name);
}

void CQorvuMessageManager::ResetArguments()
{
    ClearMessageRequest(&m_request);
}

// Runs after LoadFiles, because it selects file 0 from the list. The event table is created first,
// so a failed allocation leaves the list and the ready flag unchanged.
int CQorvuMessageManager::FinishInitialize()
{
    if (m_eventFile.Create(m_fileAllocator) == 0) {
        return 0;
    }
    // Being in the same list, the event text is reached like any other message, by id 495,000,
    // which is entry 0 of file 99.
    AppendMessageFile(&m_eventFile);
    SelectMessageFile(0);
    if (!m_lockReady) {
        m_lock.Initialize();
        m_lockReady = true;
    }
    std::memset(m_output, 0, sizeof(m_output));
    m_outputStart = m_output;
    m_write = m_output;
    ResetArguments();
    m_ready = 1;
    return 1;
}

// Reads one operand: a decimal or octal number, with or without a leading percent sign, or a 0x02
// placeholder whose code picks an object, a number, a string or a function. The value is returned,
// and text is written only where the operand has some. Unknown codes give 0.
int CQorvuMessageManager::ReadOperand(char* text, int parseOnly)
{
    uint8_t b = ReadByte();
    if (Halted()) {
        return 0;
    }
    if (b == '%') {
        uint8_t d = 0;
        if (PeekByte(&d) && d >= '0' && d <= '9') {
            ++m_readPos;
            return ReadNumber(d);
        }
        return 0;
    }
    if (b >= '0' && b <= '9') {
        return ReadNumber(b);
    }
    if (b != 0x02) {
        return 0;
    }
    int code = ReadByte();
    if (Halted()) {
        return 0;
    }
    if (code >= 10 && code <= 99) {
        return ObjectPlaceholder(code, text, parseOnly);
    }
    if (code >= 130 && code <= 139) {
        int slot = code - 130;
        // Ten codes are set aside for numbers, whatever the number of slots; a slot beyond those
        // that exist counts as 0.
        return slot < kMessageArgSlots ? m_request.numbers[slot] : 0;
    }
    if (code >= 140 && code <= 149) {
        int slot = code - 140;
        if (text != nullptr && slot < kMessageArgSlots) {
            // String arguments have no value; their text reaches the output through the buffer
            // RunText passes in.
            CopySjisBounded(text, kMessageStringBytes, m_request.strings[slot]);
        }
        return 0;
    }
    if (code == 150 || code == 151) {
        if (text != nullptr) {
            text[0] = char(kEsc);
            text[1] = '[';
            text[2] = '\0';
        }
        return 0;
    }
    if (code >= 200) {
        return Function(code - 200, text);
    }
    return 0;
}

int CQorvuMessageManager::ObjectPlaceholder(int code, char* text, int parseOnly)
{
    // The tens digit of the code gives the kind and the last digit the slot: code 23 is kind 1,
    // slot 3. ReadOperand admits 10 to 99, so the kind is 0 to 8 and fits the row count table.
    int kind = code / 10 - 1;
    int slot = code % 10;
    // The field byte belongs to the placeholder and is read before anything is tested, so the
    // position is right even when the result is 0.
    uint8_t field = ReadByte();
    if (Halted()) {
        return 0;
    }
    bool skill = kind == kMsgPerson && field == 205;
    if (parseOnly != 0) {
        // The skill row's expression is part of the placeholder: pass over it too.
        if (skill) {
            ReadExpression(nullptr, 1);
        }
        return 0;
    }
    if (field < 0x20) {
        return 0;
    }
    // Field 50 is row 0 and field 53 is row 3; smaller fields give negative rows and are refused
    // below. The wide type keeps 116 plus a huge expression value from overflowing before the
    // range check.
    long long row = int(field) - 50;
    if (skill) {
        // The expression selects the row behind 116; with 153 person rows, a value of 36 reaches
        // the last one, 152.
        row = 116 + (long long)ReadExpression(nullptr);
    }
    if (row < 0 || row >= kRowCounts[kind]) {
        return 0;
    }
    const void* object = slot < kMessageArgSlots ? m_request.objects[kind][slot] : nullptr;
    IMessageObjectSource* source = GetMessageObjectSource();
    if (object == nullptr || source == nullptr) {
        return 0;
    }
    MessageObjectKind k = MessageObjectKind(kind);
    int value = source->GetRowValue(k, object, int(row));
    if (text != nullptr) {
        char rowText[256] = {};
        if (source->GetRowText(k, object, int(row), rowText, sizeof(rowText))) {
            // The terminator is forced, so the copy below ends inside the buffer even if the
            // source filled all of it.
            rowText[sizeof(rowText) - 1] = '\0';
            int markup = NameMarkup(kind, int(row));
            const char* shown = markup >= 0 ? ColorText(markup, rowText) : rowText;
            CopySjisBounded(text, kMessageStringBytes, shown);
        }
    }
    return value;
}

// A function's argument is a placeholder without a field byte, so exactly two bytes are consumed
// whatever the outcome. For kind 1 the codes start at 20, so code 22 is slot 2. A code of another
// kind gives null.
const void* CQorvuMessageManager::FunctionObject(int kind)
{
    ReadByte(); // the 0x02 of the placeholder
    int code = ReadByte();
    if (Halted()) {
        return nullptr;
    }
    int slot = code - (10 + 10 * kind);
    if (slot < 0 || slot >= kMessageArgSlots) {
        return nullptr;
    }
    return m_request.objects[kind][slot];
}

// 0 same person, 1 parent or child, 2 sibling or grandparent either way, 3 sibling of a parent or
// great-grandparent either way; -1 when none of these up to maxDegree.
int CQorvuMessageManager::RelativeDegree(const void* a, const void* b, int maxDegree)
{
    // The object source is used without a test here, so callers must have made sure that it
    // exists.
    IMessageObjectSource* s = GetMessageObjectSource();
    int ia = s->GetPersonId(a);
    int ib = s->GetPersonId(b);
    if (ia < 0 || ib < 0) {
        return -1;
    }
    if (ia == ib) {
        return 0;
    }
    // Unknown people and missing parents both become -1. The helpers below accept only ids from 0
    // up, so two people without recorded parents do not count as siblings.
    auto parents = [s](int id, int out[2]) {
        const void* p = id >= 0 ? s->GetPersonById(id) : nullptr;
        out[0] = p != nullptr ? s->GetFatherId(p) : -1;
        out[1] = p != nullptr ? s->GetMotherId(p) : -1;
    };
    auto isParent = [&](int parent, int child) {
        int pc[2];
        parents(child, pc);
        return parent >= 0 && (pc[0] == parent || pc[1] == parent);
    };
    auto isSibling = [&](int x, int y) {
        int px[2];
        int py[2];
        parents(x, px);
        parents(y, py);
        // One common parent is enough, so half-siblings count as well.
        return x != y && ((px[0] >= 0 && px[0] == py[0]) || (px[1] >= 0 && px[1] == py[1]));
    };
    auto isGrandparent = [&](int g, int c) {
        int pc[2];
        parents(c, pc);
        return (pc[0] >= 0 && isParent(g, pc[0])) || (pc[1] >= 0 && isParent(g, pc[1]));
    };
    auto isGreatGrandparent = [&](int g, int c) {
        int pc[2];
        parents(c, pc);
        return (pc[0] >= 0 && isGrandparent(g, pc[0])) || (pc[1] >= 0 && isGrandparent(g, pc[1]));
    };
    auto isSiblingOfParent = [&](int x, int c) {
        int pc[2];
        parents(c, pc);
        return (pc[0] >= 0 && isSibling(x, pc[0])) || (pc[1] >= 0 && isSibling(x, pc[1]));
    };
    // The closest relation is tested first, so people related in two ways get the smaller degree.
    if (isParent(ia, ib) || isParent(ib, ia)) {
        return 1;
    }
    if (maxDegree >= 2 && (isSibling(ia, ib) || isGrandparent(ia, ib) || isGrandparent(ib, ia))) {
        return 2;
    }
    if (maxDegree >= 3 && (isSiblingOfParent(ia, ib) || isSiblingOfParent(ib, ia) || isGreatGrandparent(ia, ib) ||
                           isGreatGrandparent(ib, ia))) {
        return 3;
    }
    return -1;
}

int CQorvuMessageManager::Function(int n, char* text)
{
    (void)text;
    const MessageFunction f = MessageFunction(n);
    // The person pairs are split off first because they fill a run of numbers; ForceImpression
    // lies inside that run and is excluded by IsPersonPairFunction.
    if (IsPersonPairFunction(f)) {
        return PersonPairFunction(f);
    }
    switch (f) {
    case MessageFunction::Chance:
    case MessageFunction::Random:
        return RandomFunction(f);
    case MessageFunction::Year:
    case MessageFunction::Season:
    case MessageFunction::Month:
    case MessageFunction::GlobalField:
    case MessageFunction::ScenarioNumber:
        return GameStateFunction(f);
    case MessageFunction::ForceImpression: {
        IMessageObjectSource* s = GetMessageObjectSource();
        // Both arguments are read before either is tested, otherwise a missing first object would
        // leave the second one's bytes to be taken for text.
        const void* x = FunctionObject(kMsgForce);
        const void* y = FunctionObject(kMsgForce);
        return x != nullptr && y != nullptr && s != nullptr ? s->GetImpression(x, y) : 0;
    }
    case MessageFunction::IsNotNegative:
        return ReadExpression(nullptr) >= 0 ? 1 : 0;
    default:
        return ObjectFunction(f);
    }
}

int CQorvuMessageManager::RandomFunction(MessageFunction f)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    // The argument is read ahead of every early return, so its bytes are consumed in each case.
    int e = ReadExpression(nullptr);
    if (f == MessageFunction::Chance) {
        int roll = s != nullptr ? s->SeededRandom(99) : 0;
        return roll <= e ? 1 : 0;
    }
    // The seed moves on even when the range turns out to be 0, so the number of draws does not
    // depend on the argument.
    s_presentationSeed = s_presentationSeed * 1812433253u + 12345u;
    if (e == 0) {
        return 0;
    }
    int r = int((s_presentationSeed >> 16) & 0xFFFF);
    // The upper half of the seed gives 0 to 65,535. With a range of 10, a draw of 47 yields 7, so
    // results run from 0 to 9.
    return e == -1 ? 0 : r % e;
}

int CQorvuMessageManager::GameStateFunction(MessageFunction f)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    if (s == nullptr) {
        return 0;
    }
    // The second modulo brings negative indices into 0 to 11: -1 becomes 11, the last month of the
    // year.
    const int month = ((s->GetMonthIndex() % 12) + 12) % 12;
    switch (f) {
    case MessageFunction::Year:
        return s->GetYear();
    case MessageFunction::Season:
        return month / 3;
    case MessageFunction::Month:
        return month + 1;
    case MessageFunction::GlobalField: {
        int v = int((s->GetGlobalWord0() >> 19) & 7);
        // The three bits are a signed number from -4 to 3, so a stored 5 means -3.
        return v >= 4 ? v - 8 : v;
    }
    case MessageFunction::ScenarioNumber:
        // The low byte is read as signed, so 0xFF gives -1.
        return int(int8_t(uint8_t(s->GetDateWord() & 0xFF)));
    default:
        return 0;
    }
}

int CQorvuMessageManager::ObjectFunction(MessageFunction f)
{
    const int n = int(f);
    if (f == MessageFunction::IsPersonOfBlock900) {
        IMessageObjectSource* s = GetMessageObjectSource();
        const void* p = FunctionObject(kMsgPerson);
        if (p == nullptr || s == nullptr) {
            return 0;
        }
        int id = s->GetPersonId(p);
        return id >= kPersonBlock900First && id <= kPersonBlock900Last ? 1 : 0;
    }
    if (n >= int(MessageFunction::HasObjectFirst) && n < int(MessageFunction::HasObjectFirst) + kMsgKindCount) {
        // The distance from HasObjectFirst is the kind asked about, and the argument must be a
        // placeholder of that same kind to give 1.
        return FunctionObject(n - int(MessageFunction::HasObjectFirst)) != nullptr ? 1 : 0;
    }
    return 0;
}

bool CQorvuMessageManager::IsPersonPairFunction(MessageFunction f)
{
    const int n = int(f);
    return n >= int(MessageFunction::IsParentOrChild) && n <= int(MessageFunction::CompatibilityDistance) &&
           f != MessageFunction::ForceImpression;
}

int CQorvuMessageManager::PersonPairFunction(MessageFunction f)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    // Both people are consumed before any test, for the sake of the read position. The helpers
    // called below rely on the checks made here and do not test x, y or the source again.
    const void* x = FunctionObject(kMsgPerson);
    const void* y = FunctionObject(kMsgPerson);
    if (x == nullptr || y == nullptr || s == nullptr || Halted()) {
        return 0;
    }
    switch (f) {
    case MessageFunction::IsParentOrChild:
    case MessageFunction::IsSpouse:
    case MessageFunction::IsSibling:
    case MessageFunction::IsBloodRelative:
    case MessageFunction::IsSwornBrother:
    case MessageFunction::IsGrandparent:
    case MessageFunction::IsElderSiblingOfParent:
    case MessageFunction::IsYoungerSiblingOfParent:
    case MessageFunction::IsRulerFamily:
        return KinshipFunction(f, x, y);
    case MessageFunction::IsSuperiorInForce:
    case MessageFunction::IsInferiorInForce:
    case MessageFunction::IsSameForce:
        return ForceRankFunction(f, x, y);
    default:
        return AttitudeFunction(f, x, y);
    }
}

int CQorvuMessageManager::KinshipFunction(MessageFunction f, const void* x, const void* y)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    const int ix = s->GetPersonId(x);
    const int iy = s->GetPersonId(y);
    auto siblingOfParent = [&](bool notYounger) {
        const int parentIds[2] = {s->GetFatherId(y), s->GetMotherId(y)};
        for (int pid : parentIds) {
            const void* parent = pid >= 0 ? s->GetPersonById(pid) : nullptr;
            // When x is this very parent, x is no sibling of that parent and the other parent is
            // tried.
            if (parent == nullptr || pid == ix) {
                continue;
            }
            int fx = s->GetFatherId(x);
            int mx = s->GetMotherId(x);
            bool sibling = (fx >= 0 && fx == s->GetFatherId(parent)) || (mx >= 0 && mx == s->GetMotherId(parent));
            // The age comparison has to match the kind asked for, so an elder and a younger
            // sibling of a parent are told apart by the one flag.
            if (sibling && s->IsNotYoungerThan(x, parent) == notYounger) {
                return 1;
            }
        }
        return 0;
    };
    switch (f) {
    case MessageFunction::IsParentOrChild:
        // The same person has degree 0 and therefore does not count as parent or child.
        return RelativeDegree(x, y, 1) == 1 ? 1 : 0;
    case MessageFunction::IsSpouse:
        return s->IsSpouseOf(x, iy) ? 1 : 0;
    case MessageFunction::IsSibling: {
        int fx = s->GetFatherId(x);
        int mx = s->GetMotherId(x);
        return ix != iy && ((fx >= 0 && fx == s->GetFatherId(y)) || (mx >= 0 && mx == s->GetMotherId(y))) ? 1 : 0;
    }
    case MessageFunction::IsBloodRelative:
        return s->IsBloodRelativeOf(x, iy) ? 1 : 0;
    case MessageFunction::IsSwornBrother:
        return s->IsSwornBrotherOf(x, iy) ? 1 : 0;
    case MessageFunction::IsGrandparent: {
        // This works in one direction only: x must be the grandparent and y the grandchild.
        // Swapping the arguments asks the opposite question.
        const int parentIds[2] = {s->GetFatherId(y), s->GetMotherId(y)};
        for (int pid : parentIds) {
            const void* parent = pid >= 0 ? s->GetPersonById(pid) : nullptr;
            if (parent != nullptr && ix >= 0 && (s->GetFatherId(parent) == ix || s->GetMotherId(parent) == ix)) {
                return 1;
            }
        }
        return 0;
    }
    case MessageFunction::IsElderSiblingOfParent:
        return siblingOfParent(true);
    case MessageFunction::IsYoungerSiblingOfParent:
        return siblingOfParent(false);
    case MessageFunction::IsRulerFamily: {
        int force = s->GetForceIndex(y);
        // The index is checked before the ruler is looked up, so a person without a valid force
        // has no ruler family.
        const void* ruler = force >= 0 && force < kForceCount ? s->GetForceRuler(force) : nullptr;
        if (ruler == nullptr) {
            return 0;
        }
        // Degree 0 counts here, so the ruler belongs to the family too, along with the spouse and
        // relatives up to degree 3.
        return s->IsSpouseOf(x, s->GetPersonId(ruler)) || RelativeDegree(x, ruler, 3) >= 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}

int CQorvuMessageManager::ForceRankFunction(MessageFunction f, const void* x, const void* y)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    const int fx = s->GetForceIndex(x);
    // Both must belong to the same valid force. Only x needs the range check, because y has to be
    // equal to it.
    if (fx < 0 || fx >= kForceCount || fx != s->GetForceIndex(y)) {
        return 0;
    }
    auto rank = [&](const void* p) {
        // The byte is read as signed: 0xFF gives -1, and both negative values and those above 81
        // are reduced to -1 for no rank.
        int r = int(int8_t(uint8_t(s->GetRankByte(p))));
        return (r < 0 || r > kLastRankIndex) ? -1 : r;
    };
    switch (f) {
    case MessageFunction::IsSuperiorInForce:
        // The smaller number stands higher, and a tie goes to the superior side: with ranks 4 and
        // 4 this gives 1, while the inferior test gives 0 unless y is the ruler.
        return s->IsRuler(x) || rank(x) <= rank(y) ? 1 : 0;
    case MessageFunction::IsInferiorInForce:
        return s->IsRuler(y) || rank(y) < rank(x) ? 1 : 0;
    default:
        return 1;
    }
}

int CQorvuMessageManager::AttitudeFunction(MessageFunction f, const void* x, const void* y)
{
    IMessageObjectSource* s = GetMessageObjectSource();
    const int iy = s->GetPersonId(y);
    switch (f) {
    case MessageFunction::IsNotYounger:
        return s->IsNotYoungerThan(x, y) ? 1 : 0;
    case MessageFunction::IsYounger:
        // The exact opposite of IsNotYounger, so for any pair one of the two holds.
        return s->IsNotYoungerThan(x, y) ? 0 : 1;
    case MessageFunction::SpeaksDownTo:
        return s->SpeaksDownTo(x, y) ? 1 : 0;
    case MessageFunction::LooksUpTo:
        return s->LooksUpTo(x, y) ? 1 : 0;
    case MessageFunction::Likes:
        return s->LikesPerson(x, iy) ? 1 : 0;
    case MessageFunction::Dislikes:
        return s->DislikesPerson(x, iy) ? 1 : 0;
    case MessageFunction::CompatibilityDistance:
        // This one returns a measure rather than 0 or 1, so messages have to compare it with a
        // limit.
        return s->GetCompatibilityDistance(x, y);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The global manager

CTelMessageManager* GetMessageManager()
{
    return s_manager;
}

int InitializeMessageManager(CQorvuMessageManager* manager)
{
    if (manager == nullptr) {
        return 0;
    }
    ovgl::CDX9System* system = ovgl::GetSystem();
    // The allocator has to be in place before LoadFiles, because each table takes its memory from
    // it. One the caller has already set is kept.
    if (system != nullptr && manager->GetFileAllocator() == nullptr) {
        manager->SetFileAllocator(system->GetEmbeddedAllocator());
    }
    if (manager->LoadFiles() == 0) {
        return 0;
    }
    return manager->FinishInitialize();
}

CQorvuMessageManager* CreateMessageManager(CMessageFileAccess* access)
{
    DestroyMessageManager();
    auto* manager = new (std::nothrow) CQorvuMessageManager();
    if (manager == nullptr) {
        return nullptr;
    }
    manager->SetFileAccess(access);
    s_manager = manager;
    s_managerOwned = true;
    // On failure null is returned, but the manager stays registered and owned, so
    // DestroyMessageManager still has to be called to free it.
    return InitializeMessageManager(manager) != 0 ? manager : nullptr;
}

// The earlier manager is destroyed first if it was owned. The new one remains the caller's and
// must outlive its use as the global manager; its destructor unregisters it.
void SetMessageManagerForTest(CTelMessageManager* manager)
{
    DestroyMessageManager();
    s_manager = manager;
    s_managerOwned = false;
}

void DestroyMessageManager()
{
    CTelMessageManager* manager = s_manager;
    bool owned = s_managerOwned;
    // The global is cleared before the delete, so nothing can fetch the manager while it is being
    // destroyed.
    s_manager = nullptr;
    s_managerOwned = false;
    if (owned) {
        delete manager;
    }
}

// After this the Random function and DrawPresentationRandom repeat the same sequence from its
// start.
void ResetMessageRandomSeed()
{
    s_presentationSeed = 1;
}

uint32_t DrawPresentationRandom()
{
    // This is the same step on the same seed as in RandomFunction, so each draw here also changes
    // what the next text gets. The result is 0 to 65,535.
    s_presentationSeed = s_presentationSeed * 1812433253u + 12345u;
    return (s_presentationSeed >> 16) & 0xFFFFu;
}
