/*
 * Passes the clock calls to the backend; the timer resolution requests do nothing.
 */
#include "host/clock.h"

#include "host/backend.h"

namespace host {

uint32_t TimeGetTime()
{
    return detail::GetBackend().Now();
}

void TimeSleep(uint32_t ms)
{
    detail::GetBackend().Sleep(ms);
}

void TimeBeginPeriod(uint32_t) {}
void TimeEndPeriod(uint32_t) {}

} // namespace host
