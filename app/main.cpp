// Mervik: start-up and shut-down.

#include "CLanguage.h"
#include "CModel.h"
#include "COutputImage.h"
#include "CSingleApplication.h"
#include "CVCMainWindow.h"
#include "CVCStartupScreen.h"
#include "MessageTables.h"
#include "Paths.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <memory>
#include <new>

namespace {

// Shows a start-up or shut-down failure on its own, without a parent.
// `text` is the row's message with its place holders filled, when it has any.
void ShowFailure(int code, const QString& text = QString())
{
    const tErrorData row = GetErrorData(code);
    QMessageBox box;
    box.setText(text.isEmpty() ? row.message : text);
    box.setIcon(QMessageBox::Icon(row.icon));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

// The basic font and the stored interface language, with the vocabulary and
// message tables in it; `translator` stays installed while it lives.
void InstallLanguage(QTranslator& translator, CLanguage& language)
{
    QApplication::setFont(GetBasicFont());
    if (translator.load(language.GetTranslatorFilePath()))
        QCoreApplication::installTranslator(&translator);
    SetTranslate();
    SetTranslateError();
}

// Says why a start on a store that it cannot work on ends: in the interface
// language, on the error output and in a box.
void ShowStartFailure(int code, const QString& store, const QString& cause = QString())
{
    QTranslator translator;
    CLanguage language;
    InstallLanguage(translator, language);
    const QString message = GetErrorData(code).message;
    const QString text = cause.isEmpty() ? message.arg(store) : message.arg(store, cause);
    qWarning("%s", qPrintable(text));
    ShowFailure(code, text);
}

} // namespace

int main(int argc, char** argv)
{
    COutputImage::InitializeImageMagick(argv[0]);

    // The names come first: they name the store, and one program runs per
    // store, whatever path and session it was started from: the lock in the
    // store says whether one works on it.
    QCoreApplication::setApplicationName(QString::fromLatin1(MERVIK_APPLICATION_NAME));
    QCoreApplication::setOrganizationName(QString::fromLatin1(MERVIK_ORGANIZATION_NAME));
    CSingleApplication application(GetStoreInstanceKey(), GetStoreLockFilePath(), argc, argv);
    const QString store = QDir::toNativeSeparators(GetHomeDirectory());
    if (application.isRunning()) {
        if (application.sendMessage(QString(), 5000))
            return 0;
        ShowStartFailure(MessageStoreInUseNoAnswer, store);
        return -1;
    }
    if (!application.startError().isEmpty()) {
        ShowStartFailure(MessageStoreLockFailed, store, application.startError());
        return -2;
    }

    int code = 0;
    int result = 0;
    try {
        QTranslator translator;
        CLanguage language;
        InstallLanguage(translator, language);

        CVCStartupScreen screen;
        screen.show();
        QCoreApplication::processEvents();
        QTimer::singleShot(2000, &screen, SLOT(timeout()));

        QStringList arguments = QCoreApplication::arguments();
        CModel model(&language, &arguments);
        if (FuncFailed(model.Initialize())) {
            code = 1;
        } else {
            std::unique_ptr<CVCMainWindow> window(new CVCMainWindow(&model));
            if (window->Initialize() != 0) {
                code = 3;
            } else {
                screen.SetMainWindow(window.get());
                // A second start brings forward the window the person works
                // in, which is not always the main window.
                QObject::connect(&application, &CSingleApplication::messageReceived, window.get(),
                                 &CVCMainWindow::BringForward);
                result = QApplication::exec();
                if (FuncFailed(model.Finalize()))
                    code = 2;
                // A keyring lost since start-up: the passwords end with this run.
                window->ReportPrinterPasswords();
            }
        }
    } catch (const std::bad_alloc&) {
        code = 54;
    } catch (...) {
        code = 61;
    }

    if (code != 0) {
        ShowFailure(code);
        return -2;
    }
    return result;
}
