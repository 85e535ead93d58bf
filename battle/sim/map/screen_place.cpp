/*
 * Projects battle positions to screen points by cutting them to whole units of 1024, choosing a
 * height level and adding the view's origin, and turns screen points back by subtracting the
 * origin first.
 */
#include "battle/sim/map/screen_place.h"

#include <algorithm>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"

int GetCellKindAt(CellPoint worldCell)
{
    if (GetBattleGrid() == nullptr) {
        return 0;
    }
    // A position outside the field takes the kind of the nearest edge cell.
    const CellPoint c{std::clamp(worldCell.x, kFieldFirstWorldCell, kFieldLastWorldCell),
                      std::clamp(worldCell.y, kFieldFirstWorldCell, kFieldLastWorldCell)};
    const GridCell* cell = GetGridCell(c);
    return cell != nullptr ? std::clamp(int(cell->kind), 0, 2) : 0;
}

ScreenPlace BattlePosToScreenOnLevel(BattlePoint position, int level)
{
    const BattleMapView& view = GetBattleMapView();
    const int32_t wx = position.x / 1024;
    const int32_t wy = position.y / 1024;
    // Gates, forts and headquarters ask for their own cell's level: one on a wall is drawn up
    // there, one on plain ground at its foot.
    const int lv = level >= 0 && level < kProjectionLevels ? level : GetCellKindAt(PosToWorldCell(position));
    const PicturePoint p = WorldToPicture(lv, view.zoomLevel, wx, wy);
    const PicturePoint o = GetViewOrigin();
    ScreenPlace out;
    out.point = FieldPoint{p.x + o.x, p.y + o.y};
    // Clamped before the cast, because a depth of -1 would turn into 4294967295.
    out.depth = uint32_t(std::max(0, DepthAtWorld(BattlePoint{wx, wy}, view.zoomLevel, lv)));
    return out;
}

ScreenPlace BattlePosToScreen(BattlePoint position)
{
    return BattlePosToScreenOnLevel(position, GetCellKindAt(PosToWorldCell(position)));
}

BattlePoint ScreenToBattlePos(FieldPoint screen)
{
    const PicturePoint o = GetViewOrigin();
    const BattlePoint w = PictureToWorld(PicturePoint{screen.x - o.x, screen.y - o.y}, GetBattleMapView().zoomLevel);
    // The fraction dropped by the forward division is not recovered: x = 2047 projects as 1 and
    // comes back as 1024 at best.
    return BattlePoint{w.x * 1024, w.y * 1024};
}
