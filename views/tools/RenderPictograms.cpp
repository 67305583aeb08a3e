// Renders the pictograms of the tool bar and buttons at build time: for every
// NAME.svg given, NAME.png and NAME_g.png, the greyed picture of the disabled
// state ("mes_t" gives "mes_g").  Usage: mervik_render_pictograms OUT-DIR SIZE SVG...

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QString DisabledName(const QString& name)
{
    const QString base = name.endsWith(QLatin1String("_t")) ? name.left(name.size() - 2) : name;
    return base + QStringLiteral("_g");
}

// Grey, pale and half transparent: told apart from the enabled picture at a
// glance, whatever its colours.
QImage Greyed(const QImage& picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = 150 + qGray(line[x]) * 80 / 255;
            line[x] = qRgba(level, level, level, qAlpha(line[x]) * 45 / 100);
        }
    }
    return grey;
}

} // namespace

int main(int argc, char** argv)
{
    // No application object: the pictograms hold no text, and painting paths
    // into an image needs no platform.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    bool sizeOk = false;
    const int size = arguments.size() > 2 ? arguments.at(2).toInt(&sizeOk) : 0;
    if (arguments.size() < 4 || !sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: mervik_render_pictograms OUT-DIR SIZE SVG...\n");
        return 2;
    }
    const QString out = arguments.at(1);
    for (int i = 3; i < arguments.size(); ++i) {
        const QString source = arguments.at(i);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "mervik_render_pictograms: %s is not a readable SVG\n", qPrintable(source));
            return 1;
        }
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString name = QFileInfo(source).completeBaseName();
        if (!picture.save(out + QLatin1Char('/') + name + QStringLiteral(".png"))
            || !Greyed(picture).save(out + QLatin1Char('/') + DisabledName(name) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "mervik_render_pictograms: cannot write into %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
