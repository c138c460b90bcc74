// Registration of every resource table of the program with the platform layer.
#include "platform/resource.h"
#include "resources/strings.h"
#include "resources/tables.h"

void RegisterQuorvelResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterResources(&g_StringResources);
    RegisterResources(&g_DialogResources);
    RegisterResources(&g_MenuResources);
    RegisterResources(&g_ImageResources);
}
