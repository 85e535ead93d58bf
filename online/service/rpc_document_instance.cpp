#include "online/service/rpc_document_instance.h"

#include "online/service/qorvu_rpc_document.h"
#include "platform/main_window.h"

CQorvuRPCDocument& GetQorvuRPCDocument()
{
    static CQorvuRPCDocument s_document;
    static bool s_attached = false;
    if (!s_attached) {
        s_attached = true;
        s_document.AttachWindow(GetMainWindow());
    }
    return s_document;
}

void PumpQorvuRPCDocument()
{
    GetQorvuRPCDocument().Pump();
}
