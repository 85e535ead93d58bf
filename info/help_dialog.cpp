#include "info/help_dialog.h"

#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"

void OpenHelpDialog(ovgl::IMemoryAllocator* allocator, int topic, CView* owner, int frameStyle)
{
    (void)allocator;
    (void)owner;
    (void)frameStyle;
    // The browser's pages come with the details dialogs.
    LogLine(FormatScratchString(GetScratchRing(), "help: topic %d has no browser yet\n", topic));
}
