#pragma once
#include <QString>

// Makes a file read-only while it lives, whoever runs the test: its write rights are taken
// away and, for a user who passes over them (root), it is marked immutable as well.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    QString m_path;
    bool m_immutable = false;
};
