/*
 * Shows the region map as a modal window in the middle of the display. A click outside the cities
 * flips between its two pages, and a right click ends it. Run opens the window, waits in the modal
 * loop and closes it again; in between the window is the display's input root, and Close puts the
 * former root back.
 */
#include "strategy/screen/middle_map_overview.h"

#include "platform/err_log_file.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"

namespace {

constexpr uint32_t kOverviewPriority = 30000;
constexpr int32_t kOverviewId = 25;

} // namespace

CMiddleMapOverview::~CMiddleMapOverview()
{
    // Runs again after Run has already closed the window; the IsOpen test keeps the input root
    // from being restored twice.
    CMiddleMapOverview::Close();
}

int CMiddleMapOverview::Open(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        LogLine("region map overview: opened without an allocator");
        return 0;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    // Without a display the picture is centred on 800 x 600.
    const int32_t w = display != nullptr ? display->GetScreenWidth() : 800;
    const int32_t h = display != nullptr ? display->GetScreenHeight() : 600;
    m_id = kOverviewId;
    m_priority = kOverviewPriority;
    m_allocator = allocator;
    Place(Rect{(w - kRegionMapPictureWidth) / 2, (h - kRegionMapPictureHeight) / 2, kRegionMapPictureWidth,
               kRegionMapPictureHeight});
    m_map.Create(allocator, 0, 0, kRegionMapPictureWidth, kRegionMapPictureHeight, kOverviewPriority + 1, this,
                 kRegionMapOverview, m_records, kCityCount, 0, 0, 4, -1);
    // The first city button tells whether the map was built. Failing here comes before the input
    // root is changed, so only the sprite needs undoing.
    if (m_map.GetCityButton(0) == nullptr) {
        m_map.ReleaseSprite();
        return 0;
    }
    m_previousInputRoot = display != nullptr ? display->GetInputRoot() : nullptr;
    CWindow::Open();
    if (display != nullptr) {
        display->SetInputRoot(this); // the main screen behind does not answer while the map is up
    }
    ShowPage(0);
    return 1;
}

void CMiddleMapOverview::ShowPage(int page)
{
    m_map.SetPage(page);
    // Only page 1 shows the owners' colours; they are read anew each time it comes up.
    if (page == 1) {
        uint32_t tints[kCityCount];
        for (int c = 0; c < kCityCount; ++c) {
            tints[c] = GetCityForceTint(c);
        }
        m_map.ApplyCityColours(tints);
    }
}

void CMiddleMapOverview::Close()
{
    if (IsOpen()) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(m_previousInputRoot);
        }
        CWindow::Close();
    }
    m_map.ReleaseSprite();
}

void CMiddleMapOverview::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        EndModalLoop();
        return;
    }
    // City ids run from kRegionMapFirstCityId up to, but not including, that plus kCityCount.
    // Clicks on them go to the map and do not flip the page.
    const bool onCity = event.id >= kRegionMapFirstCityId && event.id < kRegionMapFirstCityId + kCityCount;
    if (event.code == kEventClick && !onCity) {
        ShowPage(m_map.m_page == 0 ? 1 : 0);
        return;
    }
    m_map.OnEvent(event);
}

int32_t CMiddleMapOverview::Run(ovgl::IMemoryAllocator* allocator)
{
    if (Open(allocator) == 0) {
        // -1 also stands for a window that could not be opened, in which case the modal loop never
        // starts.
        return -1;
    }
    const int32_t result = RunModalLoop(1);
    Close();
    return result;
}

int32_t RunMiddleMapOverview(ovgl::IMemoryAllocator* allocator)
{
    CMiddleMapOverview overview;
    return overview.Run(allocator);
}
