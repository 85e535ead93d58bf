#pragma once

class CCity;
class CDistrict;
class CForce;
class CItem;
class CKingdom;
class CPerson;
class CRank;

// The record fields an event script names by a field selector, one table a kind: a read gives the
// field sign-extended, a write stores it with the field's own clamp. A selector that names no
// field reads 0 and writes nothing; the id (selector 0) and the fields a class's own operations
// answer (a city's force, a force's research levels, a person's skills, force and city) are the
// caller's. The item, kingdom and rank fields are read only.
int ReadScriptField(const CCity& city, int selector);
int ReadScriptField(const CDistrict& district, int selector);
int ReadScriptField(const CForce& force, int selector);
int ReadScriptField(const CItem& item, int selector);
int ReadScriptField(const CKingdom& kingdom, int selector);
int ReadScriptField(const CRank& rank, int selector);
int ReadScriptField(const CPerson& person, int selector);
void WriteScriptField(CCity& city, int selector, int value);
void WriteScriptField(CDistrict& district, int selector, int value);
void WriteScriptField(CForce& force, int selector, int value);
void WriteScriptField(CPerson& person, int selector, int value);
