#pragma once

namespace ovgl {
class IMemoryAllocator;
}
class CView;

// The help browser on a topic (267 the glossary), run modally over the owner; returns when closed.
void OpenHelpDialog(ovgl::IMemoryAllocator* allocator, int topic, CView* owner, int frameStyle);
