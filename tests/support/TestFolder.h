#pragma once
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test: the program folder points at it while it lives.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    QString path() const;                     // with a closing '/'
    QString file(const QString& name) const;  // path() + name

private:
    QTemporaryDir m_dir;
};
