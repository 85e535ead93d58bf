#pragma once

#include "ui/message/message_object_source.h"

// The message texts' object fields read the information lists' columns: field 50 + r is row r
// of the object kind's table. Rows a table does not hold give no text and the value 0.
bool GetMessageRowText(MessageObjectKind kind, const void* object, int row, char* out, int size);
int GetMessageRowValue(MessageObjectKind kind, const void* object, int row);
