#pragma once

#include <cstdint>

// The window thread's millisecond clock and sleeps. The headless host keeps a virtual clock that
// only moves when told (TimeSleep, the pump's idle step, tests), so loops timed against it run
// the same on every machine.
namespace host {

// Milliseconds since an arbitrary start, wrapping at 2^32; never 0 right after start.
uint32_t TimeGetTime();
// Sleeps on the same clock: real time with SDL, the virtual clock moves on in headless.
void TimeSleep(uint32_t ms);
// The timer resolution requests of the system; the host clock is always 1 ms.
void TimeBeginPeriod(uint32_t ms);
void TimeEndPeriod(uint32_t ms);

} // namespace host
