// Build tool: renders the Markdown manual into a PDF (MakeManual <in.md> <out.pdf>).
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char* argv[])
{
    // QTextDocument lays out text with fonts, which need a QGuiApplication to exist first.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeManual <in.md> <out.pdf>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    // Page size and margins have to be set before print(), which breaks the text into pages to fit
    // them.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Mervik user manual"));
    document.print(&writer);
    // print() returns no result, so the exit code is taken from whether the output file exists.
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
