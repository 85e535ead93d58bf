#pragma once

#include <string>

// The settings store's protection for secrets (the proxy password): a per-user key kept beside
// the settings file, readable by its owner only, made on first use; values are sealed with
// AES-256-GCM, so a text copied to another account or altered fails to open.
namespace host {

// Empty on failure (the caller then stores nothing).
std::string ProtectSecret(const std::string& plain);
// false when the text was not made by ProtectSecret with this user's key, or was altered.
bool UnprotectSecret(const std::string& sealed, std::string* plain);

} // namespace host
