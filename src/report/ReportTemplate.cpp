/*
 * Converts report templates to and from XML and checks or clamps their sizes against the
 * designer's limits. Reading walks the children of a report element: a page element, and band
 * elements that each hold object elements; other top-level elements are skipped. Lookup tables map
 * band, object, align and frame values to their XML words in both directions. Writing emits the
 * page first, then the bands in stored order, and leaves out attributes that equal the reader's
 * defaults so a read restores them. ForEachLimitedValue lists every limited number once, so the
 * check and the clamp share that list.
 */
#include "report/ReportTemplate.h"

#include "report/ReportLimits.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <cmath>

namespace lanhe::report {
namespace {

// Pairs a band kind with its XML name and its designer caption.
struct BandName
{
    BandKind kind;
    const char* name;
    const char* caption;
};

// BandKindName and BandKindCaption index this table by the enum's value, so entries must stay in
// BandKind order.
constexpr std::array<BandName, 7> kBandNames{{
    {BandKind::ReportTitle, "reportTitle", "报表标题"},
    {BandKind::PageHeader, "pageHeader", "页眉"},
    {BandKind::ColumnHeader, "columnHeader", "栏目头"},
    {BandKind::MasterData, "masterData", "主数据"},
    {BandKind::MasterFooter, "masterFooter", "主数据脚"},
    {BandKind::Summary, "summary", "报表合计"},
    {BandKind::PageFooter, "pageFooter", "页脚"},
}};

struct ObjectName
{
    ObjectKind kind;
    const char* name;
};

// ObjectKindName indexes this table by the enum's value, so it must stay in ObjectKind order.
constexpr std::array<ObjectName, 4> kObjectNames{{
    {ObjectKind::Text, "text"}, {ObjectKind::Line, "line"}, {ObjectKind::Rect, "rect"}, {ObjectKind::Picture, "picture"},
}};

struct AlignName
{
    int flag;
    const char* name;
};

// flagsText follows table order, so horizontal words come before vertical ones:
// AlignRight|AlignBottom is written as "right bottom".
constexpr std::array<AlignName, 6> kAlignNames{{
    {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"},
    {Qt::AlignTop, "top"}, {Qt::AlignVCenter, "middle"}, {Qt::AlignBottom, "bottom"},
}};

// FrameAll has no entry here; the writer and readObject handle the word "all" themselves.
constexpr std::array<AlignName, 4> kFrameNames{{
    {FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"},
}};

// Joins the names of the set bits with spaces, for example FrameLeft|FrameTop (3) gives "left
// top"; no set bits gives an empty string.
template <size_t N>
QString flagsText(int flags, const std::array<AlignName, N>& names)
{
    QStringList parts;
    for (const auto& n : names)
        if (flags & n.flag)
            parts << QLatin1String(n.name);
    return parts.join(QLatin1Char(' '));
}

// Unknown words are ignored and runs of spaces are skipped, so "top  left bogus" gives
// FrameTop|FrameLeft.
template <size_t N>
int flagsFromText(const QString& text, const std::array<AlignName, N>& names)
{
    int flags = 0;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (const auto& n : names)
            if (part == QLatin1String(n.name))
                flags |= n.flag;
    return flags;
}

// A missing or empty attribute gives the fallback. The comparison is case-sensitive, so "TRUE" or
// "no" reads as false.
bool boolAttr(const QXmlStreamAttributes& a, const char* name, bool fallback)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    return v == u"true" || v == u"1" || v == u"yes";
}

// A missing or non-numeric attribute gives the fallback; a number is never partly parsed.
double numAttr(const QXmlStreamAttributes& a, const char* name, double fallback)
{
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toDouble(&ok);
    return ok ? v : fallback;
}

// Only a missing attribute gives the fallback; a present but empty one yields an empty string.
QString textAttr(const QXmlStreamAttributes& a, const char* name, const QString& fallback = {})
{
    return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
}

// Leaves kind unchanged when the element name matches no object kind.
bool objectKindFromName(QStringView name, ObjectKind& kind)
{
    for (const auto& n : kObjectNames)
        if (name == QLatin1String(n.name)) {
            kind = n.kind;
            return true;
        }
    return false;
}

TReportObject readObject(ObjectKind kind, const QXmlStreamAttributes& a)
{
    TReportObject o;
    o.kind = kind;
    o.name = textAttr(a, "name");
    // When the position or size attributes are absent, the object lands at 0,0 with a size of 20
    // by 5 mm.
    o.rect = QRectF(numAttr(a, "x", 0), numAttr(a, "y", 0), numAttr(a, "w", 20), numAttr(a, "h", 5));
    // For a picture, the file path is kept in the text field.
    o.text = textAttr(a, kind == ObjectKind::Picture ? "file" : "text");
    o.font.family = textAttr(a, "font", o.font.family);
    o.font.size = numAttr(a, "size", o.font.size);
    o.font.bold = boolAttr(a, "bold", false);
    o.font.italic = boolAttr(a, "italic", false);
    o.font.underline = boolAttr(a, "underline", false);
    // When align is present, any axis it omits is filled in: "right" becomes right and vertical
    // centre, and "bottom" becomes left and bottom. An empty align gives left and vertical centre.
    if (a.hasAttribute(QLatin1String("align"))) {
        int align = flagsFromText(a.value(QLatin1String("align")).toString(), kAlignNames);
        if (!(align & Qt::AlignHorizontal_Mask))
            align |= Qt::AlignLeft;
        if (!(align & Qt::AlignVertical_Mask))
            align |= Qt::AlignVCenter;
        o.align = align;
    }
    o.wordWrap = boolAttr(a, "wrap", false);
    const QString frames = textAttr(a, "frames");
    // The word "all" gives 15; otherwise the words are read, and a missing attribute gives no
    // frames.
    o.frames = frames == QLatin1String("all") ? int(FrameAll) : flagsFromText(frames, kFrameNames);
    // A rect with no frames attribute gets all four sides. The writer always writes frames for a
    // rect, so a saved frameless rect (frames="") stays frameless.
    if (kind == ObjectKind::Rect && !a.hasAttribute(QLatin1String("frames")))
        o.frames = FrameAll;
    o.frameWidth = numAttr(a, "frameWidth", o.frameWidth);
    o.format = textAttr(a, "format");
    o.blankZero = boolAttr(a, "blankZero", false);
    o.visibleWhen = textAttr(a, "visibleWhen");
    o.highlightWhen = textAttr(a, "highlightWhen");
    if (a.hasAttribute(QLatin1String("highlightColor")))
        o.highlightColor = QColor(a.value(QLatin1String("highlightColor")).toString());
    o.printable = boolAttr(a, "printable", true);
    return o;
}

// A default-built object is the reference for align and frameWidth. Font, align, wrap, format and
// blankZero are written only for text objects, so reading any other kind gives their defaults.
void writeObject(QXmlStreamWriter& w, const TReportObject& o)
{
    const TReportObject defaults;
    w.writeStartElement(ObjectKindName(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    // Position and size are always written, so the reader's 0/0/20/5 defaults apply only to
    // hand-made files.
    w.writeAttribute(QStringLiteral("x"), QString::number(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), QString::number(o.rect.y()));
    w.writeAttribute(QStringLiteral("w"), QString::number(o.rect.width()));
    w.writeAttribute(QStringLiteral("h"), QString::number(o.rect.height()));
    if (o.kind == ObjectKind::Text) {
        w.writeAttribute(QStringLiteral("text"), o.text);
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), QString::number(o.font.size));
        if (o.font.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (o.font.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
        if (o.font.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
        if (o.align != defaults.align)
            w.writeAttribute(QStringLiteral("align"), flagsText(o.align, kAlignNames));
        if (o.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.blankZero)
            w.writeAttribute(QStringLiteral("blankZero"), QStringLiteral("true"));
    }
    if (o.kind == ObjectKind::Picture)
        w.writeAttribute(QStringLiteral("file"), o.text);
    // Lines never carry a frames attribute, and reading one gives 0 frames.
    if (o.kind != ObjectKind::Line)
        w.writeAttribute(QStringLiteral("frames"),
                         o.frames == FrameAll ? QStringLiteral("all") : flagsText(o.frames, kFrameNames));
    if (o.frameWidth != defaults.frameWidth)
        w.writeAttribute(QStringLiteral("frameWidth"), QString::number(o.frameWidth));
    if (!o.visibleWhen.isEmpty())
        w.writeAttribute(QStringLiteral("visibleWhen"), o.visibleWhen);
    // The colour is written only together with a condition, as name(), which gives #rrggbb and
    // drops alpha.
    if (!o.highlightWhen.isEmpty()) {
        w.writeAttribute(QStringLiteral("highlightWhen"), o.highlightWhen);
        w.writeAttribute(QStringLiteral("highlightColor"), o.highlightColor.name());
    }
    // Written only when false, to match the reader's default of true.
    if (!o.printable)
        w.writeAttribute(QStringLiteral("printable"), QStringLiteral("false"));
    w.writeEndElement();
}

// Calls f(value, lowest, highest) on every size and position the designer limits; f may change
// the value.
template <class F>
void ForEachLimitedValue(TReportTemplate& t, F&& f)
{
    using namespace limits;
    // Paper width and height are limited as stored in portrait, whatever the orientation.
    f(t.page.width, MinPaper, MaxPaper);
    f(t.page.height, MinPaper, MaxPaper);
    for (double* margin : {&t.page.left, &t.page.top, &t.page.right, &t.page.bottom})
        f(*margin, 0.0, MaxMargin);
    for (TReportBand& band : t.bands) {
        f(band.height, 0.0, MaxBandHeight);
        for (TReportObject& o : band.objects) {
            // QRectF gives no references to its parts, so they are copied, passed to f, and
            // written back in the next steps.
            double x = o.rect.x(), y = o.rect.y(), w = o.rect.width(), h = o.rect.height();
            f(x, MinObjectPosition, MaxObjectPosition);
            f(y, MinObjectPosition, MaxObjectPosition);
            f(w, 0.0, MaxObjectSize);
            f(h, 0.0, MaxObjectSize);
            o.rect = QRectF(x, y, w, h);
            f(o.font.size, MinFontSize, MaxFontSize);
            f(o.frameWidth, 0.0, MaxFrameWidth);
        }
    }
}

} // namespace

// Works on a copy because ForEachLimitedValue needs a mutable template. The lambda takes the
// values by copy and only reads them.
bool WithinDesignerLimits(const TReportTemplate& tpl)
{
    TReportTemplate values = tpl;
    bool within = true;
    ForEachLimitedValue(values, [&](double v, double lowest, double highest) {
        within = within && v >= lowest && v <= highest;   // false for NaN too
    });
    return within;
}

// Non-finite values (NaN, infinity) become the lowest bound. For example, a band height of -3
// becomes 0, and a paper width above MaxPaper becomes MaxPaper.
void KeepWithinDesignerLimits(TReportTemplate& tpl)
{
    ForEachLimitedValue(tpl, [](double& v, double lowest, double highest) {
        v = std::isfinite(v) ? qBound(lowest, v, highest) : lowest;
    });
}

// Returns the first band of the kind, or null; templates read from XML hold at most one band of
// each kind.
TReportBand* TReportTemplate::band(BandKind kind)
{
    auto it = std::find_if(bands.begin(), bands.end(), [kind](const TReportBand& b) { return b.kind == kind; });
    return it == bands.end() ? nullptr : &*it;
}

// Reuses the non-const lookup, which changes nothing.
const TReportBand* TReportTemplate::band(BandKind kind) const
{
    return const_cast<TReportTemplate*>(this)->band(kind);
}

// A stable sort by enum value, so bands end up from ReportTitle to PageFooter whatever their order
// in the file; bands of the same kind keep their relative order.
void TReportTemplate::sortBands()
{
    std::stable_sort(bands.begin(), bands.end(),
                     [](const TReportBand& a, const TReportBand& b) { return int(a.kind) < int(b.kind); });
}

QString BandKindName(BandKind kind) { return QLatin1String(kBandNames[size_t(kind)].name); }

QString BandKindCaption(BandKind kind) { return QString::fromUtf8(kBandNames[size_t(kind)].caption); }

// Exact, case-sensitive match; kind is unchanged on false.
bool BandKindFromName(const QString& name, BandKind& kind)
{
    for (const auto& n : kBandNames)
        if (name == QLatin1String(n.name)) {
            kind = n.kind;
            return true;
        }
    return false;
}

QString ObjectKindName(ObjectKind kind) { return QLatin1String(kObjectNames[size_t(kind)].name); }

// Builds into a local template and assigns it to out only on success, so out is untouched by any
// failure.
bool ReadTemplateElement(QXmlStreamReader& r, TReportTemplate& out, QString* error)
{
    TReportTemplate tpl;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!r.isStartElement() || r.name() != u"report")
        return fail(QStringLiteral("not a report template"));
    // Reads child start elements until the report's end element or an XML error; the version
    // attribute is not checked.
    while (r.readNextStartElement()) {
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"page") {
            tpl.page.width = numAttr(a, "width", tpl.page.width);
            tpl.page.height = numAttr(a, "height", tpl.page.height);
            // Only "landscape" sets landscape; a missing or other orientation means portrait.
            tpl.page.landscape = a.value(QLatin1String("orientation")) == u"landscape";
            tpl.page.left = numAttr(a, "left", tpl.page.left);
            tpl.page.top = numAttr(a, "top", tpl.page.top);
            tpl.page.right = numAttr(a, "right", tpl.page.right);
            tpl.page.bottom = numAttr(a, "bottom", tpl.page.bottom);
            r.skipCurrentElement();
        } else if (r.name() == u"band") {
            TReportBand band;
            // An unknown band kind stops the whole read, with its line number in the message.
            if (!BandKindFromName(a.value(QLatin1String("kind")).toString(), band.kind))
                return fail(QStringLiteral("unknown band kind at line %1").arg(r.lineNumber()));
            if (tpl.band(band.kind))
                return fail(QStringLiteral("band %1 given twice").arg(BandKindName(band.kind)));
            band.height = numAttr(a, "height", band.height);
            band.dataset = textAttr(a, "dataset");
            // Unlike top-level elements, an unknown child of a band fails the read instead of
            // being skipped.
            while (r.readNextStartElement()) {
                ObjectKind kind;
                if (!objectKindFromName(r.name(), kind))
                    return fail(QStringLiteral("unknown object at line %1").arg(r.lineNumber()));
                band.objects.push_back(readObject(kind, r.attributes()));
                // Anything nested inside an object is ignored, and the reader moves to the
                // object's end tag.
                r.skipCurrentElement();
            }
            tpl.bands.push_back(std::move(band));
        } else {
            r.skipCurrentElement();
        }
    }
    // readNextStartElement returns false on malformed XML, so the parse error is reported here
    // after the loop.
    if (r.hasError())
        return fail(r.errorString());
    tpl.sortBands();
    out = std::move(tpl);
    return true;
}

// Moves onto the root start element so ReadTemplateElement can check its name. Empty or non-XML
// input has no start element and fails as "not a report template".
bool ReadTemplateXml(const QByteArray& xml, TReportTemplate& out, QString* error)
{
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    return ReadTemplateElement(r, out, error);
}

// When the file cannot be opened, QFile's reason is given in error.
bool ReadTemplate(const QString& path, TReportTemplate& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return ReadTemplateXml(f.readAll(), out, error);
}

// The page is always written in full; a band's dataset is written only when it is non-empty.
void WriteTemplateElement(QXmlStreamWriter& w, const TReportTemplate& tpl)
{
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), QString::number(tpl.page.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(tpl.page.height));
    w.writeAttribute(QStringLiteral("orientation"),
                     tpl.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), QString::number(tpl.page.left));
    w.writeAttribute(QStringLiteral("top"), QString::number(tpl.page.top));
    w.writeAttribute(QStringLiteral("right"), QString::number(tpl.page.right));
    w.writeAttribute(QStringLiteral("bottom"), QString::number(tpl.page.bottom));
    w.writeEndElement();
    for (const TReportBand& band : tpl.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), BandKindName(band.kind));
        w.writeAttribute(QStringLiteral("height"), QString::number(band.height));
        if (!band.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), band.dataset);
        for (const TReportObject& o : band.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Indented by two spaces; writeStartDocument adds the XML declaration before the report element.
QByteArray TemplateXml(const TReportTemplate& tpl)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    WriteTemplateElement(w, tpl);
    w.writeEndDocument();
    return xml;
}

// QSaveFile replaces the target only on commit, so a failed write leaves the old file as it was;
// commit also reports an earlier write error.
bool WriteTemplate(const QString& path, const TReportTemplate& tpl)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(TemplateXml(tpl));
    return f.commit();
}

} // namespace lanhe::report
