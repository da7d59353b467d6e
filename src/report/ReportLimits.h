#pragma once
#include <QtGlobal>

// What a template and its printed pages may hold. The designer and its page setup keep every
// value within the first group; a saved report (.prp) holding more than any of these is none
// this program wrote, and is refused when opened.
namespace lanhe::report::limits {

// The designer's limits, millimetres (font sizes in points).
constexpr double MinPaper = 10, MaxPaper = 2000;                 // width and height of the paper
constexpr double MaxMargin = 200;
constexpr double MaxBandHeight = 1000;
constexpr double MinObjectPosition = -100, MaxObjectPosition = 2000;
constexpr double MaxObjectSize = 2000;
constexpr double MinFontSize = 1, MaxFontSize = 200;
constexpr double MaxFrameWidth = 10;

// Laid-out pages. No band or object within the limits above lands farther from the paper's
// corner than this; a text longer than this is no bill's, ledger's or sheet's; a page of bands
// of a few millimetres holds some hundreds of items, a batch of every household some thousands
// of pages.
constexpr double MaxPagePosition = 10000;
constexpr int MaxTextLength = 65536;
constexpr int MaxItemsPerPage = 10000;                           // also bands per page
constexpr int MaxPages = 1000000;

// Pictures of picture objects: the file, one picture decoded, and all of a report's pictures
// held at once.
constexpr qint64 MaxPictureFileBytes = 8 << 20;
constexpr qint64 MaxPictureBytes = 64 << 20;
constexpr qint64 MaxPicturesBytes = 256 << 20;

} // namespace lanhe::report::limits
