#pragma once

#include <cstdint>
#include <string>

// How the service and the update downloads are reached: mode 0 the system's settings, 1 direct,
// 3 the named proxy. The password is stored sealed by the settings store's protection.
class CRPCBaseProxySettings {
public:
    virtual ~CRPCBaseProxySettings() = default;
    virtual void Load();
    virtual void Save() const;
    virtual const char* GetCompanyKey() const { return "VarnikOstrel"; }
    virtual const char* GetProductKey() const = 0;
    virtual const char* GetSection() const { return "Login"; }
    virtual const char* GetModeName() const { return "UseProxy"; }
    virtual const char* GetServerName() const { return "ProxyServer"; }
    virtual const char* GetUserName() const { return "ProxyUser"; }
    virtual const char* GetPasswordName() const { return "ProxyPasswd"; }

    int32_t GetMode() const { return m_mode; }
    const std::string& GetServer() const { return m_server; }
    const std::string& GetUser() const { return m_user; }
    const std::string& GetPassword() const { return m_password; }
    void Set(int32_t mode, const std::string& server, const std::string& user, const std::string& password);

private:
    int32_t m_mode = 0;
    std::string m_server;
    std::string m_user;
    std::string m_password; // plain, in memory only
};

class CRPCProxySettings : public CRPCBaseProxySettings {
public:
    const char* GetProductKey() const override { return "Qorvu"; }
    const char* GetSection() const override { return "Configs"; }
};
