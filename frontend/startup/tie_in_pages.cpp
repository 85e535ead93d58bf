/*
 * Runs the modal promotion pages for related products: a four-panel service page, a book page with
 * a web link, and a game page that opens two bonus lists. Each Run function puts a dialog on the
 * stack, sets it up and runs it modally. Open holds the shared image sets, builds the frame and
 * creates one content view, whose still parts live in CStartupPageParts. AttachSprites links that
 * view, DetachSprites frees it, and Close gives the image sets back. The pages with help share one
 * dialog base and differ in the view their MakePageView makes.
 */
#include "frontend/startup/tie_in_pages.h"

#include "frontend/startup/startup_titles.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "ovgl/memory_allocator.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

// The page's own image sets, held from Open to Close.
constexpr int kPageImageSets[3] = {83, 46, 88};
constexpr int kPanelSet = 44, kPanelFirst = 596, kPanelLast = 604;
constexpr int kBoxSet = 69, kBoxFirst = 726, kBoxLast = 734;
constexpr int kFrameSet = 70, kFrameFirst = 735, kFrameLast = 743;
constexpr int kBannerSet = 88;
constexpr int kMarkSet = 148;
constexpr int kColourText = 0, kColourLabel = 6;
constexpr int kAlignLeft = CStartupPageParts::kLeft, kAlignCentred = CStartupPageParts::kCentred;
constexpr int kEventIgnored = kEventDeactivated;

// Turns a missing message into an empty string, so the text and label calls can use the answer
// without a test.
const char* MessageText(int id)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    const char* text = GetMessageText(&request);
    return text != nullptr ? text : "";
}

// Loads in table order and releases in reverse: the hold takes 83, 46, 88 and the release gives
// back 88, 46, 83. The calls must come in pairs, which the Close methods see to by testing IsOpen.
void HoldPageImageSets(int hold)
{
    for (int n = 0; n < 3; ++n) {
        if (hold != 0) {
            LoadImageSet(kPageImageSets[n]);
        } else {
            ReleaseImageSet(kPageImageSets[2 - n]);
        }
    }
}

// Common setup of the pages; what varies is the priority, the size and the id base, from which the
// dialogs number their views. A null allocator is allowed here, as the Run functions pass one.
DialogSetup PageSetup(ovgl::IMemoryAllocator* allocator, uint32_t priority, int width, int height, int32_t idBase)
{
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.viewId = 0;
    setup.priority = priority;
    setup.width = width;
    setup.height = height;
    setup.idBase = idBase;
    setup.dialogId = -1;
    return setup;
}

// Creates a message label and links it under parent, or answers null when the view cannot be made.
// The owner keeps the pointer and frees the label with FreeChild before its own sprite goes.
CParamView2* MakeLabel(ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect, int32_t id,
                       uint32_t priority, int messageId)
{
    CParamView2* label = MakeView<CParamView2>(allocator);
    if (label == nullptr) {
        return nullptr;
    }
    // The text is inset by 10 on both sides: a label 100 wide leaves 80 for it.
    const ParamViewStyle style{10, rect.w - 20, 2, 0, 0, 2, 2};
    label->Create(rect, allocator, id, priority, style, parent);
    label->m_parent = nullptr; // AddChild links it
    parent->AddChild(label);
    label->SetLabelText(MessageText(messageId));
    return label;
}

template <class View> View* MakePageView(ovgl::IMemoryAllocator* allocator)
{
    return MakeView<View>(allocator);
}

} // namespace

// ---- The mobile service's page ----------------------------------------------------------------------

namespace {

constexpr int kPocketlarkPictureFirst = 351;
constexpr int kPocketlarkLabel = 5237, kPocketlarkHeading = 5238, kPocketlarkPanelLabel = 5239;
constexpr int kPocketlarkDescriptionFirst = 5240;
constexpr int kPocketlarkFirstVisitNotice = 5077;
constexpr int kPocketlarkFirstVisitSound = 15;
constexpr int kPocketlarkHelpTopic = 656;
// Offsets of the panels from the first one, two across and two down. The Size type is used as a
// plain pair here: w moves right and h moves down.
constexpr Size kPanelShift[CStartupPocketlarkView::kPanelCount] = {{0, 0}, {512, 0}, {0, 177}, {512, 177}};

// Fixed texts of the program: the service's four pages.
constexpr const char* kPocketlarkAddresses[CStartupPocketlarkView::kPanelCount] = {
    "https://pocketlark.example/qorvu/",
    "https://pocketlark.example/qorvu/castle/",
    "https://pocketlark.example/qorvu/battle/",
    "https://pocketlark.example/qorvu/chronicle/",
};

// Moves a rect laid out for panel 0 to another panel, keeping its size. For panel 3 a rect at 11,
// 77 lands at 523, 254.
Rect Shifted(const Rect& r, int panel)
{
    return Rect{r.x + kPanelShift[panel].w, r.y + kPanelShift[panel].h, r.w, r.h};
}

} // namespace

