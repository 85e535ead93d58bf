#pragma once

class CQorvuRPCDocument;

// The program's one game RPC document, attached to the main window on first use.
CQorvuRPCDocument& GetQorvuRPCDocument();
// The frame step's pump of it.
void PumpQorvuRPCDocument();
