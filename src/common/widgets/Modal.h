#pragma once
#include <functional>

class QDialog;

namespace lanhe {

// Shows a dialog modally and returns its result. Every modal dialog of the program is shown
// through here, so a test can install a runner that fills in and answers the dialog instead
// of waiting for a person (the runner gets the dialog, already constructed, and returns the result).
int ExecModal(QDialog& dialog);

using TModalRunner = std::function<int(QDialog&)>;
// Installs a runner; an empty one restores QDialog::exec.
void SetModalRunner(TModalRunner runner);

// Ends the program: every running event loop, modal ones included, stops as soon as the
// running handler returns. Handlers that go on afterwards can ask whether the end was requested.
void TerminateApplication();
bool TerminationRequested();

} // namespace lanhe
