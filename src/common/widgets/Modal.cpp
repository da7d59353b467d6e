/*
 * Keeps the installed modal runner and the end-of-program flag in function-local statics, which
 * are made on first use.
 */
#include "common/widgets/Modal.h"

#include <QCoreApplication>
#include <QDialog>

namespace lanhe {
namespace {
TModalRunner& runner()
{
    static TModalRunner r;
    return r;
}
bool& terminating()
{
    static bool t = false;
    return t;
}
} // namespace

// With no runner installed, the dialog's own exec runs.
int ExecModal(QDialog& dialog) { return runner() ? runner()(dialog) : dialog.exec(); }

void SetModalRunner(TModalRunner r) { runner() = std::move(r); }

void TerminateApplication()
{
    terminating() = true;
    QCoreApplication::exit(0);
}

bool TerminationRequested() { return terminating(); }

} // namespace lanhe
