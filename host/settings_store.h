#pragma once

#include <cstdint>
#include <string>

// The per-user settings store in the registry's place: keys under the current user
// ("Software\VarnikOstrel\Qorvu" ...) holding named values. Kept in one file,
// $XDG_CONFIG_HOME/qorvu/settings.reg (else ~/.config/qorvu/settings.reg; $QORVU_CONFIG_DIR
// overrides the folder). Every call reads the file, so other processes' writes are seen; every
// write replaces the file atomically (temporary file and rename) under a lock.
//
// A file that cannot be parsed reads as absent and stays untouched until a value is written; the
// first write then keeps it aside as settings.reg.corrupt. TakeSettingsFileProblem reports it once.
namespace host {

constexpr uint32_t REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4;
constexpr long ERROR_SUCCESS_CODE = 0, ERROR_FILE_NOT_FOUND_CODE = 2, ERROR_ACCESS_DENIED_CODE = 5,
               ERROR_INVALID_PARAMETER_CODE = 87, ERROR_MORE_DATA_CODE = 234, ERROR_WRITE_FAULT_CODE = 29,
               ERROR_NO_MORE_ITEMS_CODE = 259;
constexpr int REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

struct SettingsKey;

// Opens an existing key (ERROR_FILE_NOT_FOUND_CODE when absent).
long OpenSettingsKey(const char* subKey, SettingsKey** out);
// Opens the key, making it when absent (it is stored with the first value).
long CreateSettingsKey(const char* subKey, SettingsKey** out, int* disposition);
void CloseSettingsKey(SettingsKey* key);
// As the registry: *size in = buffer size, out = the value's size; a short buffer gives
// ERROR_MORE_DATA_CODE and leaves the buffer alone. Strings include their terminator. data may
// be null to ask for the size.
long QuerySettingsValue(SettingsKey* key, const char* name, uint32_t* type, void* data, uint32_t* size);
long SetSettingsValue(SettingsKey* key, const char* name, uint32_t type, const void* data, uint32_t size);
long DeleteSettingsValue(SettingsKey* key, const char* name);
// RegEnumValue's place: the index-th value of the key in stored order (ERROR_NO_MORE_ITEMS_CODE
// past the last); *nameSize in = name buffer size, out = the name's length without terminator.
// data and size as QuerySettingsValue (either may be null).
long EnumSettingsValue(SettingsKey* key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type, void* data,
                       uint32_t* size);

// The system's text for one of the codes above (FormatMessage's place), ending in "\r\n".
const char* SettingsErrorText(long code);

// Local path of the settings file.
std::string SettingsFilePath();
// true once per problem found (an unparsable or unreadable file), with a one-line description.
bool TakeSettingsFileProblem(std::string* description);

} // namespace host
