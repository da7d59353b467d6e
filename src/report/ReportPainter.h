#pragma once
#include "report/ReportEngine.h"

#include <QFont>
#include <QImage>
#include <vector>

class QPainter;
class QPrinter;

namespace lanhe::report {

// The installed family that stands in for a template's family: "宋体" and the other Song faces
// take the installed Song-style face, "黑体" and the Windows sans faces the CJK sans face.
QString InstalledFontFamily(const QString& templateFamily);
// The font of an object for a painter working in 1/100 mm.
QFont PaintFont(const TFontSpec& font);

// One line of a text object as painted: its text and where it stands, mm from the box's
// top-left corner.
struct TTextLine
{
    QString text;
    QRectF rect;
};

// A text object's text laid out in its box (less 0.5 mm each side): its line breaks kept, wrapped
// when the object wraps, as many whole lines as the box is high (the first line always), a line
// too long for the box begun at its left edge and cut after the last character that fits whole.
std::vector<TTextLine> LayOutText(const TReportObject& object, const QString& text);

enum class PaintTarget { Screen, Printer };

// Paints one template object at origin (mm); the painter works in device pixels at pxPerMm.
// `picture` is what a picture object shows (read by TPictures).
void PaintObject(QPainter& painter, const TReportObject& object, const QPointF& origin, const QString& text,
                 bool highlighted, double pxPerMm, const QImage& picture = QImage());
// Paints one prepared page; objects not printable are left off the printer.
void PaintPage(QPainter& painter, const TPreparedReport& report, int page, double pxPerMm, PaintTarget target);

// Screen pixels per millimetre at scale 1.
double ScreenPxPerMm();
// A page as a picture at the given scale (1: as on a 96 dpi screen).
QImage PageImage(const TPreparedReport& report, int page, double scale = 1);

// Sends pages (0-based) to the printer, copies collated (1 2 3, 1 2 3) or not (1 1, 2 2, 3 3).
bool PrintPages(QPrinter& printer, const TPreparedReport& report, const std::vector<int>& pages, int copies,
                bool collate);

} // namespace lanhe::report