// An index outside the panels gives an empty string, not null, so the answer can be drawn
// directly.
const char* GetPocketlarkAddress(int panel)
{
    return panel >= 0 && panel < CStartupPocketlarkView::kPanelCount ? kPocketlarkAddresses[panel] : "";
}

CStartupPocketlarkView::~CStartupPocketlarkView()
{
    CStartupPocketlarkView::ReleaseSprite();
}

// Lays out the panels, all of them from the coordinates of panel 0. Pictures and addresses are
// made for each panel, and ApplyRevealRule then hides those not yet revealed, so no part has to be
// added later.
void CStartupPocketlarkView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                    CView* parent)
{
    // The allocator answered here makes and frees everything in the view, and being non-null also
    // marks the view as created for ReleaseSprite.
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    // Has to come before the first adder, which takes its allocator and parent from here.
    m_parts.Init(m_viewAllocator, this);
    const uint32_t p = priority;
    // Reaches 80 pixels beyond the 1024-wide page on both sides, from -80 to 1104.
    m_parts.AddFrame(Rect{-80, 0, 1184, 428}, p, kPanelSet, kPanelFirst, kPanelLast);

    GameOptionsRecord& options = GetGameOptions();
    // Flag 0 does double duty: it records the first visit and reveals panel 0. It is set before
    // the loop below reads the flags, so the first panel is already open on that visit.
    if (options.IsSeenOnce(0) == 0) {
        options.MarkSeenOnce(0);
        m_firstVisit = 1;
    }
    for (int i = 0; i < kPanelCount; ++i) {
        m_revealed[i] = options.IsSeenOnce(i) != 0 ? 1 : 0;
    }

    m_parts.AddFrame(Rect{105, 8, 720, 64}, p + 48, kBoxSet, kBoxFirst, kBoxLast);
    m_parts.AddText(Rect{115, 16, 720, 64}, p + 144, MessageText(kPocketlarkHeading), kAlignLeft, kColourText);
    for (int i = 0; i < kPanelCount; ++i) {
        m_parts.AddFrame(Shifted(Rect{6, 73, 500, 168}, i), p + 49, kFrameSet, kFrameFirst, kFrameLast);
        // Indexes are kept, not sprite pointers. A picture that could not be made is stored as -1,
        // which the later visibility calls ignore.
        m_picture[i] = m_parts.AddPicture(Shifted(Rect{11, 77, 128, 128}, i), p + 50, kPocketlarkPictureFirst + i);
        m_parts.AddFrame(Shifted(Rect{141, 109, 360, 64}, i), p + 50, kBoxSet, kBoxFirst, kBoxLast);
        m_parts.AddFrame(Shifted(Rect{11, 205, 490, 36}, i), p + 50, kBoxSet, kBoxFirst, kBoxLast);
        m_parts.AddText(Shifted(Rect{151, 117, 80, 20}, i), p + 145, MessageText(kPocketlarkPanelLabel), kAlignCentred,
                        kColourLabel);
        m_parts.AddText(Shifted(Rect{151, 141, 340, 20}, i), p + 145, MessageText(kPocketlarkDescriptionFirst + i),
                        kAlignLeft, kColourText);
        m_parts.AddText(Shifted(Rect{21, 213, 60, 20}, i), p + 145, "URL", kAlignCentred, kColourLabel);
        m_addressText[i] = m_parts.AddText(Shifted(Rect{91, 213, 390, 20}, i), p + 145, GetPocketlarkAddress(i),
                                           kAlignLeft, kColourText);
    }
    m_label = MakeLabel(m_viewAllocator, this, Rect{5, 8, 100, 36}, id + 1, p + 128, kPocketlarkLabel);
    // Must follow the adders, since it works on the indexes they stored.
    ApplyRevealRule();
}

int CStartupPocketlarkView::IsPanelRevealed(int panel) const
{
    return panel >= 0 && panel < kPanelCount ? m_revealed[panel] : 0;
}

