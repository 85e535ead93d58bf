/*
 * Looks up how a picture resource is sliced and computes where each slice goes in a target
 * rectangle. ComputeFramePieces finds the layout by id, places the fixed parts against the
 * rectangle's edges and gives the stretched parts the room that is left. An id without a layout
 * yields a single piece. Nothing is drawn here and no state is kept.
 */
#include "platform/resources/frame_picture.h"

namespace {

struct LayoutRow {
    int id;
    FramePictureLayout layout;
};

// clang-format off
constexpr FrameRect kBanner[3] = {{0, 0, 152, 44}, {152, 0, 8, 44}, {160, 0, 32, 44}};

// Slice rectangles are in picture pixels. Kinds 0 and 1 fill the first three slices and leave the
// other six zero; kind 2 fills all nine, row by row from the top left.
constexpr LayoutRow kLayouts[] = {
    {168, {0, 0, {kBanner[0], kBanner[1], kBanner[2]}}},
    {169, {0, 0, {kBanner[0], kBanner[1], kBanner[2]}}},
    {170, {0, 0, {kBanner[0], kBanner[1], kBanner[2]}}},
    {171, {2, 0, {{0, 0, 36, 12}, {36, 0, 8, 12}, {44, 0, 12, 12},
                  {0, 12, 36, 8}, {36, 12, 8, 8}, {44, 12, 12, 8},
                  {0, 20, 36, 12}, {36, 20, 8, 12}, {44, 20, 12, 12}}}},
    {172, {0, 0, {{0, 0, 40, 32}, {40, 0, 8, 32}, {48, 0, 8, 32}}}},
    {173, {0, 0, {{0, 0, 8, 32}, {8, 0, 8, 32}, {16, 0, 40, 32}}}},
    {175, {0, 0, {{0, 0, 52, 8}, {52, 0, 52, 8}, {104, 0, 52, 8}}}},
    {176, {0, 0, {{0, 0, 28, 8}, {28, 0, 8, 8}, {36, 0, 28, 8}}}},
    {177, {1, 0, {{0, 0, 8, 8}, {0, 8, 8, 8}, {0, 16, 8, 8}}}},
    {179, {0, 0, {{0, 0, 8, 24}, {8, 0, 4, 24}, {12, 0, 20, 24}}}},
    {180, {1, 0, {{0, 0, 16, 8}, {0, 8, 16, 8}, {0, 16, 16, 8}}}},
    {191, {2, 0, {{0, 0, 12, 32}, {12, 0, 64, 32}, {76, 0, 72, 32},
                  {0, 32, 12, 64}, {12, 32, 64, 64}, {76, 32, 72, 64},
                  {0, 96, 12, 12}, {12, 96, 64, 12}, {76, 96, 72, 12}}}},
    {194, {2, 0, {{0, 0, 76, 8}, {76, 0, 8, 8}, {84, 0, 40, 8},
                  {0, 8, 76, 8}, {76, 8, 8, 8}, {84, 8, 40, 8},
                  {0, 16, 76, 8}, {76, 16, 8, 8}, {84, 16, 40, 8}}}},
};
// clang-format on

} // namespace

int GetFramePictureLayout(FramePictureLayout* layout, int id)
{
    for (const LayoutRow& row : kLayouts) {
        if (row.id == id) {
            *layout = row.layout;
            return 1;
        }
    }
    // Only kind is set, and 0 is also a real kind, so callers must test the return value.
    layout->kind = 0;
    return 0;
}

int ComputeFramePieces(int id, const FrameRect& r, FramePiece pieces[9])
{
    FramePictureLayout layout;
    if (!GetFramePictureLayout(&layout, id)) {
        // Source and destination are the same rectangle, so this copy is not scaled.
        pieces[0] = {r, r};
        return 1;
    }
    const FrameRect* s = layout.slices;
    if (layout.kind == 0) {
        // For id 172 in a rectangle 200 wide, a takes 40 and c takes 8, which leaves b 152
        // starting at r.x + 40.
        const FrameRect &a = s[0], &b = s[1], &c = s[2];
        pieces[0] = {a, {r.x, r.y, a.w, r.h}};
        pieces[1] = {c, {r.x + r.w - c.w, r.y, c.w, r.h}};
        pieces[2] = {b, {r.x + a.w, r.y, r.w - a.w - c.w, r.h}};
        return 3;
    }
    if (layout.kind == 1) {
        const FrameRect &a = s[0], &b = s[1], &c = s[2];
        pieces[0] = {a, {r.x, r.y, r.w, a.h}};
        pieces[1] = {c, {r.x, r.y + r.h - c.h, r.w, c.h}};
        pieces[2] = {b, {r.x, r.y + a.h, r.w, r.h - a.h - c.h}};
        return 3;
    }
    // For id 171 in a rectangle of 100 by 60, the centre gets 100 - 36 - 12 = 52 by 60 - 12 - 12 =
    // 36, placed at r.x + 36, r.y + 12.
    const FrameRect &tl = s[0], &t = s[1], &tr = s[2], &l = s[3], &c = s[4], &rt = s[5];
    const FrameRect &bl = s[6], &b = s[7], &br = s[8];
    pieces[0] = {tl, {r.x, r.y, tl.w, tl.h}};
    pieces[1] = {tr, {r.x + r.w - tr.w, r.y, tr.w, tr.h}};
    pieces[2] = {bl, {r.x, r.y + r.h - bl.h, bl.w, bl.h}};
    pieces[3] = {br, {r.x + r.w - br.w, r.y + r.h - br.h, br.w, br.h}};
    pieces[4] = {t, {r.x + tl.w, r.y, r.w - tl.w - tr.w, t.h}};
    pieces[5] = {b, {r.x + bl.w, r.y + r.h - b.h, r.w - bl.w - br.w, b.h}};
    pieces[6] = {l, {r.x, r.y + tl.h, l.w, r.h - tl.h - bl.h}};
    pieces[7] = {rt, {r.x + r.w - rt.w, r.y + tr.h, rt.w, r.h - tr.h - br.h}};
    pieces[8] = {c, {r.x + l.w, r.y + t.h, r.w - l.w - rt.w, r.h - t.h - b.h}};
    return 9;
}
