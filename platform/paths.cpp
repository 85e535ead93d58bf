#include "platform/paths.h"

// Placeholder until the user folders land: every path is unknown.
const char* MakeUserFolderPath(const char*)
{
    return "";
}
const char* MakeSaveDataPath(const char*)
{
    return "";
}
const char* MakeEditPath(const char*)
{
    return "";
}
const char* MakeExchangePath(const char*)
{
    return "";
}
const char* MakePartsPath(const char*)
{
    return "";
}
const char* MakeScenarioPath(const char*)
{
    return "";
}
const char* MakeLogPath(const char*)
{
    return "";
}
const char* MakePreviousInstallmentPath(const char*)
{
    return "";
}
const char* MakeModulePath(const char*)
{
    return "";
}
const char* MakeDataFolderPath(const char*)
{
    return "";
}
