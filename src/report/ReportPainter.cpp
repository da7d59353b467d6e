/*
 * Lays out and paints report objects in 1/100 mm, with the painter scaled down from device pixels,
 * so screen previews, page pictures and printing all share one path. LayOut breaks a text into the
 * lines that fit its box and leaves off any line that would not fit whole. For each shown line it
 * records where the line is drawn and whether it is cut. PaintObject draws those lines with
 * clipping, and LayOutText hands the same lines back in millimetres. PaintPage walks a prepared
 * page's items, PageImage renders one page onto a white picture, and PrintPages sets the printer's
 * paper from the template and sends the pages in collated or uncollated order.
 */
#include "report/ReportPainter.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

namespace lanhe::report {
namespace {

// At ScreenPxPerMm (about 3.78) PaintObject scales by about 0.0378, so a 10 mm box spans 1000
// units and about 38 pixels.
constexpr double kUnitsPerMm = 100;   // painting works in 1/100 mm so fonts keep whole pixel sizes

// Returns the first candidate that is installed, compared case-insensitively and spelled as in the
// list; returns an empty string when none is installed.
QString firstInstalled(const QStringList& candidates)
{
    const QStringList families = QFontDatabase::families();
    for (const QString& c : candidates)
        if (families.contains(c, Qt::CaseInsensitive))
            return c;
    return QString();
}

QString songFamily()
{
    // The static is set on the first call only, so the search runs once per process and a face
    // installed later is not seen.
    static const QString f = firstInstalled({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                             QStringLiteral("Noto Serif CJK SC")});
    return f;
}

QString sansFamily()
{
    static const QString f = firstInstalled({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    return f;
}

// Turns an origin and size in mm into a rectangle in painting units.
QRectF unitsRect(const QPointF& origin, const QSizeF& size)
{
    return QRectF(origin * kUnitsPerMm, size * kUnitsPerMm);
}

constexpr double kTextPadMm = 0.5;   // air between a text and its box's sides

// Line breaks as the layout takes them: a memo typed on Windows ends its lines in "\r\n".
QString WithLineSeparators(QString text)
{
    // The order matters: "\r\n" must become one break before a lone '\r' is handled, or "a\r\nb"
    // would get two breaks. Every '\n' then becomes QChar::LineSeparator, which QTextLayout breaks
    // at within its single paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The end of the longest run of whole characters from `start` to at most `end` that is no wider
// than `width` (units); at least one character, so a box narrower than a glyph still shows one.
int CutPosition(const QTextLayout& layout, const QTextLine& line, int start, int end, double width)
{
    const double left = line.cursorToX(start);
    int fits = start, over = end;   // cursorToX(fits) - left <= width < cursorToX(over) - left
    // This is a binary search that halves the span between a position known to fit and one known
    // to overflow. For example, with start 0 and end 10, mid 5 either fits (fits = 5) or overflows
    // (over = 5).
    while (over - fits > 1) {
        const int mid = fits + (over - fits) / 2;
        (line.cursorToX(mid) - left <= width ? fits : over) = mid;
    }
    // Steps back off positions inside a grapheme or surrogate pair so the cut never splits a
    // character.
    while (fits > start && !layout.isValidCursorPosition(fits))
        --fits;
    // When no whole character after `start` fits, the next cursor position is returned, so the cut
    // still shows one character.
    return fits > start ? fits : layout.nextCursorPosition(start);
}

// A text laid out in its box, 1/100 mm from the box's top-left corner: the layout, and each line
// that shows with the part of the text it shows, where that stands, and where the layout's line
// is drawn so that it stands there (a line too long for the box is drawn from its beginning and
// clipped after its last whole character).
struct TLaidOutText
{
    // Holds the text with its breaks turned into line separators; every line's start and end index
    // into this string.
    QString text;
    QTextLayout layout;
    struct Line
    {
        // `index` is the layout's line number and `start`/`end` bound the shown characters, with
        // trailing separators excluded. `rect` is the shown part in units from the box corner,
        // `drawAt` is the offset passed to QTextLine::draw, and `cut` is set when the line was
        // shortened.
        int index, start, end;
        QRectF rect;
        QPointF drawAt;
        bool cut;
    };
    std::vector<Line> lines;
    double height = 0;    // of the lines shown
};

void LayOut(TLaidOutText& out, const TReportObject& o, const QString& text)
{
    out.text = WithLineSeparators(text);
    // The width excludes the 0.5 mm pad on each side; a 20 mm box gives 1900 units. A box under 1
    // mm wide gives a negative width, which is clamped to 0 when lines are set.
    const double width = (o.rect.width() - 2 * kTextPadMm) * kUnitsPerMm;
    const double height = o.rect.height() * kUnitsPerMm;
    QTextLayout& layout = out.layout;
    layout.setText(out.text);
    layout.setFont(PaintFont(o.font));
    // Only the horizontal alignment goes to the layout; vertical alignment is applied afterwards
    // through `top`.
    QTextOption option(Qt::Alignment(o.align & Qt::AlignHorizontal_Mask));
    option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);   // or the lines are shaped again when drawn
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(0.0, width));
        // The empty-list test keeps the first line even when it is taller than the box;
        // PaintObject then clips it.
        if (!out.lines.empty() && out.height + line.height() > height + 1e-6)
            break;   // a line that would not fit whole is left off, with every line after it
        // Lines are stacked from y 0; the vertical alignment offset goes into drawAt and rect
        // later, not here.
        line.setPosition(QPointF(0, out.height));
        int end = line.textStart() + line.textLength();
        // Trailing separators are dropped so the returned text and the cut search stop before the
        // break.
        while (end > line.textStart() && out.text[end - 1] == QChar::LineSeparator)
            --end;
        out.lines.push_back({line.lineNumber(), line.textStart(), end, QRectF(), QPointF(), false});
        out.height += line.height();
    }
    layout.endLayout();

    const int valign = o.align & Qt::AlignVertical_Mask;
    // For a box 1000 units high holding 400 units of lines, bottom alignment gives top 600 and
    // centring gives 300. A first line taller than the box makes `top` negative, so it overflows
    // evenly above and below when centred.
    const double top = valign == Qt::AlignTop      ? 0
                       : valign == Qt::AlignBottom ? height - out.height
                                                   : (height - out.height) / 2;
    const double pad = kTextPadMm * kUnitsPerMm;
    for (TLaidOutText::Line& l : out.lines) {
        const QTextLine line = layout.lineAt(l.index);
        QRectF rect = line.naturalTextRect();
        // Only a line wider than the room and holding characters is cut; an empty line never is.
        l.cut = rect.width() > width + 1e-6 && l.end > l.start;
        if (l.cut) {
            l.end = CutPosition(layout, line, l.start, l.end, width);
            // The rect now spans only from the line's start to the cut point.
            rect = QRectF(line.cursorToX(l.start), rect.y(), line.cursorToX(l.end) - line.cursorToX(l.start), rect.height());
            // Shifting left by the start's x makes the kept part begin at the pad, even for a
            // right-aligned line; the clip in PaintObject hides the rest.
            l.drawAt = QPointF(pad - rect.x(), top);
            rect.moveLeft(0);
        } else {
            l.drawAt = QPointF(pad, top);
        }
        // Moves the rect into box coordinates: pad in from the left edge and offset by the
        // vertical alignment.
        l.rect = rect.translated(pad, top);
    }
}

} // namespace

// Converts LayOut's lines to millimetres: each line keeps its shown text and its rect divided by
// 100, so 50 units becomes 0.5 mm.
std::vector<TTextLine> LayOutText(const TReportObject& o, const QString& text)
{
    TLaidOutText laid;
    LayOut(laid, o, text);
    std::vector<TTextLine> lines;
    lines.reserve(laid.lines.size());
    for (const TLaidOutText::Line& l : laid.lines)
        lines.push_back({laid.text.mid(l.start, l.end - l.start),
                         QRectF(l.rect.topLeft() / kUnitsPerMm, l.rect.size() / kUnitsPerMm)});
    return lines;
}

// Families in the Song list map to songFamily and those in the sans list to sansFamily; any other
// family is kept. When no substitute is installed, the template's own name is returned.
QString InstalledFontFamily(const QString& templateFamily)
{
    static const QStringList song{QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("仿宋"),
                                  QStringLiteral("仿宋_GB2312"), QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
                                  QStringLiteral("SimSun"), QStringLiteral("NSimSun")};
    static const QStringList sans{QStringLiteral("黑体"), QStringLiteral("微软雅黑"), QStringLiteral("SimHei"),
                                  QStringLiteral("Microsoft YaHei"), QStringLiteral("Arial"), QStringLiteral("Tahoma")};
    const QString& mapped = song.contains(templateFamily, Qt::CaseInsensitive)   ? songFamily()
                            : sans.contains(templateFamily, Qt::CaseInsensitive) ? sansFamily()
                                                                                 : templateFamily;
    return mapped.isEmpty() ? templateFamily : mapped;
}

QFont PaintFont(const TFontSpec& font)
{
    QFont f(InstalledFontFamily(font.family));
    // Converts points to units: 12 pt is 12 × 25.4 / 72 ≈ 4.233 mm, which gives 423 pixels. The
    // minimum of 1 keeps a zero or negative size valid.
    f.setPixelSize(qMax(1, qRound(font.size * 25.4 / 72 * kUnitsPerMm)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);   // the same line breaks on screen and paper
    return f;
}

void PaintObject(QPainter& painter, const TReportObject& o, const QPointF& origin, const QString& text,
                 bool highlighted, double pxPerMm, const QImage& picture)
{
    // save and restore bracket the scale, pen and clip, so the caller's painter comes back
    // unchanged.
    painter.save();
    painter.scale(pxPerMm / kUnitsPerMm, pxPerMm / kUnitsPerMm);
    const QRectF r = unitsRect(origin, o.rect.size());
    // The frame width goes from mm to units; a negative width gives a zero-width pen, which Qt
    // draws as a one-pixel cosmetic line.
    QPen pen(Qt::black, qMax(0.0, o.frameWidth) * kUnitsPerMm);
    pen.setCapStyle(Qt::SquareCap);
    // The highlight is filled first so the object's content draws over it.
    if (highlighted)
        painter.fillRect(r, o.highlightColor);
    switch (o.kind) {
    case ObjectKind::Line:
        painter.setPen(pen);
        // A line object runs corner to corner of its box; a box of zero height gives a horizontal
        // line.
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Picture:
        if (!picture.isNull()) {
            // The picture is shrunk or enlarged to fit the box with its aspect ratio kept, and
            // anchored at the top-left rather than centred.
            const QSizeF fitted = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), fitted), picture);
        }
        break;
    case ObjectKind::Text:
        if (!text.isEmpty()) {
            painter.setPen(Qt::black);
            TLaidOutText laid;
            LayOut(laid, o, text);
            for (const TLaidOutText::Line& l : laid.lines) {
                // Only a cut line, or a first line taller than its box, reaches out of it.
                const bool clip = l.cut || laid.height > r.height();
                if (clip) {
                    painter.save();
                    // A cut line is clipped to its own column over the box's full height; an
                    // overtall first line is clipped to the box.
                    painter.setClipRect(l.cut ? QRectF(r.left() + l.rect.left(), r.top(), l.rect.width(), r.height()) : r,
                                        Qt::IntersectClip);
                }
                laid.layout.lineAt(l.index).draw(&painter, r.topLeft() + l.drawAt);
                if (clip)
                    painter.restore();
            }
        }
        break;
    case ObjectKind::Rect:
        break;
    }
    // Line objects get no frame; each side is drawn only when its flag bit is set.
    if (o.kind != ObjectKind::Line && o.frames && o.frameWidth > 0) {
        painter.setPen(pen);
        if (o.frames & FrameLeft)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frames & FrameTop)
            painter.drawLine(r.topLeft(), r.topRight());
        if (o.frames & FrameRight)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (o.frames & FrameBottom)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter.restore();
}

