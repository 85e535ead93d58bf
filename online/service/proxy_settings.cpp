#include "online/service/proxy_settings.h"

#include "host/secret_store.h"
#include "online/service/settings_profile.h"
#include "platform/err_log_file.h"

void CRPCBaseProxySettings::Load()
{
    SettingsProfile profile;
    profile.Open(GetProductKey(), GetCompanyKey());
    m_mode = profile.GetInt(GetSection(), GetModeName(), 0);
    if (m_mode != 0 && m_mode != 1 && m_mode != 3) {
        m_mode = 0;
    }
    m_server = profile.GetString(GetSection(), GetServerName(), nullptr);
    m_user = profile.GetString(GetSection(), GetUserName(), nullptr);
    m_password.clear();
    std::string stored = profile.GetString(GetSection(), GetPasswordName(), nullptr);
    if (!stored.empty() && !host::UnprotectSecret(stored, &m_password)) {
        LogLine("proxy password cannot be opened; none used\n");
    }
}

void CRPCBaseProxySettings::Save() const
{
    SettingsProfile profile;
    profile.Open(GetProductKey(), GetCompanyKey());
    profile.SetInt(GetSection(), GetModeName(), m_mode);
    if (m_mode != 3) {
        return;
    }
    profile.SetString(GetSection(), GetServerName(), m_server.c_str());
    profile.SetString(GetSection(), GetUserName(), m_user.c_str());
    std::string sealed = m_password.empty() ? std::string() : host::ProtectSecret(m_password);
    if (!m_password.empty() && sealed.empty()) {
        LogLine("proxy password cannot be sealed; not stored\n");
    }
    profile.SetString(GetSection(), GetPasswordName(), sealed.empty() ? nullptr : sealed.c_str());
}

void CRPCBaseProxySettings::Set(int32_t mode, const std::string& server, const std::string& user,
                                const std::string& password)
{
    m_mode = mode;
    m_server = server;
    m_user = user;
    m_password = password;
}
