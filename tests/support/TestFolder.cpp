/*
 * Points the program folder at a fresh QTemporaryDir while the object lives and clears it to an
 * empty path on destruction.
 */
#include "TestFolder.h"

#include "settings/ProgramFolder.h"

TestFolder::TestFolder()
{
    lanhe::SetProgramFolder(m_dir.path());
}

TestFolder::~TestFolder()
{
    lanhe::SetProgramFolder(QString());
}

// The path comes from ProgramFolder rather than from m_dir, so it has whatever form that function
// returns.
QString TestFolder::path() const { return lanhe::ProgramFolder(); }

QString TestFolder::file(const QString& name) const { return path() + name; }
