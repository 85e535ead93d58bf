/*
 * Resolves a host name on a detached thread so that the caller can poll instead of blocking. The
 * caller's handle and the thread each hold a reference to one Shared block, whose mutex guards the
 * handover. A lookup is started, polled until it reports true, and released once at any point.
 */
#include "host/host_lookup.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace host {

struct HostLookup {
    struct Shared {
        std::mutex lock;
        bool done = false;
        int result = kLookupOk;
        std::vector<uint32_t> addresses;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

HostLookup* StartHostLookup(const std::string& name)
{
    HostLookup* lookup = new HostLookup;
    std::shared_ptr<HostLookup::Shared> shared = lookup->shared;
    try {
        // Captures name and shared by value, not lookup, so the handle may be deleted while
        // getaddrinfo still runs.
        std::thread([name, shared] {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
            std::vector<uint32_t> found;
            int result = kLookupOk;
            if (rc == EAI_NONAME || rc == EAI_FAIL) {
                result = kLookupHostNotFound;
            } else if (rc == EAI_NODATA || rc == EAI_ADDRFAMILY) {
                result = kLookupNoData;
            } else if (rc != 0) {
                result = kLookupHostNotFound;
            } else {
                for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
                    uint32_t address = 0;
                    // The AF_INET hint makes this cast valid. The bytes are copied without ntohl
                    // and so stay in network order.
                    std::memcpy(&address, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
                    found.push_back(address);
                }
            }
            if (list != nullptr) {
                freeaddrinfo(list);
            }
            // Locked only after the blocking call, so a poll never waits for the resolver.
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->result = result;
            shared->addresses = std::move(found);
            shared->done = true;
        }).detach();
    } catch (...) {
        delete lookup;
        return nullptr;
    }
    return lookup;
}

bool PollHostLookup(HostLookup* lookup, int* result, std::vector<uint32_t>* addresses)
{
    std::lock_guard<std::mutex> guard(lookup->shared->lock);
    if (!lookup->shared->done) {
        // Until the lookup is done, the caller's outputs stay untouched.
        return false;
    }
    *result = lookup->shared->result;
    *addresses = lookup->shared->addresses;
    return true;
}

void ReleaseHostLookup(HostLookup* lookup)
{
    delete lookup;
}

} // namespace host
