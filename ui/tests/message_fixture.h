/*
 * Turns message source into a running manager and answers the interpreter's questions about the
 * game from plain structs. Load compiles a source and splits it by file, LoadTables puts the
 * tables into slots and installs the manager and the world as globals, and Text expands one
 * message. Requests carry only handle addresses, which FakeWorld maps back to the struct around
 * them. A test fills the world before it takes handles, and TearDown withdraws both globals.
 */
#pragma once

// Shared by the message tests: a world of a few fake persons and forces, and a manager loaded from
// sources compiled by our own message compiler.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/msgc/msgc.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_object_source.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"

// A person is recognized by the address of its handle, not by its id, so it must stay in place
// once a request points at it. The value -1 stands for no id, parent, force or spouse.
struct FakePerson {
    CPerson handle; // what requests hold
    int id = -1;
    int father = -1;
    int mother = -1;
    int age = 30;
    int force = -1;
    int rankByte = 0;
    bool ruler = false;
    std::string name;
    int spouse = -1;
};

struct FakeForce {
    CForce handle;
    int index = 0;
    int impression = 0;
};

class FakeWorld : public IMessageObjectSource {
public:
    // Growing the vector past its capacity moves the handles, and a pointer taken earlier then no
    // longer finds its person. The same holds for forces.
    std::vector<FakePerson> persons; // reserve before taking pointers
    std::vector<FakeForce> forces;
    int year = 190;
    int monthIndex = 0;
    uint32_t dateWord = 0;
    uint32_t global0 = 0;
    int roll = 50;

    const FakePerson* P(const void* p) const
    {
        for (const FakePerson& person : persons) {
            if (&person.handle == p) {
                return &person;
            }
        }
        // A null or unknown handle answers with the defaults, so callers need no check: the id and
        // force are -1, the age is 30 and the person is no ruler.
        static const FakePerson kNobody;
        return &kNobody;
    }
    const FakeForce* F(const void* f) const
    {
        for (const FakeForce& force : forces) {
            if (&force.handle == f) {
                return &force;
            }
        }
        static const FakeForce kNone;
        return &kNone;
    }

    // Only rows 0 and 1 of a person and row 1 of a force have text. For the rest it returns false
    // without touching out, and the number comes from GetRowValue: row 2 of a person shows as 20.
    bool GetRowText(MessageObjectKind kind, const void* object, int row, char* out, int size) override
    {
        std::string text;
        if (kind == kMsgPerson && (row == 0 || row == 1)) {
            text = P(object)->name;
        } else if (kind == kMsgForce && row == 1) {
            text = "君主";
        } else {
            return false;
        }
        snprintf(out, size_t(size), "%s", text.c_str());
        return true;
    }
    // Values are derived from the row so that a test can tell which row was read. Row 10 of a
    // person gives 100, and row 1 of another kind gives 1001 whatever the object is.
    int GetRowValue(MessageObjectKind kind, const void* object, int row) override
    {
        if (kind == kMsgPerson) {
            return row == 0 ? P(object)->id : row * 10;
        }
        return row + 1000;
    }
    int GetPersonId(const void* p) override { return P(p)->id; }
    int GetFatherId(const void* p) override { return P(p)->father; }
    int GetMotherId(const void* p) override { return P(p)->mother; }
    const void* GetPersonById(int id) override
    {
        for (FakePerson& p : persons) {
            if (p.id == id) {
                return &p.handle;
            }
        }
        return nullptr;
    }
    // The check on id is needed because an unmarried person has spouse -1, which would otherwise
    // match an id of -1.
    bool IsSpouseOf(const void* p, int id) override { return P(p)->spouse == id && id >= 0; }
    bool IsSwornBrotherOf(const void*, int) override { return false; }
    bool IsBloodRelativeOf(const void*, int) override { return false; }
    bool LikesPerson(const void*, int) override { return false; }
    bool DislikesPerson(const void*, int) override { return false; }
    bool IsNotYoungerThan(const void* a, const void* b) override { return P(a)->age >= P(b)->age; }
    bool SpeaksDownTo(const void*, const void*) override { return false; }
    bool LooksUpTo(const void*, const void*) override { return false; }
    int GetCompatibilityDistance(const void*, const void*) override { return 42; }
    int GetForceIndex(const void* p) override { return P(p)->force; }
    bool IsRuler(const void* p) override { return P(p)->ruler; }
    int GetRankByte(const void* p) override { return P(p)->rankByte; }
    // Both conditions count, since ordinary members share the ruler's force number. The first
    // match in vector order wins, and a force without a ruler gives null.
    const void* GetForceRuler(int force) override
    {
        for (FakePerson& p : persons) {
            if (p.force == force && p.ruler) {
                return &p.handle;
            }
        }
        return nullptr;
    }
    int GetImpression(const void* f, const void*) override { return F(f)->impression; }
    int GetYear() override { return year; }
    int GetMonthIndex() override { return monthIndex; }
    uint32_t GetDateWord() override { return dateWord; }
    uint32_t GetGlobalWord0() override { return global0; }
    // The seed is ignored and roll returned as it is, so a test picks the outcome of a chance by
    // setting one field.
    int SeededRandom(uint32_t) override { return roll; }
};

