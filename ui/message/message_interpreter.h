#pragma once

// The message manager: holds the loaded message files and runs a message's byte code against the
// current request, producing the expanded text.

#include <cstdint>

#include "host/thread.h"
#include "ui/message/message_file.h"
#include "ui/message/message_request.h"

constexpr int kMessageCallStackSize = 128;
constexpr uint32_t kMessageOutputBytes = 4096;
constexpr uint32_t kMessageOutputCapacity = 2046;
constexpr int kMessageStepLimit = 9999;
constexpr int kMessageJumpLimit = 1000;
constexpr int kMessageCallLimit = 1000;
constexpr uint32_t kCallStackBottom = 0xFFFF;

class CTelMessageManager {
public:
    CTelMessageManager();
    virtual ~CTelMessageManager();
    CTelMessageManager(const CTelMessageManager&) = delete;
    CTelMessageManager& operator=(const CTelMessageManager&) = delete;

    virtual int Initialize();
    virtual void Shutdown();
    virtual const char* GetText(int messageId);
    virtual int Evaluate(int messageId);
    virtual int GetSearchPattern(char* out) = 0;               // 260 bytes
    virtual int MakeFilePath(char* out, const char* name) = 0; // 260 bytes
    virtual int FileIdFromName(const char* name) = 0;
    virtual CMessageFileAccess* GetFileAccess() = 0;
    virtual void OnCommandF() {}
    virtual int ReadOperand(char* text, int parseOnly) = 0;
    virtual void ResetArguments() = 0;
    virtual int LoadFiles();
    // Where loaded file data come from (null: the heap).
    virtual ovgl::IMemoryAllocator* FileDataAllocator() { return nullptr; }
    virtual const char* GetErrorText(int code);

    bool IsReady() const { return m_ready != 0; }
    int GetReturnValue() const { return m_returnValue; }

    // File store.
    void AppendMessageFile(CMessageFile* file);
    CMessageFile* FindMessageFile(int fileId) const;
    CMessageFile* SelectMessageFile(int fileId);
    int SeekMessage(int messageId);
    CMessageFile* GetFileSlot(int index) { return &m_files[index]; }
    int GetLoadedFileCount() const { return m_fileCount; }

protected:
    enum Token { kTokNone, kTokIf, kTokEnd, kTokOpen, kTokClose, kTokElse };
    enum Failure { kFailNone, kFailSteps, kFailData };

    // Byte reading; a read outside the current file fails the text and gives 0.
    uint8_t ReadByte();
    bool PeekByte(uint8_t* byte);
    void Push(uint32_t value);
    uint32_t Pop();
    void Output(uint8_t byte);
    void OutputText(const char* text);
    bool Halted() const { return m_stop != 0 || m_failure != kFailNone; }
    void FailSteps() { m_failure = kFailSteps; }
    void FailData();

    void RunText();
    Token ReadRawToken();
    Token ReadToken();
    Token CombineElse();
    bool HandleStatement(Token token); // false when the text ends
    void HandleIf();
    bool HandleEnd();
    void SkipStatement();
    void SkipElseBlock();
    Token PassToToken();
    void HandleCommand01();
    void HandleKana(uint8_t b);
    void TakeJumpOrCall(bool call);

    // Expressions; `text` is a 64-byte buffer or null.
    int ReadExpression(char* text, int parseOnly = 0);
    int ReadComparison(char* text, int parseOnly);
    int ReadCondition();
    int ReadNumber(uint8_t first);
    bool EnterNesting();
    void LeaveNesting() { --m_nesting; }

    int m_ready = 0;
    CMessageFile* m_head = nullptr;
    CMessageFile* m_tail = nullptr;
    CMessageFile* m_current = nullptr;
    int m_fileCount = 0;
    uint32_t m_callStack[kMessageCallStackSize] = {};
    char m_output[kMessageOutputBytes] = {};
    uint16_t m_openIf = 0;
    uint32_t m_outputLength = 0;
    uint32_t m_callDepth = 0;
    int m_currentFileId = -1;
    uint32_t m_readPos = 0;
    uint32_t m_outputCapacity = kMessageOutputCapacity;
    char* m_outputStart = m_output;
    char* m_write = m_output;
    int m_katakana = 0;
    int m_halfWidthKana = 0;
    int m_stop = 0;
    int m_callCount = 0;
    int m_jumpCount = 0;
    int m_returnValue = 0;
    CMessageFile m_files[kMessageFileSlots];

