#pragma once

// Facts about the processor, asked once at display start-up.
namespace host {

struct CpuFeatures {
    bool hasCpuid = false;
    bool mmx = false;
    bool sse2 = false;
};

CpuFeatures QueryCpuFeatures();

} // namespace host
