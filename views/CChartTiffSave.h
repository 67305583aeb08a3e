#pragma once

// Saving a chart's pages as TIFF images for printing, as the main window's
// "Save Tiff image data" and the density window's chart menu offer it: the
// refusals of a QR chart the code cannot hold and of patches off their page,
// the refusals of a QR code that would be cut at its page's edge or print
// over a patch, the question for patches outside the print range, the file
// dialog with its question naming the page files it would replace, and the
// message of a failed output.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class CModel;
class QWidget;
struct tChartDefinitionDataSheets;

class CChartTiffSave
{
    Q_DECLARE_TR_FUNCTIONS(CChartTiffSave)

public:
    // Asks for a file name (proposing `name`.tiff in the stored save folder)
    // and writes one page file per sheet; every message has `parent` as its
    // parent.  False when nothing was written (refused, cancelled or failed).
    static bool Save(QWidget* parent, CModel* model, const tChartDefinitionDataSheets& chart, const QString& name);

private:
    // The overwrite question naming the page files that exist (the first ten, then how many more).
    static QString ExistingPagesQuestion(const QStringList& files);
};
