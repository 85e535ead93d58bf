#include "app/engine_wiring.h"
#include "platform/startup.h"

int main()
{
    static int s_instance; // the program's instance: any address of ours
    WireEngine();
    return WinMain(&s_instance, nullptr, "", 1);
}
