#pragma once

namespace ovgl {
class IMemoryAllocator;
}

// The online dialog arena, the last one made at start-up: the log-in form, the notices window and
// the update question's notice build in it. The system's allocator where the arena has no region.
ovgl::IMemoryAllocator* GetOnlineDialogAllocator();