// Null for a panel out of range and also for a picture that could not be made.
CImageSprite* CStartupPocketlarkView::GetPicture(int panel) const
{
    return panel >= 0 && panel < kPanelCount ? m_parts.At(m_picture[panel]) : nullptr;
}

CImageSprite* CStartupPocketlarkView::GetAddressText(int panel) const
{
    return panel >= 0 && panel < kPanelCount ? m_parts.At(m_addressText[panel]) : nullptr;
}

// A picture and its address show when the view is visible and the panel is revealed. The frames,
// label and description stay up for a hidden panel, so its place on the page is still seen.
void CStartupPocketlarkView::ApplyRevealRule()
{
    const int shown = IsVisible() ? 1 : 0;
    for (int i = 0; i < kPanelCount; ++i) {
        m_parts.SetPartVisible(m_picture[i], shown != 0 && m_revealed[i] != 0 ? 1 : 0);
        m_parts.SetPartVisible(m_addressText[i], shown != 0 && m_revealed[i] != 0 ? 1 : 0);
    }
}

void CStartupPocketlarkView::Animate(float seconds)
{
    CView::Animate(seconds);
    if (m_firstVisit == 0) {
        return;
    }
    // Cleared before the calls below, so an Animate reached from within them returns at once and
    // the notice is not shown twice.
    m_firstVisit = 0;
    PlaySoundById(kPocketlarkFirstVisitSound);
    ShowMessage(MessageText(kPocketlarkFirstVisitNotice), nullptr, 1, 0);
    // The seen-once flag of the first visit is kept with the system data.
    SaveSystemData();
}

// The order matters: the first call sets all parts alike, the second updates the view's own state,
// and the rule then reads IsVisible to hide the unrevealed parts again. Applied earlier, it would
// work from the old state.
void CStartupPocketlarkView::SetVisible(int flag)
{
    m_parts.SetVisible(flag);
    CView::SetVisible(flag);
    ApplyRevealRule();
}

int CStartupPocketlarkView::AttachSprites()
{
    // Parts are separate sprites that the view's own attach is not relied on to link; those
    // already linked are left alone.
    m_parts.Attach();
    return CView::AttachSprites();
}

// The null test makes the call repeatable, which the destructor counts on after an earlier
// release. The label and parts are freed while m_viewAllocator is still set, because FreeChild
// needs it.
void CStartupPocketlarkView::ReleaseSprite()
{
    if (m_viewAllocator == nullptr) {
        return;
    }
    FreeChild(this, m_label, m_viewAllocator);
    m_parts.Release();
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

CStartupPocketlarkDialog::CStartupPocketlarkDialog()
    : CStartupTieInPageDialog(kPocketlarkHelpTopic, startup_title::kMobileTieIn)
{
}

CView* CStartupPocketlarkDialog::MakePageView()
{
    // The leading :: is needed: inside this class the plain name finds the member function and
    // hides the template.
    CStartupPocketlarkView* view = ::MakePageView<CStartupPocketlarkView>(m_setup.allocator);
    if (view != nullptr) {
        // The view takes the id after the base and one priority step above the dialog. Its rect
        // starts at 0, 0 because its parent is the content view.
        view->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content);
    }
    return view;
}

// The dialog lives on the stack for the length of the modal run, and the caller gets the result
// that run answers.
int RunPocketlarkPage()
{
    CStartupPocketlarkDialog dialog;
    dialog.Setup(PageSetup(nullptr, 16, 1024, 428, 0x10000));
    dialog.SetButtons(-1, 0, -1);
    return dialog.DoModalOver(nullptr);
}

// ---- The companion book's page ----------------------------------------------------------------------

namespace {

constexpr int kHarrowdeepBanner = 1319;
constexpr int kHarrowdeepDescription = 5245;
// Above the 0x50000 that RunHarrowdeepPage gives the dialog, and used as it stands, not added to
// the dialog's priority.
constexpr uint32_t kLinkButtonPriority = 0x6f000;
constexpr char kHarrowdeepLinkCaption[] = "「Harrowdeep」の紹介ページを見る";

} // namespace

CStartupHarrowdeepView::~CStartupHarrowdeepView()
{
    CStartupHarrowdeepView::ReleaseSprite();
}

