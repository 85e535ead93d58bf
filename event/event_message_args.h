#pragma once

struct MessageRequest;

// The message arguments the script binds from its variables before every message.
MessageRequest& GetEventMessageArgs();
