#pragma once

#include <cstdint>
#include <string>

#include "online/service/grow_array.h"
#include "online/service/shared_string.h"

struct SettingsNumber {
    SharedString name;
    int32_t value = 0;
};

// Reads and writes the per-user settings under "Software\" company key "\" product key, one
// subkey per section. Missing values read as their defaults; failures are logged.
class SettingsProfile {
public:
    void Open(const char* productKey, const char* companyKey);
    int32_t GetInt(const char* section, const char* name, int32_t defaultValue) const;
    std::string GetString(const char* section, const char* name, const char* defaultValue) const;
    int SetInt(const char* section, const char* name, int32_t value) const;
    // Appends every 32-bit number of the section in the store's order; answers how many.
    int ListNumbers(const char* section, GrowArray<SettingsNumber>& out) const;
    // text null deletes the value.
    int SetString(const char* section, const char* name, const char* text) const;

private:
    std::string KeyPath(const char* section) const;
    std::string m_productKey;
    std::string m_companyKey;
};
