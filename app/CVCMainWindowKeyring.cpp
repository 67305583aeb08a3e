// CVCMainWindow: telling the user once that printer passwords could not be kept in the keyring.
#include "CVCMainWindow.h"

#include <QTimer>

// No row of the message tables speaks of the keyring, so the window has a
// text of its own.  The model answers true once per run at most, so the
// box shows once whichever caller comes first.
void CVCMainWindow::ReportPrinterPasswords()
{
    if (IsStartupScreenShown()) {
        QTimer::singleShot(100, this, &CVCMainWindow::ReportPrinterPasswords);
        return;
    }
    if (!m_model->TakePrinterPasswordReport())
        return;
    WarningBox(tr("The desktop keyring (Secret Service) could not be reached, so the passwords of the "
                  "registered printers could not be read from it or kept in it.\n"
                  "A printer password entered now is used until Mervik closes; enter it again after the "
                  "next start, once the keyring can be reached."));
}
