#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/gt4v_writer.h"
#include "ui/image/image_set_table.h"

namespace qvtool {

struct WorldSources;

// The 156 image sets: one archive resource each with a sheet of pictures and a rectangle for each
// global image index of its range. Pictures the builder draws (the city selection map, its city
// areas and markers, the face placeholders) get their rectangles; every other index has an empty
// rectangle, so a screen loads its set and draws nothing there.
using ::ImageSetRow;
// The game's own table, so builder and reader agree on every set.
inline const ImageSetRow (&kImageSets)[kImageSetCount] = kImageSetTable;

// Archive bytes by resource id (before compression: the image-set reader decompresses them).
// fontPath letters the pictures that carry words (left plain without it).
bool MakeImageSets(const WorldSources& world, std::map<int, std::vector<uint8_t>>& archives, std::string& error,
                   const std::string& fontPath = {});
// The same, each set's archive handed to sink as soon as it is made (a false from sink stops the
// build and leaves its reason in error), so the sets are never all in memory at once.
using ImageSetSink = std::function<bool(int resourceId, std::vector<uint8_t> archive)>;
bool MakeImageSets(const WorldSources& world, const ImageSetSink& sink, std::string& error,
                   const std::string& fontPath = {});

// The start-up map's own picture resource: the city map of picture 118 on a 308 x 400 sheet, the
// cities at the same places (the start-up map's city shapes lie on both), sea below.
constexpr int kStartupMapPictureResource = 310;
constexpr int kStartupMapPictureSize[2] = {308, 400};
std::vector<uint8_t> MakeStartupMapPicture(const WorldSources& world);
// That city map itself, 308 x 400.
Gt4vImage DrawStartupMap(const WorldSources& world);

// The message window's frame picture, as the sets hold it.
struct Gt4vImage;
Gt4vImage DrawMessageWindowFrame();
Gt4vImage DrawMainSidePanel(Gt4vImage miniMap);
// The title plate (picture 1003) and the button plates (1000-1002) of pages and lists.
Gt4vImage DrawStartupTitlePlate();
// The narration bar (484 x 40), clear in its first clearLeft columns.
Gt4vImage DrawNarrationBar(int clearLeft);
Gt4vImage DrawStartupButtonPlate();
// The yes/no and notice popups' plate: 360 x 88, clear where the window may lie off screen.
Gt4vImage DrawPopupPlate();
// Picture 1411, the face of an empty officer slot (124 x 136), lettered "未配置" when a font is given.
Gt4vImage DrawEmptySlotPortrait(const std::string& fontPath);

// Piece k (0 left, 1 middle, 2 right) of the row separator (666-668).
Gt4vImage DrawRowSeparatorPiece(int k);

// The rectangles {x, y, w, h, sheet} of a set's indices first..last, read from its archive as the
// image-set cache reads them (the archive's last n rectangles); empty for an archive that is not a
// set of that range.
std::vector<std::array<uint32_t, 5>> ReadImageSetRects(const std::vector<uint8_t>& archive, const ImageSetRow& set);

// Global image indices of the pictures drawn here.
constexpr int kImageCityMap = 118;
constexpr int kImageDotSheet = 156;
constexpr int kImageCityHover = 221;
constexpr int kImageFirstMarker = 222;   // seven frames
constexpr int kImageFirstCityArea = 229; // + city index
constexpr int kImageSmallFacePlaceholder = 1317;
constexpr int kImageLargeFacePlaceholder = 1318;
// The loading panel: title, title glow, sweeping highlight and band glow.
constexpr int kImageEventResultPlate = 1596; // 524 x 508: the board of an event's result window
// The title screen's prompt, foot line and logo, set 88; the screen shows them at 436 x 36, 664 x 40
// and 820 x 320, the wider two scaled up from pictures that keep the set's sheet 512 wide.
constexpr int kImageTitlePrompt = 1279;
constexpr int kImageTitleFoot = 1280;
constexpr int kImageTitleLogo = 1281;
struct TitlePictureSize {
    int w, h;
};
constexpr TitlePictureSize kTitlePromptSize{436, 36}, kTitleFootSize{512, 31}, kTitleLogoSize{512, 200};
constexpr int kImageLoadingTitle = 1320;
constexpr int kImageLoadingTitleGlow = 1321;
constexpr int kImageLoadingHighlight = 1322;
constexpr int kImageLoadingBandGlow = 1324;
// The standard button pictures: the plate frame (9 pieces), the text-button frames (four states of
// three pieces), the dialog's accept and cancel buttons (four looks) and its help button (three).
constexpr int kImagePlateFrameFirst = 783;
constexpr int kImageStratagemFrame = 798; // nine pieces: the frame of the stratagem movie window
constexpr int kImageTextButtonFrames = 350;
constexpr int kImageMenuRowFrames =
    362; // text-button group 362 (normal, hover, down, disabled): menu rows, message choices
// Text-button group 2485 (normal, hover, down, disabled): the card picker's filter pull-downs.
constexpr int kImageFilterPullDownFrames = 2485;
constexpr int kImageMenuFrame = 774; // the nine-piece frame of popup menus, balloons and cards
constexpr int kImageOkButton = 828;
constexpr int kImageNestedOkButton = 965; // the decide of a list picked inside another pick (four looks)
constexpr int kImageCancelButton = 843;
// The first button's lettered looks (four each, 76 x 56): carry out (look 7: the posting, research,
// salary and release dialogs) and banish (look 3: the punishment dialog's subordinates tab).
constexpr int kImageCarryOutButton = 945;
constexpr int kImageBanishButton = 929;
// The recruitment interview's take-on (first button look 6) and the visitor's decline (second
// button look 8), four looks each, 76 x 56.
constexpr int kImageTakeOnButton = 941;
constexpr int kImageDeclineVisitorButton = 978;
// The standard pick-from-a-list button (four looks; 839 below picks on the map).
constexpr int kImageListPickButton = 832;
// The sortie's pick of the city that sends a reinforcement (four looks, 64 x 36).
constexpr int kImageReinforcementPickButton = 1531;
// The negotiation dialog's lettered frame buttons, four looks each: propose, break off, accept,
// refuse the request, refuse the offer.
constexpr int kImageProposeButton = 970;
constexpr int kImageBreakOffButton = 974;
constexpr int kImageAcceptButton = 982;
constexpr int kImageRefuseRequestButton = 986;
constexpr int kImageRefuseOfferButton = 990;
// The dialogs' third button in look 0, seen as the captives' execution (処断), which the list
// window's extra command of kind 0 shares; four looks, 76 x 56.
constexpr int kImageJudgeButton = 925;
// The list window's lettered command buttons, four looks each: the extra command for kind 1
// (配置), 76 x 56; the map pick, select all and select none, 64 x 36.
constexpr int kImageListPlaceButton = 937;
constexpr int kImageListMapButton = 839;
constexpr int kImageListSelectAllButton = 1068;
constexpr int kImageListSelectNoneButton = 1072;
constexpr int kImageCloseButtonLook1 = 953; // the second button's look 1 (four looks): the help browser's close
constexpr int kImageHelpButton = 825;
// The online log-in form: board (512 x 568, set 109), save check box (two looks), cancel (four looks).
constexpr int kImageCertifyPlate = 1721;
constexpr int kImageCertifySaveBox = 823;
constexpr int kImageCertifyCancel = 921;
// The online card scenes' small buttons, four looks each: the ranking's name search, the page
// arrows of the ranking and the album (first, last, previous, next), and the customize scene's
// eight colour buttons (colour 0 at 1662, 1 at 1642, 2 at 1670, 3 at 1646, 4 at 1650, 5 at 1658,
// 6 at 1654, 7 at 1666), drawn for the text buttons' frame of three consecutive pictures.
constexpr int kImageOnlineSearchButton = 1614;
constexpr int kImageOnlineFirstPage = 1618, kImageOnlineLastPage = 1622;
constexpr int kImageOnlinePreviousPage = 1626, kImageOnlineNextPage = 1630;
constexpr int kImageOnlineColourButtons[8] = {1662, 1642, 1670, 1646, 1650, 1658, 1654, 1666};
constexpr int kColourStripWidth = 6; // the chosen and disabled strips beside a swatch
// The last colour group's frames would end on the fusion button's pictures (1674, 1675): its chosen
// and disabled looks take a run of their own: swatch, hovered swatch, chosen strip, disabled strip.
constexpr int kImageOnlineLastColourRun = 1634;
// The yes/no and notice popups: No and Yes (three looks each), the yes/no plate, the notice's OK
// (four looks) and the notice plate.
constexpr int kImageNoButton = 905;
constexpr int kImageYesButton = 908;
constexpr int kImageYesNoPlate = 912;
constexpr int kImageNoticeOkButton = 913;
constexpr int kImageNoticePlate = 994;
// The message window: frame with name plate, the waiting cursor (four cells), the fast-forward
// button (four looks); its choice buttons use text-button group 362.
constexpr int kImageMessageFrame = 881;
constexpr int kImageMessageCursor = 816;
constexpr int kImageFastForward = 957;
// Scroll arrows, four states each (on+hover and disabled+hover show the one before).
constexpr int kImageScrollUp = 867;
constexpr int kImageScrollDown = 863;
constexpr int kImageScrollLeft = 871;
constexpr int kImageScrollRight = 875;
constexpr int kImageScrollTrackV = 678; // first cap, middle, last cap
constexpr int kImageScrollThumbV = 681;
constexpr int kImageScrollTrackH = 684;
constexpr int kImageScrollThumbH = 687;
constexpr int kImageSliderMinus = 896; // four looks
constexpr int kImageSliderPlus = 900;  // four looks
constexpr int kImageSliderFill = 895;
constexpr int kImageSliderThumb = 904;
constexpr int kImageSliderTrack = 756;         // three pieces in a row
constexpr int kImageRowHighlight = 455;        // nine frame pieces
constexpr int kImageRowHighlightPressed = 473; // nine frame pieces
constexpr int kImageRowHighlightMarked = 464;  // nine frame pieces: a row its list marks
// The region map's emperor badge (48 x 28), the portrait shown for a missing commander (90 x 128),
// and the after-battle dialog's marks of a main army still in the field and one broken (64 x 40).
constexpr int kImageEmperorBadge = 1086;
constexpr int kImageNoCommander = 1530;
constexpr int kImageArmyStandsMark = 1600;
constexpr int kImageArmyBrokenMark = 1601;
// The lists' column header: the first column's block and the other titles' block (three pieces in
// a row each, 32 high), and the plate of the title under the pointer and of a pressed one.
constexpr int kImageListHeaderLeftBlock = 660;
constexpr int kImageListHeaderRightBlock = 663;
constexpr int kImageListHeaderHover = 491;
constexpr int kImageListHeaderPressed = 494;
// The lists' check marks (enabled, selected, disabled), the check column's title picture and the
// header's sort marks (direction 0 and 1).
constexpr int kImageListCheckFirst = 820;
constexpr int kImageListCheckTitle = 1099;
constexpr int kImageSortMarkDown = 851;
constexpr int kImageSortMarkUp = 853;
// The page strip beside a list's rows: one more page that way (8 wide, stretched to its height).
constexpr int kImageListPageStrip = 669;
// The balloon: frame and panel (nine pieces), separator and label box (three).
constexpr int kImageBalloonSeparator = 675;
constexpr int kImageBalloonBox = 1162;
constexpr int kImageBalloonPanel = 642;
// The start-up pages: the button plate for none or one, two and three buttons, the title plate,
// the sockets behind buttons 0 and 1/2, the help plate and the narration bar (plain, three buttons).
constexpr int kImageStartupButtonPlateFirst = 1000; // three plates
constexpr int kImageStartupTitlePlate = 1003;
constexpr int kImageStartupSocketFirst = 856; // two sockets
constexpr int kImageStartupHelpPlate = 860;
constexpr int kImageStartupNarrationBar = 861;
constexpr int kImageStartupNarrationBarWide = 969;
// Columns left clear at the narration bars' left, where the dialogs' buttons end under them.
constexpr int kNarrationBarClearLeft = 14;
constexpr int kNarrationBarWideClearLeft = 46;
constexpr int kImageStartupPanelFrame = 596; // nine pieces: the sovereign panel
// The settings pages' choice buttons: text-button groups for the first, middle and last choice of a
// row (four states of three pieces each); the page tabs of the load dialog (104 x 48) and of the
// settings (208 x 48), normal and chosen; the load dialog's slot frames (four states of three).
constexpr int kImageChoiceFirst = 374;
constexpr int kImageChoiceMiddle = 386;
constexpr int kImageChoiceLast = 398;
constexpr int kImagePageTab = 879;
constexpr int kImageWidePageTab = 1282;
constexpr int kImageSaveSlotFrames = 1368;
// The eleven marker styles, nine pieces each.
constexpr int kImageFirstMarkStyle = 497;
// Number and text fields: the field frame and their markers.
constexpr int kImageInputFrame = 619;
// The details dialogs and the help browser: the list frame (nine pieces), the row bar (three),
// the help's panel and title plate (nine each; its text frame is the value box).
constexpr int kImageDetailsListFrame = 605;
constexpr int kImageDetailsRowBar = 747;
constexpr int kImageHelpPanel = 735;
constexpr int kImageHelpTitlePlate = 1380;
// The details' own pictures: the title plate (three), the results list's column separators (three,
// upright), the image lists' frame (nine), the force colour mark and its frame, the technology
// tiles' plates by group and their level pips.
constexpr int kImageDetailsTitlePlate = 753;
constexpr int kImageDetailsColumnSeparator = 750;
constexpr int kImageImageListFrame = 699;
// The image lists' cards: the frame behind a card's picture (nine, an opaque dark ground the face
// is added onto) and the card's state frames (nine each: normal, hover, chosen, chosen and hover).
constexpr int kImageListCardGround = 651;
constexpr int kImageListCardStateFrames = 410;
constexpr int kImageForceColourMark = 1096;
// The region map legends' swatches (image set 85), each a fill and the rim drawn over it: plain
// (alliance, ceasefire, the strategies' effects), striped (a coalition's target), dotted (its
// members). Light, so the row's tint gives the colour the map shows.
constexpr int kImageLegendPlainFill = 1090;
constexpr int kImageLegendPlainRim = 1089;
constexpr int kImageLegendStripedFill = 1092;
constexpr int kImageLegendStripedRim = 1091;
constexpr int kImageLegendDottedFill = 1088;
constexpr int kImageLegendDottedRim = 1087;
constexpr int kImageDetailsActionButton = 1076; // four looks, 64 x 36
constexpr int kImageForceMarkFrame = 1097;
constexpr int kImageTechnologyPlates = 1065; // military, political, own
constexpr int kImageHisakuCards = 1535;      // 20 cards, 246 x 330: one per strategy kind, the last spare
constexpr int kImageTechnologyPipReachable = 1510;
constexpr int kImageTechnologyPipReached = 1511;
constexpr int kImageNumberInputMarker = 892;
constexpr int kImageTextInputMarker = 995;
// The keypad and slider windows: frame, value box, track.
constexpr int kImageWindowFrame = 690;
constexpr int kImageValueBox = 726;
constexpr int kImageNumberTrack = 636;
// The pull-down list: frame and the hovered and pressed row bars.
constexpr int kImagePullDownFrame = 759;
constexpr int kImageColourChooserFrame = 1389; // nine pieces: the new force's colour chooser
constexpr int kImageColourChooserDivider =
    666; // three pieces, 8 high: the rule under list rows and above the chooser's back button
constexpr int kImagePullDownHover = 768;
constexpr int kImagePullDownDown = 771;
// Radio buttons: the two marks and the two corners.
constexpr int kImageRadioUnchosen = 1218;
constexpr int kImageRadioChosen = 1219;
// The mark on the chosen one of a row of choice buttons (a talent office's policy), 20 x 20.
constexpr int kImageChoiceButtonMarker = 1004;
constexpr int kImageRadioRightCorner = 1272;
constexpr int kImageRadioLeftCorner = 1273;
// Keypad keys: the wide text-button frames, the accept plate, and the small icon buttons.
constexpr int kImagePlatedAccept = 882;
constexpr int kImageSwitchToSlider = 889; // three looks
constexpr int kImageSwitchToKeypad = 886; // three looks
constexpr int kImageCloseButton = 996;    // four looks

// The main screen's command buttons, four looks from each first index (city talk: three): sub-commands (56 x 36),
// the command row (80 x 64), council and development (200 x 56), secret strategy (120 x 108), end of
// turn (104 x 88), back to the map (68 x 48), the right panel's buttons (64 x 44) and city talk
// (54 x 40); the sub-menu frame (left cap, middle, right cap).
constexpr int kImageMainSubCommandFirst = 0;
constexpr int kImageMainSubCommandLast = 64;
constexpr int kImageMainCommandFirst = 68;
constexpr int kImageMainCommandLast = 84;
constexpr int kImageMainCouncil = 89;
constexpr int kImageMainKaihatsuLast = 97;
constexpr int kImageMainHisaku = 110;
constexpr int kImageMainEndTurn = 114;
constexpr int kImageMainBackToMap = 125;
constexpr int kImageMainRightFirst = 129;
constexpr int kImageMainRightLast = 145;
constexpr int kImageMainTalkFirst = 178;
constexpr int kImageMainTalkLast = 187; // four groups of three looks
constexpr int kImageMainSubMenuFrame = 202;

} // namespace qvtool

