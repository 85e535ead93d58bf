#pragma once

#include <cstdint>
#include <span>

#include "world/new_officer_file.h"

class CPerson;

// The officer editor's files in the user's documents folder: "MakeData.qvu" (the new officers)
// and "EditData.qvu" (face edits) in EDIT, one file per exported officer in EXCHANGE. Every write
// replaces its file only once complete.

constexpr int kEditDataBytes = 3'620;
constexpr int kExchangeFileBytes = 1'312;
constexpr int kExchangeFileName = 260;

inline constexpr char kEditDataName[] = "EditData.qvu";
inline constexpr char kEditMagic[] = "QORVUEDIT      ";
inline constexpr char kExchangeMagic[] = "QORVUEXCHANGE  ";

// 1, or 0 (logged) when the folder cannot be resolved or the file not written.
int WriteMakeData();
// 1 when read; 0 with the world unchanged when of another magic or short. When the user has no
// file yet, the data set's default one is read (it holds the special officers).
int ReadMakeData();
// The edit table must exist.
int WriteEditData();
int ReadEditData();

// The exchange file name for a full name: "%s.qvu" (n -1) or "%s~%d.qvu". Characters a path
// would read as separators or a parent folder become "_"; two-byte characters stay whole.
void MakeExchangeFileName(char* out, int size, const char* fullName, int n);
int ExchangeFileExists(int n, const CPerson* person);
// New officer 1000 + index to a new exchange file; its name in outName. 0 when no officer or the
// file cannot be written; with no free slot the file holds only its header.
int ExportOfficer(int index, char* outName, int nameSize);
// The valid exchange files, at most 5,000; with countOnly 0 read into slots 0, 1, ...
int ImportExchangeFiles(int countOnly);
// Slot into the first free new officer; 0 when none is free or the slot is empty.
int ImportOfficer(int slot);
// Face edits over a freshly loaded scenario.
void ApplyEditDataAtGameStart();

// Clears what a record from a file may not bring into the world: ids out of range, a place in
// play, a rank; every value into its field's range; texts terminated inside their fields.
void SanitizeImportedRecord(CPerson* person);
