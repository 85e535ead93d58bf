/*
 * Keeps the one map presenter the selection engine calls and substitutes a built-in one that logs
 * and picks nothing while none is set.
 */
#include "info/selection_presenter.h"

#include <cstdio>

#include "platform/err_log_file.h"

namespace {

void LogNothingShown(const char* what, int32_t typeCode)
{
    char line[96];
    std::snprintf(line, sizeof line, "selection: no %s for type %d; nothing is picked\n", what, int(typeCode));
    LogLine(line);
}

class CNoSelectionPresenter final : public ISelectionPresenter {
public:
    int32_t ShowOnMap(int32_t typeCode, PickItem*, uint32_t, int32_t, int32_t, int32_t, uint32_t,
                      ovgl::IMemoryAllocator*) override
    {
        // No result code is reported here, so RunSelectionFlow ends the run with -1.
        LogNothingShown("region map", typeCode);
        return -1;
    }
    int32_t ShowDiplomacyMap(ovgl::IMemoryAllocator*, PickItem*, CView*) override
    {
        LogLine("selection: no region map for the diplomacy view\n");
        return -1;
    }
};

CNoSelectionPresenter s_none;
ISelectionPresenter* s_presenter = nullptr;

} // namespace

ISelectionPresenter& GetSelectionPresenter()
{
    return s_presenter != nullptr ? *s_presenter : s_none;
}

// Only the pointer is kept: the presenter must outlive its use here or be replaced by null first.
void SetSelectionPresenter(ISelectionPresenter* presenter)
{
    s_presenter = presenter;
}
