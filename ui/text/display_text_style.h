#pragma once

#include <cstdint>

// A text area's style bits (outlines, gradient, underline, shadow) of a style kind: kinds 1, 2, 3,
// 4 and 8 give 2, 6, 0x16, 8 and 1; any other kind gives 0.
uint32_t StyleBitsOfKind(int kind);
// The display's text style kind, which texts drawn without a style of their own follow (legends,
// banners); 0, plain glyphs, unless set.
int GetDisplayTextStyleKind();
void SetDisplayTextStyleKind(int kind);
