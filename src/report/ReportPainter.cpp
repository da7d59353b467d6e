#include "report/ReportPainter.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPrinter>

namespace lanhe::report {
namespace {

constexpr double kUnitsPerMm = 100;   // painting works in 1/100 mm so fonts keep whole pixel sizes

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
    static const QString f = firstInstalled({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                             QStringLiteral("Noto Serif CJK SC")});
    return f;
}

QString sansFamily()
{
    static const QString f = firstInstalled({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    return f;
}

QRectF unitsRect(const QPointF& origin, const QSizeF& size)
{
    return QRectF(origin * kUnitsPerMm, size * kUnitsPerMm);
}

} // namespace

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
    painter.save();
    painter.scale(pxPerMm / kUnitsPerMm, pxPerMm / kUnitsPerMm);
    const QRectF r = unitsRect(origin, o.rect.size());
    QPen pen(Qt::black, qMax(0.0, o.frameWidth) * kUnitsPerMm);
    pen.setCapStyle(Qt::SquareCap);
    if (highlighted)
        painter.fillRect(r, o.highlightColor);
    switch (o.kind) {
    case ObjectKind::Line:
        painter.setPen(pen);
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Picture:
        if (!picture.isNull()) {
            const QSizeF fitted = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), fitted), picture);
        }
        break;
    case ObjectKind::Text:
        if (!text.isEmpty()) {
            painter.setPen(Qt::black);
            painter.setFont(PaintFont(o.font));
            const double pad = 0.5 * kUnitsPerMm;
            painter.drawText(r.adjusted(pad, 0, -pad, 0), o.align | (o.wordWrap ? Qt::TextWordWrap : 0), text);
        }
        break;
    case ObjectKind::Rect:
        break;
    }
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
    if (page < 0 || page >= report.pageCount())
        return;
    for (const TPageItem& item : report.Page(page).items) {
        if (target == PaintTarget::Printer && !item.object->printable)
            continue;
        PaintObject(painter, *item.object, item.origin, item.text, item.highlighted, pxPerMm,
                    item.object->kind == ObjectKind::Picture ? report.Picture(item.text) : QImage());
    }
}

double ScreenPxPerMm() { return 96.0 / 25.4; }

QImage PageImage(const TPreparedReport& report, int page, double scale)
{
    const double pxPerMm = ScreenPxPerMm() * scale;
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
    if (pages.empty() || !report.tpl)
        return false;
    const TPageSetup& setup = report.tpl->page;
    printer.setFullPage(true);
    printer.setCopyCount(1);   // copies are sent as pages, so every printer and file gets them alike
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(setup.width, setup.height), QPageSize::Millimeter),
                                      setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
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
    const double pxPerMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        PaintPage(painter, report, order[i], pxPerMm, PaintTarget::Printer);
    }
    return painter.end();
}

} // namespace lanhe::report
