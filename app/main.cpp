#include "host/host.h"

int main()
{
    return 0;
}
