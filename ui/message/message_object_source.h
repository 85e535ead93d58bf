#pragma once

// What the message interpreter needs of the world (objects are pointers of their kind's class:
// CPerson*, CForce*, CDistrict*, CCity*, CGunzei*, CButai*, CHisaku*, CTechnology*, CItem*): the rows of the
// information-view column tables for each object kind, and the few person, force and date queries of the message
// functions. Start-up installs an implementation over world/; without one every query gives 0 or no text.

#include <cstdint>

// The nine kinds of objects a message request files, in placeholder order (codes 10-99).
enum MessageObjectKind : int {
    kMsgPerson = 0,
    kMsgForce = 1,
    kMsgDistrict = 2,
    kMsgCity = 3,
    kMsgArmy = 4,
    kMsgUnit = 5,
    kMsgHisaku = 6,
    kMsgTechnology = 7,
    kMsgItem = 8,
    kMsgKindCount = 9,
};

class IMessageObjectSource {
public:
    virtual ~IMessageObjectSource() = default;

    // Row `row` of the kind's column table for the object (a pointer of the kind's class).
    // The text: false when the row has no text function; out holds `size` bytes and is always
    // terminated.
    virtual bool GetRowText(MessageObjectKind kind, const void* object, int row, char* out, int size) = 0;
    virtual int GetRowValue(MessageObjectKind kind, const void* object, int row) = 0;

    // Persons (CPerson*). Ids are person ids, -1 none.
    virtual int GetPersonId(const void* person) = 0;
    virtual int GetFatherId(const void* person) = 0;
    virtual int GetMotherId(const void* person) = 0;
    virtual const void* GetPersonById(int id) = 0; // null for no person
    virtual bool IsSpouseOf(const void* person, int id) = 0;
    virtual bool IsSwornBrotherOf(const void* person, int id) = 0;
    virtual bool IsBloodRelativeOf(const void* person, int id) = 0;
    virtual bool LikesPerson(const void* person, int id) = 0;
    virtual bool DislikesPerson(const void* person, int id) = 0;
    virtual bool IsNotYoungerThan(const void* a, const void* b) = 0;
    virtual bool SpeaksDownTo(const void* a, const void* b) = 0;
    virtual bool LooksUpTo(const void* a, const void* b) = 0;
    virtual int GetCompatibilityDistance(const void* a, const void* b) = 0;
    virtual int GetForceIndex(const void* person) = 0; // -1 none
    virtual bool IsRuler(const void* person) = 0;
    // The raw rank byte (record word 39 bits 3-10, signed).
    virtual int GetRankByte(const void* person) = 0;
    // The ruler of a force below kForceCount, null when none.
    virtual const void* GetForceRuler(int forceIndex) = 0;

    // Forces (CForce*).
    virtual int GetImpression(const void* force, const void* other) = 0;

    // The game.
    virtual int GetYear() = 0;
    virtual int GetMonthIndex() = 0;
    virtual uint32_t GetDateWord() = 0;
    virtual uint32_t GetGlobalWord0() = 0;
    virtual int SeededRandom(uint32_t bound) = 0;
};

// The installed source, or null.
IMessageObjectSource* GetMessageObjectSource();
void SetMessageObjectSource(IMessageObjectSource* source);
