#include "online/service/settings_profile.h"

#include <cstdio>
#include <vector>

#include "host/settings_store.h"
#include "platform/err_log_file.h"

namespace {

constexpr uint32_t kMaxTextBytes = 4096; // with the terminator

void LogSettingsError(const char* format, const char* name, long code)
{
    char line[256];
    LogLine(host::SettingsErrorText(code));
    std::snprintf(line, sizeof(line), format, name, unsigned(code));
    LogLine(line);
}

} // namespace

void SettingsProfile::Open(const char* productKey, const char* companyKey)
{
    m_productKey = productKey != nullptr ? productKey : "";
    m_companyKey = companyKey != nullptr ? companyKey : "";
}

std::string SettingsProfile::KeyPath(const char* section) const
{
    return "Software\\" + m_companyKey + "\\" + m_productKey + "\\" + section;
}

int32_t SettingsProfile::GetInt(const char* section, const char* name, int32_t defaultValue) const
{
    if (section == nullptr || name == nullptr || m_companyKey.empty()) {
        return defaultValue;
    }
    host::SettingsKey* key = nullptr;
    int disposition = 0;
    long rc = host::CreateSettingsKey(KeyPath(section).c_str(), &key, &disposition);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegCreateKeyEx(%s) err[%x]\n", section, rc);
        return defaultValue;
    }
    uint32_t type = 0, value = 0, size = sizeof(value);
    rc = host::QuerySettingsValue(key, name, &type, &value, &size);
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        if (rc != host::ERROR_FILE_NOT_FOUND_CODE) {
            LogSettingsError("RegQueryValueEx(%s) err[%x]\n", name, rc);
        }
        return defaultValue;
    }
    return type == host::REG_DWORD && size == 4 ? int32_t(value) : defaultValue;
}

std::string SettingsProfile::GetString(const char* section, const char* name, const char* defaultValue) const
{
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    if (section == nullptr || name == nullptr || m_companyKey.empty()) {
        return fallback;
    }
    host::SettingsKey* key = nullptr;
    int disposition = 0;
    long rc = host::CreateSettingsKey(KeyPath(section).c_str(), &key, &disposition);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegCreateKeyEx(%s) err[%x]\n", section, rc);
        return fallback;
    }
    std::vector<char> buffer(kMaxTextBytes);
    uint32_t type = 0, size = kMaxTextBytes;
    rc = host::QuerySettingsValue(key, name, &type, buffer.data(), &size);
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        if (rc != host::ERROR_FILE_NOT_FOUND_CODE) {
            LogSettingsError("RegQueryValueEx(%s) err[%x]\n", name, rc);
        }
        return fallback;
    }
    if (type != host::REG_SZ || size == 0) {
        return fallback;
    }
    buffer[size - 1] = '\0';
    return std::string(buffer.data());
}

int SettingsProfile::ListNumbers(const char* section, GrowArray<SettingsNumber>& out) const
{
    if (section == nullptr || m_companyKey.empty()) {
        return 0;
    }
    host::SettingsKey* key = nullptr;
    long rc = host::OpenSettingsKey(KeyPath(section).c_str(), &key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        if (rc != host::ERROR_FILE_NOT_FOUND_CODE) {
            LogSettingsError("RegOpenKeyEx(%s) err[%x]\n", section, rc);
        }
        return 0;
    }
    int listed = 0;
    for (uint32_t index = 0;; ++index) {
        char name[256];
        uint32_t nameSize = sizeof(name), type = 0, value = 0, size = sizeof(value);
        rc = host::EnumSettingsValue(key, index, name, &nameSize, &type, &value, &size);
        if (rc == host::ERROR_NO_MORE_ITEMS_CODE) {
            break;
        }
        if (rc == host::ERROR_MORE_DATA_CODE) {
            continue; // a long name or a larger value is not one of ours
        }
        if (rc != host::ERROR_SUCCESS_CODE) {
            LogSettingsError("RegEnumValue(%s) err[%x]\n", section, rc);
            break;
        }
        if (type != host::REG_DWORD || size != 4) {
            continue;
        }
        SettingsNumber entry;
        entry.name = name;
        entry.value = int32_t(value);
        if (!out.Add(entry)) {
            break;
        }
        ++listed;
    }
    host::CloseSettingsKey(key);
    return listed;
}

int SettingsProfile::SetInt(const char* section, const char* name, int32_t value) const
{
    if (section == nullptr || name == nullptr || m_companyKey.empty()) {
        return 0;
    }
    host::SettingsKey* key = nullptr;
    int disposition = 0;
    long rc = host::CreateSettingsKey(KeyPath(section).c_str(), &key, &disposition);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegCreateKeyEx(%s) err[%x]\n", section, rc);
        return 0;
    }
    uint32_t v = uint32_t(value);
    rc = host::SetSettingsValue(key, name, host::REG_DWORD, &v, sizeof(v));
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegSetValueEx(%s) err[%x]\n", name, rc);
        return 0;
    }
    return 1;
}

int SettingsProfile::SetString(const char* section, const char* name, const char* text) const
{
    if (section == nullptr || name == nullptr || m_companyKey.empty()) {
        return 0;
    }
    host::SettingsKey* key = nullptr;
    int disposition = 0;
    long rc = host::CreateSettingsKey(KeyPath(section).c_str(), &key, &disposition);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegCreateKeyEx(%s) err[%x]\n", section, rc);
        return 0;
    }
    if (text == nullptr) {
        rc = host::DeleteSettingsValue(key, name);
        if (rc == host::ERROR_FILE_NOT_FOUND_CODE) {
            rc = host::ERROR_SUCCESS_CODE;
        }
    } else {
        rc = host::SetSettingsValue(key, name, host::REG_SZ, text, uint32_t(std::string(text).size() + 1));
    }
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogSettingsError("RegSetValueEx(%s) err[%x]\n", name, rc);
        return 0;
    }
    return 1;
}
