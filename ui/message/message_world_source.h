#pragma once

// The message interpreter's view of the world model: the person, force and date queries of the
// message functions over world/, and the column-table rows through a provider that the
// information views install. Until they do, the name rows (person 0-4, force 0-1, city 0) are
// answered here and every other row gives 0 and no text.

#include "ui/message/message_object_source.h"

// Row text (false when the row has none; out holds size bytes) and row value of an object.
struct MessageRowProvider {
    bool (*text)(MessageObjectKind kind, const void* object, int row, char* out, int size) = nullptr;
    int (*value)(MessageObjectKind kind, const void* object, int row) = nullptr;
};
void SetMessageRowProvider(const MessageRowProvider& provider);

// Installs the world source as the interpreter's object source (start-up calls it once).
void InstallWorldMessageSource();
IMessageObjectSource* GetWorldMessageSource();
