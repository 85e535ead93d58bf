#pragma once

// The logos shown in place of the opening movies: the maker's (picture 496) on a pale grey plate,
// the plate alone, then the series' (picture 495) on white, fading out; about six seconds.
void PlayLogoSequence();

// The pictures' ids and sizes, and the two plates' colours.
constexpr int kMakerLogoPicture = 496;
constexpr int kMakerLogoWidth = 340, kMakerLogoHeight = 280;
constexpr int kSeriesLogoPicture = 495;
constexpr int kSeriesLogoWidth = 468, kSeriesLogoHeight = 212;
constexpr unsigned kLogoGreyPlate = 0xFFEBEBEB, kLogoWhitePlate = 0xFFFFFFFF;