// Everything here is a still part; the link button belongs to the dialog, so this view has no
// child of its own to free.
void CStartupHarrowdeepView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                    CView* parent)
{
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_parts.Init(m_viewAllocator, this);
    m_parts.AddFrame(Rect{-80, 0, 1184, 428}, priority, kPanelSet, kPanelFirst, kPanelLast);
    m_parts.AddFrame(Rect{83, 324, 860, 84}, priority + 1, kBoxSet, kBoxFirst, kBoxLast);
    // The text is set 30 in and 8 down from the corner of the frame added just before, so the two
    // rects have to move together.
    m_parts.AddText(Rect{83 + 30, 324 + 8, 800, 60}, priority + 2, MessageText(kHarrowdeepDescription), kAlignLeft,
                    kColourText);
    m_parts.AddImage(24, 24, priority + 1, kBannerSet, kHarrowdeepBanner);
}

void CStartupHarrowdeepView::SetVisible(int flag)
{
    m_parts.SetVisible(flag);
    CView::SetVisible(flag);
}

int CStartupHarrowdeepView::AttachSprites()
{
    m_parts.Attach();
    return CView::AttachSprites();
}

void CStartupHarrowdeepView::ReleaseSprite()
{
    if (m_viewAllocator == nullptr) {
        return;
    }
    m_parts.Release();
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

CStartupHarrowdeepDialog::CStartupHarrowdeepDialog()
{
    m_startupFlags &= ~kWantsHelp; // the book's page has no help
}

// Built from the dialog's id and not from its id base, unlike the id of the content view.
int32_t CStartupHarrowdeepDialog::GetLinkButtonId() const
{
    return int32_t(MakeControlId(m_setup.dialogId, 0));
}

// Adds the link button to the base dialog's parts. Without a content view there is no place for
// it, and an existing button is kept, so calling this again makes no second one.
void CStartupHarrowdeepDialog::CreateParts()
{
    CStartupBaseDialog::CreateParts();
    if (m_content == nullptr || m_linkButton != nullptr) {
        return;
    }
    // The sets are held just while the button is made.
    HoldImageSets6To9(1);
    // The button is a child of the dialog, so the content rect's corner is added by hand. At 428
    // down and 36 high it starts where the panel ends and closes at 464, the height given to the
    // view in Open.
    m_linkButton = MakeTextButton(m_setup.allocator, GetLinkButtonId(), kLinkButtonPriority, this,
                                  Rect{m_contentRect.x + 84, m_contentRect.y + 428, 330, 36}, kHarrowdeepLinkCaption);
    HoldImageSets6To9(0);
}

// The button goes first, while the dialog it hangs on still has its other parts. DetachSprites
// comes through here as well.
void CStartupHarrowdeepDialog::DestroyButtons()
{
    FreeChild(this, m_linkButton, m_setup.allocator);
    CStartupBaseDialog::DestroyButtons();
}

// Holds the image sets before anything is drawn, then builds frame, parts, view and title, and
// opens the base dialog last, when there is a complete page to show.
void CStartupHarrowdeepDialog::Open()
{
    HoldPageImageSets(1);
    CStartupBaseDialog::BuildFrame();
    CreateParts();
    m_view = MakePageView<CStartupHarrowdeepView>(m_setup.allocator);
    if (m_view != nullptr && m_content != nullptr) {
        m_view->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1, Rect{0, 0, 1024, 464}, m_content);
        // Open leaves the view without a parent; it is linked to the content by AttachSprites.
        m_view->m_parent = nullptr;
    }
    DrawStartupDialogTitle(this, startup_title::kBookTieIn);
    CStartupBaseDialog::Open();
}

void CStartupHarrowdeepDialog::Close()
{
    // Read before the base class closes the dialog, because afterwards the answer would no longer
    // tell whether Open had taken the image sets. A Close without an Open, or a second one, thus
    // releases nothing.
    const bool open = IsOpen();
    CStartupBaseDialog::Close();
    if (open) {
        HoldPageImageSets(0);
    }
}

