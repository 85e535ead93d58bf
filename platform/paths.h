#pragma once

// Per-user and program-folder paths. Each builder returns its own static buffer, which the next
// call of the same builder overwrites; "" when the documents folder cannot be found.
const char* MakeUserFolderPath(const char* name);
const char* MakeSaveDataPath(const char* name);
const char* MakeEditPath(const char* name);
const char* MakeExchangePath(const char* name);
const char* MakePartsPath(const char* name);
const char* MakeEventPath(const char* name);
const char* MakeScenarioPath(const char* name);
const char* MakeLogPath(const char* name);
const char* MakePreviousInstallmentPath(const char* name);
const char* MakeModulePath(const char* name);
const char* MakeDataFolderPath(const char* name);

// Makes the user folder and its "SAVEDATA", "EDIT", "PARTS", "EVENT" and "EXCHANGE" folders;
// 1, or 0 when the documents folder cannot be found.
int CreateUserFolders();
// out = file name and extension of the path.
void GetFileNameOfPath(const char* path, char* out);
