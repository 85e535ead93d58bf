#pragma once

#include <cstdint>

#include "ui/view/dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CObject;
class CTextArea;
class CView;
struct MessageRequest;

// The base of the command dialogs (the strategy's, the battle's and the information windows'):
// never run through DoModal, always over an owner window that stays hidden while the dialog is up.
class CStrategyBaseCmdDialog2 : public CQorvuDialog {
public:
    CStrategyBaseCmdDialog2() = default;
    ~CStrategyBaseCmdDialog2() override = default;

    // A command dialog is run only through DoModalOver: 0 at once, nothing shown.
    int32_t DoModal() override { return 0; }
    // 1 confirmed, 0 cancelled; the owner, if any, is shown again whatever the result.
    virtual int32_t DoModalOver(CView* owner);
};

void DrawTextAt(CTextArea* area, int x, int y, const char* text);
MessageRequest* MakeMessageThreeObjectsNumber(int messageId, MessageRequest* request, CObject* first, CObject* second,
                                              CObject* third, int number);

ovgl::IMemoryAllocator* OrRootAllocator(ovgl::IMemoryAllocator* allocator);
// The standard set-up of a command dialog with OK and Cancel.
void SetUpCommandDialog(CQorvuDialog& dialog, ovgl::IMemoryAllocator* allocator, int width, int height, int dialogId);