// The view and the button are told separately; both may be missing when the page is not built or
// one of them could not be made.
void CStartupHarrowdeepDialog::SetVisible(int flag)
{
    if (m_view != nullptr) {
        m_view->SetVisible(flag);
    }
    if (m_linkButton != nullptr) {
        m_linkButton->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CStartupHarrowdeepDialog::OnEvent(ViewEvent& event)
{
    // The deactivation event stops here and does not reach the base dialog, so losing the focus,
    // for instance to the web page, has no effect on the page.
    if (event.code == kEventIgnored) {
        return;
    }
    if (event.code == kEventClick && m_linkButton != nullptr && event.id == m_linkButton->m_id) {
        OpenHarrowdeepWebPage(); // the shell's answer does not matter: the page stays
    }
    // The link click goes on to the base dialog too, like other events.
    CStartupBaseDialog::OnEvent(event);
}

int CStartupHarrowdeepDialog::AttachSprites()
{
    AttachContent(m_view);
    if (m_linkButton != nullptr) {
        // A button already linked from an earlier attach is taken out first; adding it again as it
        // is would enter it twice.
        if (m_linkButton->m_parent == this) {
            RemoveChild(m_linkButton);
        }
        AddChild(m_linkButton);
    }
    return CStartupBaseDialog::AttachSprites();
}

// Frees the view and the buttons, not just their links, so the page has to go through Open again
// to get them back. The view is freed under m_content, its parent, before the base class detaches
// the frame.
int CStartupHarrowdeepDialog::DetachSprites()
{
    if (m_view != nullptr) {
        FreeChild(m_content, m_view, m_setup.allocator);
        m_view = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

int RunHarrowdeepPage()
{
    CStartupHarrowdeepDialog dialog;
    // The priority is far above the 16 of the other pages run from here without an owner; height
    // and id base match the service page.
    dialog.Setup(PageSetup(nullptr, 0x50000, 1024, 428, 0x10000));
    dialog.SetButtons(-1, 0, -1);
    return dialog.DoModalOver(nullptr);
}

// ---- The sibling game's pages -----------------------------------------------------------------------

// clang-format off
const PellagonBonus kPellagonBonuses[kPellagonBonusCount] = {
    {"武将カード「北瀬義政」", "霊泉の薬", 1},
    {"コラボ名品（５点）", "陣立ての秘符", 5},
    {"武将カード「黒瀬霞」", "霊泉の大薬", 10},
    {"武将カード「夕森忠房」", "鷲羽の軍配", 20},
    {"武将カード「萩清基」", "SR指南書「北瀬信時」", 30},
    {"コラボシナリオ解放", "白銀の鞍", 40},
    {"武将カード「高岡茂久」", "SR指南書「榊菊」", 50},
};
// clang-format on

namespace {

constexpr int kPellagonHelpTopic = 580;
constexpr int kPellagonBanner = 1316;
constexpr int kPellagonColumnPictures[2] = {2499, 2500};
constexpr int kPellagonLabel = 5221, kPellagonIntro = 5222, kPellagonColumnTexts[2] = {5223, 5224};
constexpr int kPellagonBonusLabel = 5225, kPellagonClosing = 5226;
constexpr int kBonusLabels[2] = {5227, 5229}, kBonusHeaders[2] = {5228, 5230};
constexpr const char* kBonusButtonCaptions[2] = {"『Pellagon』を遊んで得られる特典",
                                                 "『Teldravine12』を遊んで得られる特典"};
constexpr const char* kFullWidthDigits[kPellagonBonusCount] = {"１", "２", "３", "４", "５", "６", "７"};

// Fixed texts of the program: the sibling game's two pages.
constexpr const char* kPellagonAddresses[2] = {
    "https://pellagon.example/",
    "https://pellagon.example/qorvu/",
};

// Shared by the main page and both bonus lists, which gives them the same panel and banner. It
// expects Init to have been called on parts.
void BuildPellagonBackground(CStartupPageParts& parts, uint32_t p)
{
    parts.AddFrame(Rect{-80, 0, 1184, 432}, p, kPanelSet, kPanelFirst, kPanelLast);
    parts.AddImage(4, 10, p + 1, kBannerSet, kPellagonBanner);
}

} // namespace

// Answers an empty string for a column other than 0 or 1.
const char* GetPellagonAddress(int column)
{
    return column >= 0 && column < 2 ? kPellagonAddresses[column] : "";
}

CStartupPellagonView::~CStartupPellagonView()
{
    CStartupPellagonView::ReleaseSprite();
}

// Builds two columns of picture, text and address, with the two bonus buttons below. The buttons
// and labels are child views, not parts, so ReleaseSprite frees them one by one.
void CStartupPellagonView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                  CView* parent)
{
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_parts.Init(m_viewAllocator, this);
    const uint32_t p = priority;
    BuildPellagonBackground(m_parts, p);
    m_labels[0] = MakeLabel(m_viewAllocator, this, Rect{62, 110, 156, 36}, id + 4, p + 128, kPellagonLabel);
    m_parts.AddFrame(Rect{222, 96, 736, 64}, p + 2, kBoxSet, kBoxFirst, kBoxLast);
    m_parts.AddText(Rect{234, 104, 712, 48}, p + 3, MessageText(kPellagonIntro), kAlignLeft, kColourText);
    for (int c = 0; c < 2; ++c) {
        // The columns are 416 wide, so the first ends at 508 and 8 pixels stay free before the
        // second.
        const int x = c == 0 ? 92 : 516;
        m_parts.AddFrame(Rect{x, 163, 416, 84}, p + 2, kFrameSet, kFrameFirst, kFrameLast);
        m_parts.AddFrame(Rect{x + 6, 169, 72, 72}, p + 3, kBoxSet, kBoxFirst, kBoxLast);
        m_parts.AddImage(x + 10, 173, p + 4, kMarkSet, kPellagonColumnPictures[c]);
        m_parts.AddText(Rect{x + 86, 177, 322, 24}, p + 4, MessageText(kPellagonColumnTexts[c]), kAlignLeft,
                        kColourText);
        m_parts.AddFrame(Rect{x + 84, 209, 326, 32}, p + 3, kBoxSet, kBoxFirst, kBoxLast);
        m_parts.AddText(Rect{x + 92, 215, 312, 20}, p + 4, GetPellagonAddress(c), kAlignLeft, kColourText);
    }
    m_labels[1] = MakeLabel(m_viewAllocator, this, Rect{392, 254, 240, 36}, id + 5, p + 128, kPellagonBonusLabel);
    HoldImageSets6To9(1);
    for (int b = 0; b < 2; ++b) {
        // The id counts from the view's own id, and the dialog's OnEvent subtracts that id to tell
        // the buttons apart. The first button runs from 82 to 512, where the second begins.
        m_buttons[b] = MakeTextButton(m_viewAllocator, id + kFirstBonusButton + b, p + 0x100, this,
                                      Rect{b == 0 ? 82 : 512, 295, 430, 36}, kBonusButtonCaptions[b]);
    }
    HoldImageSets6To9(0);
    m_parts.AddFrame(Rect{94, 339, 860, 84}, p + 2, kBoxSet, kBoxFirst, kBoxLast);
    m_parts.AddText(Rect{124, 347, 800, 68}, p + 3, MessageText(kPellagonClosing), kAlignLeft, kColourText);
}

void CStartupPellagonView::SetVisible(int flag)
{
    m_parts.SetVisible(flag);
    CView::SetVisible(flag);
}

int CStartupPellagonView::AttachSprites()
{
    m_parts.Attach();
    return CView::AttachSprites();
}

// Children go before the parts, and the allocator is cleared after both, since each step uses it.
// A second call returns at the null test.
void CStartupPellagonView::ReleaseSprite()
{
    if (m_viewAllocator == nullptr) {
        return;
    }
    // Taken by reference so that FreeChild is given the array element itself and not a copy of the
    // pointer.
    for (CParamView2*& label : m_labels) {
        FreeChild(this, label, m_viewAllocator);
    }
    for (CQorvuStrNarButton*& button : m_buttons) {
        FreeChild(this, button, m_viewAllocator);
    }
    m_parts.Release();
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

CStartupPellagonSpView::~CStartupPellagonSpView()
{
    CStartupPellagonSpView::ReleaseSprite();
}

// Draws one of the two bonus lists. Page 1 shows the names for this game; page 2 shows the names
// for the sibling game together with the points each one needs.
void CStartupPellagonSpView::Create(int page, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                                    const Rect& rect, CView* parent)
{
    // Any value but 2 becomes page 1, so m_page - 1 is a valid index into the two-entry tables
    // below.
    m_page = page == 2 ? 2 : 1;
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_parts.Init(m_viewAllocator, this);
    const uint32_t p = priority;
    BuildPellagonBackground(m_parts, p);
    const int k = m_page - 1;
    m_label = MakeLabel(m_viewAllocator, this, Rect{298, 97, 420, 36}, id + 1, p + 128, kBonusLabels[k]);
    m_parts.AddFrame(Rect{22, 132, 980, 64}, p + 2, kBoxSet, kBoxFirst, kBoxLast);
    m_parts.AddText(Rect{34, 140, 956, 48}, p + 3, MessageText(kBonusHeaders[k]), kAlignLeft, kColourText);
    const GameOptionsRecord& options = GetGameOptions();
    for (int i = 0; i < kPellagonBonusCount; ++i) {
        // Three boxes to a row, filled left to right. Bonus 4 falls in column 1 of row 1, at 348,
        // 274; bonus 6 stands alone in the third row, at 8, 350.
        const int x = 8 + 340 * (i % 3), y = 198 + 76 * (i / 3);
        m_parts.AddFrame(Rect{x, y, 328, 72}, p + 2, kFrameSet, kFrameFirst, kFrameLast);
        m_parts.AddFrame(Rect{x + 4, y + 6, 260, 60}, p + 3, kBoxSet, kBoxFirst, kBoxLast);
        // The flag is read once, while the page is built; a bonus gained later shows when the page
        // is made again. The chosen picture is remembered for GetMarkPicture.
        m_markPicture[i] = options.IsTieInBonusFlagSet(PellagonMarkBit(m_page, i)) != 0 ? kObtainedMark : kMissingMark;
        m_parts.AddImage(x + 267, y + 8, p + 3, kMarkSet, m_markPicture[i]);
        char number[16] = {};
        FormatTextBounded(number, int(sizeof(number)), "特典%s", kFullWidthDigits[i]);
        const PellagonBonus& bonus = kPellagonBonuses[i];
        const bool points = m_page == 2;
        m_parts.AddText(Rect{x + 12, y + 10, 60, 20}, p + 4, number, kAlignLeft, kColourLabel);
        // On page 2 the name stands 8 pixels higher than on page 1, at 28 instead of 36 below the
        // box's top.
        m_parts.AddText(Rect{x + 12, y + (points ? 28 : 36), 248, 20}, p + 4,
                        points ? bonus.nameForSibling : bonus.nameForThisGame, kAlignLeft, kColourText);
        // The points share the top line with the number, to its right, so they need no row of
        // their own.
        if (points) {
            char required[40] = {};
            FormatTextBounded(required, int(sizeof(required)), "(必要ポイント：%d)", bonus.points);
            // Right after the number, to the inner frame's edge: two-figure points need 180 pixels.
            m_parts.AddText(Rect{x + 76, y + 8, 184, 20}, p + 4, required, kAlignLeft, kColourText);
        }
    }
}

// Answers the picture number drawn for the bonus, not a part index; -1 when the bonus is out of
// range.
int CStartupPellagonSpView::GetMarkPicture(int bonus) const
{
    return bonus >= 0 && bonus < kPellagonBonusCount ? m_markPicture[bonus] : -1;
}

void CStartupPellagonSpView::SetVisible(int flag)
{
    m_parts.SetVisible(flag);
    CView::SetVisible(flag);
}

int CStartupPellagonSpView::AttachSprites()
{
    m_parts.Attach();
    return CView::AttachSprites();
}

// Same order as in the other views: the child label, then the parts, then the allocator that freed
// them.
void CStartupPellagonSpView::ReleaseSprite()
{
    if (m_viewAllocator == nullptr) {
        return;
    }
    FreeChild(this, m_label, m_viewAllocator);
    m_parts.Release();
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// The title number is kept for Open, which draws it once the frame exists; the help topic goes
// straight into the base dialog's field.
CStartupTieInPageDialog::CStartupTieInPageDialog(int32_t helpTopic, int title) : m_title(title)
{
    m_helpTopic = helpTopic;
}

// Fixes the order of building and leaves the content to MakePageView, which derived dialogs
// override. A null view is accepted, and the page then opens with its frame, title and buttons
// alone.
void CStartupTieInPageDialog::Open()
{
    HoldPageImageSets(1);
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    // MakePageView hands m_content to the view as its parent, so it is not called without one.
    if (m_content != nullptr) {
        m_view = MakePageView();
        if (m_view != nullptr) {
            // Linked later, in AttachSprites.
            m_view->m_parent = nullptr;
        }
    }
    DrawStartupDialogTitle(this, m_title);
    CStartupBaseDialog::Open();
}

void CStartupTieInPageDialog::Close()
{
    // Asked before the base Close changes the answer; it keeps the release paired with the hold in
    // Open.
    const bool open = IsOpen();
    CStartupBaseDialog::Close();
    if (open) {
        HoldPageImageSets(0);
    }
}

// The view passes the flag on to its parts, whose sprites are shown and hidden separately from the
// view's own.
void CStartupTieInPageDialog::SetVisible(int flag)
{
    if (m_view != nullptr) {
        m_view->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CStartupTieInPageDialog::OnEvent(ViewEvent& event)
{
    // Deactivation is swallowed here for all pages derived from this class, so another page or
    // window coming in front does not disturb them.
    if (event.code == kEventIgnored) {
        return;
    }
    CStartupBaseDialog::OnEvent(event);
}

int CStartupTieInPageDialog::AttachSprites()
{
    AttachContent(m_view);
    return CStartupBaseDialog::AttachSprites();
}

// Clearing m_view after freeing it lets a second detach, or a later SetVisible or OnEvent, see
// that there is no view.
int CStartupTieInPageDialog::DetachSprites()
{
    if (m_view != nullptr) {
        FreeChild(m_content, m_view, m_setup.allocator);
        m_view = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

CStartupPellagonDialog::CStartupPellagonDialog()
    : CStartupTieInPageDialog(kPellagonHelpTopic, startup_title::kSiblingTieIn)
{
}
CStartupPellagonSp1Dialog::CStartupPellagonSp1Dialog()
    : CStartupTieInPageDialog(kPellagonHelpTopic, startup_title::kSiblingTieIn)
{
}
CStartupPellagonSp2Dialog::CStartupPellagonSp2Dialog()
    : CStartupTieInPageDialog(kPellagonHelpTopic, startup_title::kSiblingTieIn)
{
}

// Makes the view and answers it; Open stores it in m_view, so nothing is kept here. Null when it
// could not be made.
CView* CStartupPellagonDialog::MakePageView()
{
    CStartupPellagonView* view = MakeView<CStartupPellagonView>(m_setup.allocator);
    if (view != nullptr) {
        view->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content);
    }
    return view;
}

void CStartupPellagonDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_view != nullptr) {
        // Recovers the offset the view added to its id for each button. With an id base of 0x10000
        // the view is 0x10001, and the first button's id is that plus kFirstBonusButton.
        const int32_t relative = event.id - m_view->m_id;
        if (relative == CStartupPellagonView::kFirstBonusButton ||
            relative == CStartupPellagonView::kSecondBonusButton) {
            ++m_bonusPagesRun;
            // Runs the bonus list as a nested modal page over this dialog and returns when it
            // ends; its result is not used. The click then goes on to the base class like other
            // events.
            RunPellagonBonusPage(relative == CStartupPellagonView::kFirstBonusButton ? 1 : 2, m_setup.allocator, this);
        }
    }
    CStartupTieInPageDialog::OnEvent(event);
}

CView* CStartupPellagonSp1Dialog::MakePageView()
{
    CStartupPellagonSp1View* view = MakeView<CStartupPellagonSp1View>(m_setup.allocator);
    if (view != nullptr) {
        // The leading 1 picks the list the view draws and has to agree with the page
        // RunPellagonBonusPage starts this dialog for.
        view->Create(1, m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content);
    }
    return view;
}

// Differs from the first list's version in the view class and the page number 2 handed to Create.
CView* CStartupPellagonSp2Dialog::MakePageView()
{
    CStartupPellagonSp2View* view = MakeView<CStartupPellagonSp2View>(m_setup.allocator);
    if (view != nullptr) {
        view->Create(2, m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content);
    }
    return view;
}

// Page 2 runs the second list and any other value the first. Each branch has its own local dialog,
// so only the one that runs is constructed.
int RunPellagonBonusPage(int page, ovgl::IMemoryAllocator* allocator, CView* owner)
{
    // The list opens over the main page, so it gets 0x50000 against that page's priority of 16,
    // and ids from 0x20000 to stay apart from those that start at 0x10000.
    const DialogSetup setup = PageSetup(allocator, 0x50000, 1024, 432, 0x20000);
    if (page == 2) {
        CStartupPellagonSp2Dialog dialog;
        dialog.Setup(setup);
        dialog.SetButtons(-1, 0, -1);
        return dialog.DoModalOver(owner);
    }
    CStartupPellagonSp1Dialog dialog;
    dialog.Setup(setup);
    dialog.SetButtons(-1, 0, -1);
    return dialog.DoModalOver(owner);
}

// Unlike the other Run functions this one drops the modal result: the answer is 8 however the page
// was left.
int RunPellagonPage()
{
    CStartupPellagonDialog dialog;
    dialog.Setup(PageSetup(nullptr, 16, 1024, 432, 0x10000));
    dialog.SetButtons(-1, 0, -1);
    dialog.DoModalOver(nullptr);
    return 8;
}
