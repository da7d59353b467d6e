#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace lanhe::report {

// The rows a template runs over, in print order. An invalid QVariant is Null.
class TReportDataset
{
public:
    virtual ~TReportDataset() = default;
    virtual void Open() {}                      // reads the rows when not yet read
    virtual int RowCount() const = 0;
    virtual QStringList FieldNames() const = 0;
    virtual int FieldIndex(const QString& name) const = 0;   // -1 when absent
    virtual QVariant Value(int row, int column) const = 0;
};

// Datasets by the name templates use ("qkdst_s"); not owned.
using TDatasetMap = std::map<QString, TReportDataset*>;

// Rows held in memory: what tests and the designer's sample feed the engine.
class TMemoryDataset final : public TReportDataset
{
public:
    explicit TMemoryDataset(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void AddRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void Clear() { m_rows.clear(); }

    int RowCount() const override { return int(m_rows.size()); }
    QStringList FieldNames() const override { return m_fields; }
    int FieldIndex(const QString& name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant Value(int row, int column) const override
    {
        const auto& r = m_rows.at(size_t(row));
        return size_t(column) < r.size() ? r[size_t(column)] : QVariant();
    }

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace lanhe::report
