#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

// The template of a printed sheet (bill, ledger, meter sheet): the page, its bands and the
// objects on them, all measured in millimetres. A plain value: the designer's undo keeps copies.
namespace lanhe::report {

enum class BandKind { ReportTitle, PageHeader, ColumnHeader, MasterData, MasterFooter, Summary, PageFooter };
enum class ObjectKind { Text, Line, Rect, Picture };

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct TFontSpec
{
    QString family = QStringLiteral("宋体");
    double size = 10;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TFontSpec&) const = default;
};

struct TReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;                 // mm, relative to the band's top-left corner
    QString text;                // text with [expressions]; the file of a picture
    TFontSpec font;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int frames = 0;              // FrameSide bits
    double frameWidth = 0.2;     // mm; also the width of a line
    QString format;              // "0.00", "0.000" or empty
    bool blankZero = false;      // a zero or Null value shows as nothing
    QString visibleWhen;         // condition; empty means always
    QString highlightWhen;       // condition; when true the object is filled with highlightColor
    QColor highlightColor = QColor(255, 255, 160);
    bool printable = true;       // off for what a pre-printed form already carries
    bool operator==(const TReportObject&) const = default;
};

struct TReportBand
{
    BandKind kind = BandKind::MasterData;
    double height = 20;          // mm
    QString dataset;             // master data only: the dataset it runs over
    std::vector<TReportObject> objects;
    bool operator==(const TReportBand&) const = default;
};

struct TPageSetup
{
    double width = 210;          // mm, as the paper stands in portrait
    double height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    bool operator==(const TPageSetup&) const = default;
};

struct TReportTemplate
{
    TPageSetup page;
    std::vector<TReportBand> bands;   // kept in band order (see SortBands)

    bool isEmpty() const { return bands.empty(); }
    TReportBand* band(BandKind kind);
    const TReportBand* band(BandKind kind) const;
    void sortBands();
    bool operator==(const TReportTemplate&) const = default;
};

QString BandKindName(BandKind kind);          // the XML name: "reportTitle", "masterData", ...
QString BandKindCaption(BandKind kind);       // the designer's caption
bool BandKindFromName(const QString& name, BandKind& kind);
QString ObjectKindName(ObjectKind kind);      // "text", "line", "rect", "picture"

// True when every size and position lies within the designer's limits (report/ReportLimits.h).
bool WithinDesignerLimits(const TReportTemplate& tpl);
// Brings every size and position within them, as the designer does after each edit.
void KeepWithinDesignerLimits(TReportTemplate& tpl);

// The <report> element of a template, for files that carry one inside (saved prepared reports):
// the reader stands on its start element and is left on its end element.
bool ReadTemplateElement(QXmlStreamReader& reader, TReportTemplate& out, QString* error = nullptr);
void WriteTemplateElement(QXmlStreamWriter& writer, const TReportTemplate& tpl);

// Reads a template; false with a reason in error when the file is not one.
bool ReadTemplate(const QString& path, TReportTemplate& out, QString* error = nullptr);
bool ReadTemplateXml(const QByteArray& xml, TReportTemplate& out, QString* error = nullptr);
QByteArray TemplateXml(const TReportTemplate& tpl);
bool WriteTemplate(const QString& path, const TReportTemplate& tpl);

} // namespace lanhe::report
