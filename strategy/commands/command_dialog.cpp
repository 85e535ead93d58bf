/*
 * Runs a command dialog modally in place of its owner view, and gives the dialogs two small
 * helpers: text placed relative to an area, and a message request filled in one call.
 */
#include "strategy/commands/command_dialog.h"

#include "ui/message/message_request.h"
#include "ui/text/text_area.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view.h"

int32_t CStrategyBaseCmdDialog2::DoModalOver(CView* owner)
{
    if (owner != nullptr) {
        owner->SetVisible(0);
    }
    Open();
    RunModalLoop(1);
    Close();
    // The owner is left visible whatever its state was before the call.
    if (owner != nullptr) {
        owner->SetVisible(1);
    }
    return m_dialogResult;
}

void DrawTextAt(CTextArea* area, int x, int y, const char* text)
{
    if (area == nullptr || text == nullptr) {
        return;
    }
    // With an area at (100, 40), x 10 and y 5 put the pen at (110, 45).
    area->m_pen = {area->m_area.x + x, area->m_area.y + y};
    area->DrawString(text);
}

MessageRequest* MakeMessageThreeObjectsNumber(int messageId, MessageRequest* request, CObject* first, CObject* second,
                                              CObject* third, int number)
{
    MakeMessageRequest(messageId, request);
    SetMessageObjectArg(first, 0, request);
    SetMessageObjectArg(second, 1, request);
    SetMessageObjectArg(third, 2, request);
    SetMessageNumberArg(request, 0, number);
    return request;
}
