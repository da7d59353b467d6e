/*
 * Opens TGlobal on lanhe.ini in the test folder and makes it GlobalSettings until destruction.
 */
#include "TestSettings.h"

#include "TestFolder.h"

TestSettings::TestSettings(const TestFolder& folder) : TGlobal(folder.file(QStringLiteral("lanhe.ini")))
{
    GlobalSettings = this;
}

TestSettings::~TestSettings()
{
    GlobalSettings = nullptr;
}
