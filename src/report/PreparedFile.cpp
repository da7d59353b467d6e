/*
 * Saves and loads a laid-out report as XML. The file holds a root element with version and folder,
 * the template element, then one element per page listing its placed bands and items. Items point
 * at template objects by address in memory; the file stores each as its band kind and its index
 * within that band instead, and the reader resolves them back against the template it has just
 * read. Both directions enforce the same limits (pages, bands and items per page, text length,
 * positions), so anything written will open again. Texts XML cannot hold travel as base64 UTF-16.
 */
#include "report/PreparedFile.h"

#include "report/ReportLimits.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <map>

namespace lanhe::report {
namespace {

// Name of the root element. ReadPreparedReport refuses any file whose first element has another
// name.
const QString Root = QStringLiteral("preparedReport");
// Written as the root's "version" attribute. The reader compares it as text, so "01" counts as
// unknown.
constexpr int Version = 1;

// A text holding a character XML cannot carry (a control character from an imported workbook,
// half a surrogate pair) is kept as its UTF-16 code units in base64 instead.
bool XmlCarries(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate must be followed directly by a low one; the pair is then stepped over
        // together. A low surrogate reached on its own was not consumed by such a step, so it is
        // unpaired.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void WriteText(QXmlStreamWriter& w, const QString& text)
{
    if (XmlCarries(text)) {
        w.writeAttribute(QStringLiteral("text"), text);
        return;
    }
    // The bytes are the string's UTF-16 code units in the machine's byte order: "AB" becomes 4
    // bytes, then base64. ReadText reinterprets them the same way.
    const QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    w.writeAttribute(QStringLiteral("utf16"), QString::fromLatin1(units.toBase64()));
}

bool ReadText(const QXmlStreamAttributes& a, QString& text)
{
    if (!a.hasAttribute(QLatin1String("utf16"))) {
        const QStringView value = a.value(QLatin1String("text"));
        // The length is checked on the view, before the text is copied out of the attribute.
        if (value.size() > limits::MaxTextLength)
            return false;
        text = value.toString();
        return true;
    }
    const auto decoded = QByteArray::fromBase64Encoding(a.value(QLatin1String("utf16")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The decoded bytes must be a whole number of code units: 5 bytes are refused, 6 bytes give 3
    // units. The unit count must also stay within MaxTextLength.
    if (!decoded || decoded.decoded.size() % qsizetype(sizeof(char16_t)) != 0
        || decoded.decoded.size() / qsizetype(sizeof(char16_t)) > limits::MaxTextLength)
        return false;
    text = QString(reinterpret_cast<const QChar*>(decoded.decoded.constData()),
                   decoded.decoded.size() / qsizetype(sizeof(char16_t)));
    return true;
}

bool ReadMm(const QXmlStreamAttributes& a, const char* name, double& value)
{
    bool ok = false;
    value = a.value(QLatin1String(name)).toDouble(&ok);
    // Refuses anything that is not a number, anything not finite, and magnitudes beyond
    // MaxPagePosition. The result lands in `value` even on failure, but callers discard it then.
    return ok && std::isfinite(value) && std::abs(value) <= limits::MaxPagePosition;
}

bool ReadInt(const QXmlStreamAttributes& a, const char* name, int& value)
{
    bool ok = false;
    value = a.value(QLatin1String(name)).toInt(&ok);
    // Any int is accepted here; each caller checks its own range, such as row ≥ -1 or an index
    // within the band.
    return ok;
}

// Why a template cannot stand in a saved report, or nothing: what the designer cannot make, or
// more objects or text than a page holds.
QString TemplateBeyondLimits(const TReportTemplate& tpl)
{
    // The designer's own limits come first, then what one saved page can hold. The first reason
    // found is returned.
    if (!WithinDesignerLimits(tpl))
        return QStringLiteral("a size or position beyond the designer's limits");
    for (const TReportBand& band : tpl.bands) {
        if (band.objects.size() > size_t(limits::MaxItemsPerPage))
            return QStringLiteral("a band with more objects than a page holds");
        for (const TReportObject& o : band.objects)
            if (o.text.size() > limits::MaxTextLength)
                return QStringLiteral("an object's text too long");
    }
    return {};
}

bool PageWithinLimits(const TPreparedPage& page)
{
    // Both bands and items are capped at MaxItemsPerPage, the same caps the reader applies while
    // counting.
    return page.bands.size() <= size_t(limits::MaxItemsPerPage) && page.items.size() <= size_t(limits::MaxItemsPerPage)
           && std::all_of(page.items.begin(), page.items.end(),
                          [](const TPageItem& item) { return item.text.size() <= limits::MaxTextLength; });
}

// Where an object of the template stands: its band's kind (one band of each kind) and its place
// among the band's objects.
struct ObjectPlace
{
    // Band kind rather than band index: each kind appears at most once, so the reader finds the
    // band with tpl->band(kind).
    BandKind band;
    int index;
};

} // namespace

bool WritePreparedReport(const QString& path, const TPreparedReport& report, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Without a template no item could be resolved to an object place.
    if (!report.tpl)
        return fail(QStringLiteral("no report to write"));
    // What is written must open again.
    if (const QString why = TemplateBeyondLimits(*report.tpl); !why.isEmpty())
        return fail(why);
    if (report.pageCount() > limits::MaxPages)
        return fail(QStringLiteral("more pages than a saved report holds"));
    // Keyed by the object's address. That matches only while page items point into this very
    // template; an item pointing elsewhere is refused below.
    std::map<const TReportObject*, ObjectPlace> places;
    for (const TReportBand& band : report.tpl->bands)
        for (size_t i = 0; i < band.objects.size(); ++i)
            places[&band.objects[i]] = {band.kind, int(i)};

    // QSaveFile writes to a temporary file and replaces the target only on commit(). Every early
    // return below discards the partial file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(Root);
    w.writeAttribute(QStringLiteral("version"), QString::number(Version));
    w.writeAttribute(QStringLiteral("folder"), report.folder);
    // The reader expects the template as the root's first child element, before any page.
    WriteTemplateElement(w, *report.tpl);
    for (int p = 0; p < report.pageCount(); ++p) {
        const TPreparedPage& page = report.Page(p);
        if (!PageWithinLimits(page))
            return fail(QStringLiteral("page %1 holds more than a saved page holds").arg(p + 1));
        w.writeStartElement(QStringLiteral("page"));
        for (const TPlacedBand& band : page.bands) {
            w.writeEmptyElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("kind"), BandKindName(band.kind));
            // 17 significant digits let a double read back to exactly the same value.
            w.writeAttribute(QStringLiteral("top"), QString::number(band.top, 'g', 17));
            w.writeAttribute(QStringLiteral("row"), QString::number(band.row));
        }
        for (const TPageItem& item : page.items) {
            const auto place = places.find(item.object);
            if (place == places.end())
                return fail(QStringLiteral("an item of page %1 has no object in the report").arg(p + 1));
            w.writeEmptyElement(QStringLiteral("item"));
            w.writeAttribute(QStringLiteral("band"), BandKindName(place->second.band));
            w.writeAttribute(QStringLiteral("object"), QString::number(place->second.index));
            w.writeAttribute(QStringLiteral("x"), QString::number(item.origin.x(), 'g', 17));
            w.writeAttribute(QStringLiteral("y"), QString::number(item.origin.y(), 'g', 17));
            WriteText(w, item.text);
            // Written only when true; the reader takes a missing attribute as false.
            if (item.highlighted)
                w.writeAttribute(QStringLiteral("highlighted"), QStringLiteral("true"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // A write error on the device shows up as a writer error, so the file's error string gives the
    // reason.
    if (w.hasError())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool ReadPreparedReport(const QString& path, TPreparedReport& out, QString* error)
{
    QXmlStreamReader r;
    auto fail = [&](const QString& why) {
        // The line is added only once the reader has parsed something; open failures carry the
        // bare reason.
        if (error)
            *error = r.lineNumber() > 0 ? QStringLiteral("%1 (line %2)").arg(why).arg(r.lineNumber()) : why;
        return false;
    };
    QFile file;
    switch (OpenRegularFile(file, path)) {
    case TFileKind::Missing:
        return fail(QStringLiteral("cannot read the file"));
    case TFileKind::Other:
        return fail(QStringLiteral("not a regular file"));
    case TFileKind::Regular:
        break;
    }
    r.setDevice(&file);
    if (!r.readNextStartElement() || r.name() != Root)
        return fail(QStringLiteral("not a prepared report"));
    if (r.attributes().value(QLatin1String("version")) != QString::number(Version))
        return fail(QStringLiteral("unknown version"));

    // Everything is built in locals. `out` is assigned only after every check has passed.
    TPreparedReport report;
    report.folder = r.attributes().value(QLatin1String("folder")).toString();
    auto tpl = std::make_shared<TReportTemplate>();
    if (!r.readNextStartElement() || r.name() != u"report")
        return fail(QStringLiteral("no report template"));
    QString why;
    if (!ReadTemplateElement(r, *tpl, &why))
        return fail(why);
    // `why` is reused: ReadTemplateElement's reason first, then the limits check.
    if (why = TemplateBeyondLimits(*tpl); !why.isEmpty())
        return fail(why);
    while (r.readNextStartElement()) {
        if (r.name() != u"page")
            return fail(QStringLiteral("unknown element %1").arg(r.name()));
        // Checked before a page is added, so at most MaxPages pages are accepted.
        if (report.pageCount() >= limits::MaxPages)
            return fail(QStringLiteral("more pages than a saved report holds"));
        TPreparedPage page;
        while (r.readNextStartElement()) {
            const QXmlStreamAttributes a = r.attributes();
            if (r.name() == u"band") {
                if (page.bands.size() >= size_t(limits::MaxItemsPerPage))
                    return fail(QStringLiteral("more bands than a saved page holds"));
                // The default kind is overwritten by BandKindFromName or the band is refused. A
                // row of -1 is accepted; anything lower is damage.
                TPlacedBand band{BandKind::MasterData, 0, 0};
                if (!BandKindFromName(a.value(QLatin1String("kind")).toString(), band.kind)
                    || !ReadMm(a, "top", band.top) || !ReadInt(a, "row", band.row) || band.row < -1)
                    return fail(QStringLiteral("damaged band"));
                page.bands.push_back(band);
            } else if (r.name() == u"item") {
                if (page.items.size() >= size_t(limits::MaxItemsPerPage))
                    return fail(QStringLiteral("more items than a saved page holds"));
                BandKind kind;
                const TReportBand* band =
                    BandKindFromName(a.value(QLatin1String("band")).toString(), kind) ? tpl->band(kind) : nullptr;
                int index = -1;
                double x = 0, y = 0;
                TPageItem item;
                if (!band || !ReadInt(a, "object", index) || index < 0 || index >= int(band->objects.size())
                    || !ReadMm(a, "x", x) || !ReadMm(a, "y", y) || !ReadText(a, item.text))
                    return fail(QStringLiteral("damaged item"));
                // tpl is a shared_ptr, and moving it into report.tpl at the end moves only the
                // pointer. This address therefore stays valid in the loaded report.
                item.object = &band->objects[size_t(index)];
                // Only a text is evaluated: a line, frame or picture prints what its object holds.
                if (item.object->kind != ObjectKind::Text && item.text != item.object->text)
                    return fail(QStringLiteral("damaged item"));
                item.origin = QPointF(x, y);
                // Only the exact text "true" highlights; any other value reads as false.
                item.highlighted = a.value(QLatin1String("highlighted")) == u"true";
                page.items.push_back(std::move(item));
            } else {
                return fail(QStringLiteral("unknown element %1").arg(r.name()));
            }
            // Consumes the rest of the band or item element, including its end tag, so the next
            // readNextStartElement sees a sibling. The inner loop ends at the page's end tag.
            r.skipCurrentElement();
        }
        report.AddPage(std::move(page));
    }
    // Whatever follows the root element is damage too.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    // The drain above surfaces a parse error anywhere after the last page, such as unbalanced tags
    // or text after the root.
    if (r.hasError())
        return fail(r.errorString());
    // Each picture is read now, once; one that is no regular file or too big is damage.
    for (const TReportBand& band : tpl->bands)
        for (const TReportObject& o : band.objects)
            if (o.kind == ObjectKind::Picture && report.ReadPicture(o.text) == TPictureRead::Refused)
                return fail(QStringLiteral("picture %1 is no regular file or too big").arg(o.text));
    // Reached only when the file, its template, every page and every picture passed their checks.
    report.tpl = std::move(tpl);
    out = std::move(report);
    return true;
}

} // namespace lanhe::report