    Failure m_failure = kFailNone;
    int m_nesting = 0; // recursion of statements and expressions, bounded against crafted data
};

// The built-in functions, placeholder codes 200 + id; the ids not listed give 0.
enum class MessageFunction : int {
    Chance = 0, // a seeded roll 0-99 at most e
    Random = 1, // the presentation generator, mod e
    Year = 2,
    Season = 3,
    Month = 4,
    IsParentOrChild = 6,
    IsSpouse = 7,
    IsSibling = 8,
    IsBloodRelative = 9,
    IsSwornBrother = 10,
    IsGrandparent = 11,
    IsElderSiblingOfParent = 12,
    IsYoungerSiblingOfParent = 13,
    IsNotYounger = 14,
    IsYounger = 15,
    SpeaksDownTo = 16,
    LooksUpTo = 17,
    IsSuperiorInForce = 18,
    IsInferiorInForce = 19,
    IsSameForce = 20,
    ForceImpression = 21,
    IsRulerFamily = 22,
    Likes = 23,
    Dislikes = 24,
    CompatibilityDistance = 25,
    GlobalField = 26, // the signed 3 bits at 19-21 of the global record's first word
    ScenarioNumber = 30,
    IsPersonOfBlock900 = 32,
    HasObjectFirst = 40, // 40-48: the placeholder of kind id - 40 names an object
    IsNotNegative = 49,
};

class CQorvuMessageManager : public CTelMessageManager {
public:
    CQorvuMessageManager();
    ~CQorvuMessageManager() override;

    int GetSearchPattern(char* out) override;
    int MakeFilePath(char* out, const char* name) override;
    int FileIdFromName(const char* name) override;
    CMessageFileAccess* GetFileAccess() override { return m_access; }
    ovgl::IMemoryAllocator* FileDataAllocator() override { return m_fileAllocator; }
    int ReadOperand(char* text, int parseOnly) override;
    void ResetArguments() override;

    MessageRequest& OwnRequest() { return m_request; }
    CEventMessageFile& EventFile() { return m_eventFile; }
    // The reader LoadFiles uses; not owned.
    void SetFileAccess(CMessageFileAccess* access) { m_access = access; }
    ovgl::IMemoryAllocator* GetFileAllocator() const { return m_fileAllocator; }
    void SetFileAllocator(ovgl::IMemoryAllocator* allocator) { m_fileAllocator = allocator; }

    // The second half of start-up once the files are loaded: the event file, the request, the lock.
    int FinishInitialize();
    void Shutdown() override;
    // Held while a request is copied in and formatted.
    void Lock();
    void Unlock();

private:
    int ObjectPlaceholder(int code, char* text, int parseOnly);
    // One function per family of built-in functions; x and y are the two person arguments.
    int Function(int n, char* text);
    int RandomFunction(MessageFunction f);
    int GameStateFunction(MessageFunction f);
    int ObjectFunction(MessageFunction f);
    static bool IsPersonPairFunction(MessageFunction f);
    int PersonPairFunction(MessageFunction f);
    int KinshipFunction(MessageFunction f, const void* x, const void* y);
    int ForceRankFunction(MessageFunction f, const void* x, const void* y);
    int AttitudeFunction(MessageFunction f, const void* x, const void* y);
    const void* FunctionObject(int kind);
    int RelativeDegree(const void* a, const void* b, int maxDegree);

    CMessageFileAccess* m_access = nullptr;
    CEventMessageFile m_eventFile;
    MessageRequest m_request;
    ovgl::IMemoryAllocator* m_fileAllocator = nullptr; // the system's thread-safe one, when it exists
    host::CriticalSection m_lock;
    bool m_lockReady = false;
};

// The one manager of the run.
CTelMessageManager* GetMessageManager();
// Makes the global manager over the given file reader and loads the files; null on failure
// (the global then keeps the object, not ready).
CQorvuMessageManager* CreateMessageManager(CMessageFileAccess* access);
int InitializeMessageManager(CQorvuMessageManager* manager);
// Tests: installs a manager of their own (not owned), or none.
void SetMessageManagerForTest(CTelMessageManager* manager);
void DestroyMessageManager();

// The presentation generator of the random message function; start value 1.
void ResetMessageRandomSeed();
// One draw of the same generator for the other presentation code (voices, city animations):
// bits 16..31 of the next state.
uint32_t DrawPresentationRandom();
