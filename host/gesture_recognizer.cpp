#include "host/gesture_recognizer.h"

namespace host {

void GestureRecognizer::Configure(const GESTURECONFIG*, unsigned) {}
bool GestureRecognizer::Wants(uint32_t) const
{
    return true;
}
void GestureRecognizer::Touch(TouchPhase, uint32_t, Point, uint32_t, std::vector<GestureOutput>*) {}
void GestureRecognizer::Tick(uint32_t, std::vector<GestureOutput>*) {}
bool GestureRecognizer::Busy() const
{
    return false;
}
void GestureRecognizer::Cancel() {}
void GestureRecognizer::Reset() {}

} // namespace host
