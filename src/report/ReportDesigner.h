#pragma once
#include "report/ReportPictures.h"
#include "report/ReportTemplate.h"

#include <QDialog>
#include <QUndoStack>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lanhe::report {

class TReport;
class TDesignCanvas;

// The modal template designer: a page canvas with its bands and objects, a property panel,
// the fields of the print tables, page setup, undo and redo, a preview over the print tables'
// current rows, and saving to the template file.
class TReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TReportDesigner(TReport& report, QWidget* parent = nullptr);
    ~TReportDesigner() override;

    const TReportTemplate& Template() const { return m_tpl; }
    QUndoStack& UndoStack() { return m_undo; }

    struct Selection
    {
        int band = -1;
        int object = -1;    // -1: the band itself
    };
    Selection Selected() const { return m_selection; }
    void Select(int band, int object);

    // Each edit is one step of undo.
    void Edit(const QString& what, const std::function<void(TReportTemplate&)>& change);
    void AddObject(ObjectKind kind);                    // into the selected band (else the master band)
    void InsertField(const QString& dataset, const QString& field);
    void AddBand(BandKind kind);
    void DeleteSelected();
    void CopySelected();
    void Paste();
    void MoveSelected(double dx, double dy);            // mm
    void ResizeSelected(double dw, double dh);
    void SetBandHeight(int band, double height);
    void ApplyPageSetup(const TPageSetup& setup);
    bool Save();                                        // to the template file; the report holds it too
    void ShowPreview();
    // Closing asks to save unsaved changes.
    void reject() override;

    // The canvas at a point of a band, in mm from the band's top-left corner (for mouse work).
    QWidget* Canvas() const;
    QPoint CanvasPoint(int band, const QPointF& mm) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TDesignCanvas;
    friend class TSnapshotCommand;
    void setTemplate(const TReportTemplate& tpl);       // from undo and redo
    void commitDrag(const TReportTemplate& before, const QString& what);
    TReportObject* selectedObject();
    void buildToolBar();
    void buildFieldList();
    QWidget* buildProperties();
    void loadProperties();
    void changeObject(const QString& what, const std::function<void(TReportObject&)>& change);
    void fieldActivated(QTreeWidgetItem* item);

    TReport& m_report;
    TReportTemplate m_tpl;
    QUndoStack m_undo;
    Selection m_selection;
    std::optional<TReportObject> m_clipboard;
    TPictures m_pictures;   // what the picture objects show, each file read once
    TDesignCanvas* m_canvas;
    QScrollArea* m_scroll;
    QTreeWidget* m_fields;
    QStackedWidget* m_propertyPages;
    bool m_loading = false;

    struct ObjectEditors
    {
        QLineEdit* text;
        QDoubleSpinBox *x, *y, *w, *h, *fontSize, *frameWidth;
        QComboBox *font, *halign, *valign, *format;
        QCheckBox *bold, *italic, *underline, *wrap, *blankZero, *printable;
        QCheckBox* frames[4];
        QLineEdit *visibleWhen, *highlightWhen;
    } m_obj{};
    struct BandEditors
    {
        QDoubleSpinBox* height;
        QComboBox* dataset;
    } m_band{};
};

} // namespace lanhe::report
