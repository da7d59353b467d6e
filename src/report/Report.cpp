/*
 * A report component that holds one template, the named datasets it reads, and the pages prepared
 * from them or loaded from a file. Preview, designer and printing all work on that state. Printing
 * runs through replaceable seams (PrinterInstalled, AskPrintOptions, PreviewPrintHook) in a fixed
 * order: pages and printer present, dialog accepted, pages chosen, hook allowed, then PrintPages.
 */
#include "report/Report.h"

#include "report/PreparedFile.h"
#include "report/ReportDesigner.h"
#include "report/ReportPainter.h"
#include "report/ReportPreview.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <set>

namespace lanhe::report {

std::vector<int> ChosenPages(const TPrintOptions& options, int pageCount, int currentPage)
{
    std::vector<int> pages;
    switch (options.range) {
    case TPrintOptions::Range::All:
        for (int p = 0; p < pageCount; ++p)
            pages.push_back(p);
        break;
    case TPrintOptions::Range::Current:
        // An out-of-range current page chooses nothing, which PrintFromPreview treats as no print.
        if (currentPage >= 0 && currentPage < pageCount)
            pages.push_back(currentPage);
        break;
    case TPrintOptions::Range::List: {
        // A std::set sorts and drops duplicates: "3,1,1" gives {0, 2}.
        std::set<int> chosen;
        for (const QString& part : options.pageList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList ends = part.trimmed().split(QLatin1Char('-'));
            bool ok1 = false, ok2 = false;
            const int from = ends.value(0).trimmed().toInt(&ok1);
            const int to = ends.size() == 2 ? ends[1].trimmed().toInt(&ok2) : from;
            // Example with pageCount 6: "1,3,5-7" gives {0, 2, 4, 5}, since 7 is cut to 6. "0-2"
            // starts at 1. "a" or "1-2-3" make the whole list unreadable.
            if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2)
                return {};
            for (int p = qMax(1, from); p <= qMin(to, pageCount); ++p)
                chosen.insert(p - 1);
        }
        pages.assign(chosen.begin(), chosen.end());
        break;
    }
    }
    return pages;
}

bool AskPrintOptionsWithDialog(QPrinter& printer, TPrintOptions& options, int pageCount, int currentPage,
                               QWidget* parent)
{
    Q_UNUSED(currentPage);
    printer.setCopyCount(options.copies);
    printer.setCollateCopies(options.collate);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The lower bound stays at 1 even with no pages, so the dialog always gets a valid range.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options.copies = printer.copyCount();
    options.collate = printer.collateCopies();
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::CurrentPage:
        options.range = TPrintOptions::Range::Current;
        break;
    case QAbstractPrintDialog::PageRange:
        options.range = TPrintOptions::Range::List;
        // The dialog's range comes back as text in the same "1,3,5-7" form that ChosenPages
        // parses.
        options.pageList = printer.pageRanges().toString();
        break;
    default:
        options.range = TPrintOptions::Range::All;
        break;
    }
    // The chosen pages travel in options alone. The printer, reused by Printer() across prints,
    // keeps no range of its own.
    printer.setPageRanges({});
    return true;
}

TReport::TReport(QObject* parent) : QObject(parent)
{
    PrinterInstalled = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    AskPrintOptions = AskPrintOptionsWithDialog;
}

TReport::~TReport() = default;

QPrinter& TReport::Printer()
{
    // Created on first use and kept for the component's lifetime, so the dialog's settings persist
    // between prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool TReport::LoadFromFile(const QString& path)
{
    QString file = path;
    // "bill" becomes "bill.rpt"; "bill.txt" keeps its suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rpt");
    TReportTemplate tpl;
    // The file is parsed into a local, so a failed read leaves m_template and m_fileName as they
    // were.
    if (!QFileInfo::exists(file) || !ReadTemplate(file, tpl))
        return false;
    m_template = std::move(tpl);
    m_fileName = file;
    return true;
}

bool TReport::SaveToFile(const QString& path)
{
    if (!WriteTemplate(path, m_template))
        return false;
    m_fileName = path;
    return true;
}

void TReport::SetDataset(const QString& name, TReportDataset* dataset)
{
    // A null dataset removes the name from the map.
    if (dataset)
        m_datasets[name] = dataset;
    else
        m_datasets.erase(name);
}

void TReport::PrepareReport()
{
    m_prepared = report::PrepareReport(m_template, m_datasets, QFileInfo(m_fileName).absolutePath());
    // Freshly prepared pages are the caller's own again, so PreviewPrintHook applies once more.
    m_pagesFromFile = false;
}

bool TReport::SavePrepared(const QString& path, QString* error) const
{
    return WritePreparedReport(path, m_prepared, error);
}

bool TReport::LoadPrepared(const QString& path, QString* error)
{
    if (!ReadPreparedReport(path, m_prepared, error))
        return false;
    // ReadPreparedReport assigns m_prepared only on success, so on failure the flag keeps its old
    // value as well.
    m_pagesFromFile = true;
    return true;
}

void TReport::ShowReport(QWidget* parent)
{
    PrepareReport();
    ShowPreparedReport(parent);
}

void TReport::ShowPreparedReport(QWidget* parent)
{
    TReportPreview preview(*this, parent);
    preview.exec();
}

void TReport::DesignReport(QWidget* parent)
{
    TReportDesigner designer(*this, parent);
    designer.exec();
}

bool TReport::PrintFromPreview(int currentPage, QWidget* parent)
{
    if (m_prepared.pageCount() == 0 || !PrinterInstalled || !PrinterInstalled())
        return false;
    TPrintOptions options;
    if (!AskPrintOptions || !AskPrintOptions(Printer(), options, m_prepared.pageCount(), currentPage, parent))
        return false;
    // A page list that chooses nothing prints nothing, so the print step must not run for it either.
    const std::vector<int> pages = ChosenPages(options, m_prepared.pageCount(), currentPage);
    if (pages.empty())
        return false;
    // The hook is skipped for pages loaded from a file; a refusal from it stops the print before
    // anything is sent.
    if (PreviewPrintHook && !m_pagesFromFile && !PreviewPrintHook())
        return false;
    return PrintPages(Printer(), m_prepared, pages, options.copies, options.collate);
}

} // namespace lanhe::report
