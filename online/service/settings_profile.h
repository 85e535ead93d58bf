#pragma once

#include <cstdint>
#include <string>

// Reads and writes the per-user settings under "Software\" company key "\" product key, one
// subkey per section. Missing values read as their defaults; failures are logged.
class SettingsProfile {
public:
    void Open(const char* productKey, const char* companyKey);
    int32_t GetInt(const char* section, const char* name, int32_t defaultValue) const;
    std::string GetString(const char* section, const char* name, const char* defaultValue) const;
    int SetInt(const char* section, const char* name, int32_t value) const;
    // text null deletes the value.
    int SetString(const char* section, const char* name, const char* text) const;

private:
    std::string KeyPath(const char* section) const;
    std::string m_productKey;
    std::string m_companyKey;
};