// A manager over the given tables, installed as the global one.
class MessageTest : public ::testing::Test {
protected:
    // The manager and the world are members of the fixture and die after this call, so the globals
    // must let go of them first.
    void TearDown() override
    {
        SetMessageManagerForTest(nullptr);
        SetMessageObjectSource(nullptr);
    }

    // Compiles the source and loads it as files; fails the test on a compile error.
    void Load(const std::string& source)
    {
        std::map<int, msgc::ByteCode> entries;
        std::string error;
        // A failed ASSERT leaves only this function. The calling test is marked as failed but runs
        // on, with nothing loaded.
        ASSERT_TRUE(msgc::CompileMessageSource(source, entries, error)) << error;
        std::map<int, std::map<int, msgc::ByteCode>> byFile;
        for (auto& [id, code] : entries) {
            // Message 5001 becomes entry 1 of file 1. The tables are built without a container
            // around them, so these tests do not depend on packing.
            byFile[id / kMessageIdsPerFile][id % kMessageIdsPerFile] = code;
        }
        std::map<int, std::vector<uint8_t>> tables;
        for (auto& [file, list] : byFile) {
            tables[file] = msgc::BuildMessageTable(list);
        }
        LoadTables(tables);
    }

    void LoadTables(const std::map<int, std::vector<uint8_t>>& tables)
    {
        // Slots are filled in order of file number, without gaps: files 0 and 20 take slots 0 and
        // 1. A second call would start again at slot 0, so a test loads once.
        int slot = 0;
        for (const auto& [file, table] : tables) {
            CMessageFile* f = manager.GetFileSlot(slot++);
            ASSERT_EQ(f->LoadFromMemory(file, table.data(), uint32_t(table.size())), 1);
            manager.AppendMessageFile(f);
        }
        ASSERT_EQ(InitializeMessageManager(&manager), 1);
        SetMessageManagerForTest(&manager);
        SetMessageObjectSource(&world);
        // Random numbers start from the same seed in every test, which lets a test compute the
        // expected values itself.
        ResetMessageRandomSeed();
    }

    std::string Text(int id, const MessageRequest& request)
    {
        // Working on a copy leaves the caller's id and arguments alone, so one request can serve
        // many messages.
        MessageRequest r = request;
        r.messageId = id;
        return GetMessageText(&r);
    }
    std::string Text(int id)
    {
        MessageRequest r;
        MakeMessageRequest(id, &r);
        return GetMessageText(&r);
    }

    CQorvuMessageManager manager;
    FakeWorld world;
};
