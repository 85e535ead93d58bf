#include "host/manipulation.h"

namespace host {

bool ManipulationProcessor::ProcessDownWithTime(uint32_t, float, float, uint32_t)
{
    return false;
}
bool ManipulationProcessor::ProcessMoveWithTime(uint32_t, float, float, uint32_t)
{
    return false;
}
bool ManipulationProcessor::ProcessUpWithTime(uint32_t, float, float, uint32_t)
{
    return false;
}
float ManipulationProcessor::GetVelocityX() const
{
    return 0;
}
float ManipulationProcessor::GetVelocityY() const
{
    return 0;
}
void ManipulationProcessor::CompleteManipulation() {}
bool InertiaProcessor::put_DesiredDeceleration(float)
{
    return true;
}
bool InertiaProcessor::put_InitialOriginX(float)
{
    return true;
}
bool InertiaProcessor::put_InitialOriginY(float)
{
    return true;
}
bool InertiaProcessor::put_InitialVelocityX(float)
{
    return true;
}
bool InertiaProcessor::put_InitialVelocityY(float)
{
    return true;
}
bool InertiaProcessor::Process(bool*)
{
    return false;
}
bool InertiaProcessor::ProcessTime(uint32_t, bool*)
{
    return false;
}
void InertiaProcessor::Complete() {}

} // namespace host
