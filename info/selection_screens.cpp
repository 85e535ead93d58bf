/*
 * Holds the replaceable set of screens for the force map and the officer dictionary, with a
 * built-in set that logs each such call and picks nothing.
 */
#include "info/selection_screens.h"

#include <string>

#include "platform/err_log_file.h"

namespace {

void LogNone(const char* operation)
{
    LogLine(("selection screens: " + std::string(operation) + " with no screens set; left without a pick\n").c_str());
}

class CNoSelectionScreens final : public ISelectionScreens {
public:
    int32_t PickForceOnMap(ovgl::IMemoryAllocator*, PickItem*, uint32_t) override
    {
        LogNone("PickForceOnMap");
        return -1;
    }
    int32_t RunPersonDictionary(ovgl::IMemoryAllocator*, PickItem*, int, int, CView*, int) override
    {
        // The selection engine takes this -1 as a closed page and stays on the officer at its
        // cursor.
        LogNone("RunPersonDictionary");
        return -1;
    }
    bool IsPersonEdited(int) override { return false; }
};

CNoSelectionScreens s_noScreens;
ISelectionScreens* s_screens = nullptr;

} // namespace

ISelectionScreens& GetSelectionScreens()
{
    return s_screens != nullptr ? *s_screens : s_noScreens;
}

void SetSelectionScreens(ISelectionScreens* screens)
{
    s_screens = screens;
}
