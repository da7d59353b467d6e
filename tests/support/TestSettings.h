#pragma once
#include "settings/Global.h"

class TestFolder;

// The settings file lanhe.ini of a test program folder; GlobalSettings points at these
// settings while they live and at nothing after.
class TestSettings : public TGlobal
{
public:
    explicit TestSettings(const TestFolder& folder);
    ~TestSettings();
};
