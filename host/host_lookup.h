#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The service host's IPv4 addresses, looked up off the caller's thread.
namespace host {

// Results in the Windows Sockets numbering the online client shows.
constexpr int kLookupOk = 0;
constexpr int kLookupHostNotFound = 11001;
constexpr int kLookupNoData = 11004;

struct HostLookup;
// Starts the lookup; null when no thread could be made.
HostLookup* StartHostLookup(const std::string& name);
// true once the lookup ended: result and the addresses (4 bytes each, network order).
bool PollHostLookup(HostLookup* lookup, int* result, std::vector<uint32_t>* addresses);
// Forgets the lookup (a running one finishes on its own).
void ReleaseHostLookup(HostLookup* lookup);

} // namespace host
