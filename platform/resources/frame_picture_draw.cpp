/*
 * Draws a sliced picture by blitting the pieces from ComputeFramePieces one after another, each as
 * a bilinear copy at alpha 255 without depth test or depth write. Pieces without a target or
 * without room are passed over. It also frees picture holders.
 */
#include "blit/blit_dispatch.h"
#include "blit/blit_types.h"
#include "blit/surface.h"
#include "platform/resources/frame_picture.h"

namespace {

void DrawPiece(CQorvuSurface* target, CQorvuSurface* picture, const FramePiece& piece)
{
    // A target smaller than the fixed parts leaves the stretched parts without room.
    if (target == nullptr || piece.destination.w <= 0 || piece.destination.h <= 0) {
        return;
    }
    BlitDesc desc;
    desc.source = picture;
    desc.srcX = piece.source.x;
    desc.srcY = piece.source.y;
    desc.srcW = piece.source.w;
    desc.srcH = piece.source.h;
    desc.dstX = piece.destination.x;
    desc.dstY = piece.destination.y;
    desc.dstW = piece.destination.w;
    desc.dstH = piece.destination.h;
    desc.alpha = 255;
    desc.tint = kNeutralTint;
    desc.constDepth = 0;
    desc.spare = 0;
    desc.depthTest = 0;
    desc.depthWrite = 0;
    desc.filter = int32_t(BlitFilter::Bilinear);
    desc.op = int32_t(BlitOp::Copy);
    BlitDispatch(desc, target);
}

} // namespace

void ReleasePicture(CQorvuSurface** holder)
{
    // The holder must have one surface, as LoadPictureResource leaves it; FreeSurfaceArray takes
    // the count by pointer, hence the variable.
    int count = 1;
    FreeSurfaceArray(holder, &count);
    *holder = nullptr;
}

int DrawFramePicture(CQorvuSurface* target, CQorvuSurface* picture, int id, const FrameRect& rectangle)
{
    FramePiece pieces[9];
    const int count = ComputeFramePieces(id, rectangle, pieces);
    for (int i = 0; i < count; ++i) {
        DrawPiece(target, picture, pieces[i]);
    }
    // Skipped pieces are counted too, so this is not the number of blits.
    return count;
}