void PaintPage(QPainter& painter, const TPreparedReport& report, int page, double pxPerMm, PaintTarget target)
{
    // A page number out of range paints nothing.
    if (page < 0 || page >= report.pageCount())
        return;
    for (const TPageItem& item : report.Page(page).items) {
        if (target == PaintTarget::Printer && !item.object->printable)
            continue;
        // A picture item's text is its path, which is looked up in the report's pictures; other
        // kinds get a null image.
        PaintObject(painter, *item.object, item.origin, item.text, item.highlighted, pxPerMm,
                    item.object->kind == ObjectKind::Picture ? report.Picture(item.text) : QImage());
    }
}

// Uses 96 dots per inch over 25.4 mm per inch, about 3.78 pixels per mm.
double ScreenPxPerMm() { return 96.0 / 25.4; }

QImage PageImage(const TPreparedReport& report, int page, double scale)
{
    const double pxPerMm = ScreenPxPerMm() * scale;
    // An A4 page (210 × 297 mm) at scale 1 gives 794 × 1123 pixels. The minimum of 1 keeps a
    // zero-size page a valid image.
    QImage image(qMax(1, qRound(report.pageWidth() * pxPerMm)), qMax(1, qRound(report.pageHeight() * pxPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, report, page, pxPerMm, PaintTarget::Screen);
    return image;
}

bool PrintPages(QPrinter& printer, const TPreparedReport& report, const std::vector<int>& pages, int copies,
                bool collate)
{
    // Nothing is sent when there are no pages or the report has no template.
    if (pages.empty() || !report.tpl)
        return false;
    const TPageSetup& setup = report.tpl->page;
    // A full page with zero margins puts the painter's origin at the paper's corner, matching the
    // template's mm coordinates.
    printer.setFullPage(true);
    printer.setCopyCount(1);   // copies are sent as pages, so every printer and file gets them alike
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(setup.width, setup.height), QPageSize::Millimeter),
                                      setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // For pages {0,1,2} and 2 copies, the collated order is 0 1 2 0 1 2 and the uncollated order
    // is 0 0 1 1 2 2. A copy count below 1 counts as 1.
    std::vector<int> order;
    const int n = qMax(1, copies);
    if (collate) {
        for (int c = 0; c < n; ++c)
            order.insert(order.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages)
            order.insert(order.end(), size_t(n), p);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // Converts dots per inch to pixels per mm; a 600 dpi printer gives about 23.6.
    const double pxPerMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < order.size(); ++i) {
        // A new sheet is started only between pages; if newPage fails, printing stops with false.
        if (i > 0 && !printer.newPage())
            return false;
        PaintPage(painter, report, order[i], pxPerMm, PaintTarget::Printer);
    }
    // The result of end() reports whether the job finished.
    return painter.end();
}

} // namespace lanhe::report
