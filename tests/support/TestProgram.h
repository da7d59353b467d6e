#pragma once
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"

// A program as a test starts it: a temporary program folder with its settings file, a fresh
// database and scripted dialogs, taken down in the reverse order.
struct TestProgram
{
    TestFolder folder;
    TestSettings settings{folder};
    TestDatabase db;
    ScriptedDialogs dialogs;
};