namespace qvtool {

// The main screen's panels (image set 0): the bottom panel, the map's side panel, the city panel
// with its name plate and face frame, the top bar, the five city-type marks and the cut-off mark.
constexpr int kImageMainBottomPanel = 88;
constexpr int kImageMainSidePanel = 119;
constexpr int kImageMainCityPanel = 120;
constexpr int kImageMainNamePlate = 121;
constexpr int kImageMainFaceFrame = 122;
constexpr int kImageMainForceBar = 123;
constexpr int kImageMainCityTypeFirst = 165; // five
constexpr int kImageMainCutOff = 170;
// The secret-strategy buttons' faces: gauges, overlays and icon strips of button 9 (three looks
// each), its digit strips (three), and button 11's digit strips (four).
constexpr int kImageMainHisakuGaugeFirst = 101;
constexpr int kImageMainHisakuOverlayFirst = 104;
constexpr int kImageMainHisakuIconsFirst = 107;
constexpr int kImageMainHisakuDigitsFirst = 171;
constexpr int kImageMainKaihatsuDigitsFirst = 174;
// The strategic map (image set 1): city icon (three looks), badges (three families of three),
// colour swatch and its backing, the ornament, the cursor's eight frames and the 40 region pieces.
constexpr int kImageMapCityIcon = 270;
constexpr int kImageMapBadgeFirst = 273;
constexpr int kImageMapSwatchColour = 286;
constexpr int kImageMapSwatchBack = 287;
constexpr int kImageMapOrnament = 301;
constexpr int kImageMapCursorFirst = 302;
constexpr int kImageMapRegionFirst = 310;
// The save dialog's small map of the land and its city dot (image set 85).
constexpr int kImageSaveMiniMap = 1142;
constexpr int kImageSaveMiniMapDot = 1143;
// The function menu's page frame (nine pieces, image set 103).
constexpr int kImageKinouFrameFirst = 1575;
// The version window's panel frame (nine pieces).
constexpr int kImageVersionPanelFirst = 1165;
// The online card slots' frames, nine pieces each: an empty or disabled slot's (image set 111) and
// the hovered slot's (image set 112); the compose scene's header labels, three pieces (set 49).
constexpr int kImageEmptyCardFrameFirst = 1784;
constexpr int kImageCardHoverFrameFirst = 1793;
constexpr int kImageComposeHeaderFirst = 633;

} // namespace qvtool
