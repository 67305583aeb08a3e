/*
 * Builds chart pages and measurement sheets in memory and feeds mouse events straight to a widget.
 * Each fixture collects its records in a vector and places a raw pointer to that storage in the
 * plain structure, renewing pointer and count with every record added. A fixture must therefore
 * outlive each use of its structure, and a copy would still point at the vector of its source. The
 * mouse helpers build on one another: a drag is a press, four moves and a release, each delivered
 * before the next is made.
 */
#pragma once

// Small chart pages and measured sheets for the canvas tests.  The records
// are views on vectors owned by the fixture, never freed through FreeChart.

#include "common/ChartRecords.h"

#include <QMouseEvent>
#include <QApplication>
#include <QWidget>

#include <vector>

struct PageFixture {
    tChartDefinitionData page;
    std::vector<tChartDefinitionData::PatchColor> patches;

    PageFixture(int width, int height) { page.Width = width; page.Height = height; }

    // Adds an area and one RGB patch per grid cell, IDs counting on.
    int AddArea(int rows, int columns, int left, int top, int size, int step, bool fill = true)
    {
        const int area = static_cast<int>(page.AreaCount++);
        page.AreaLayout[area].RowCount = rows;
        page.AreaLayout[area].ColumnCount = columns;
        page.AreaLayout[area].PatchCount = rows * columns;
        page.AreaCoordinate[area].LeftTopX = left;
        page.AreaCoordinate[area].LeftTopY = top;
        page.AreaCoordinate[area].PatchWidth = size;
        page.AreaCoordinate[area].PatchHeight = size;
        // The step is the pitch from one patch edge to the next, not the space between patches:
        // size 600 with step 800 leaves 200 free.
        page.AreaCoordinate[area].PatchWidthGap = step;
        page.AreaCoordinate[area].PatchHeightGap = step;
        if (fill) {
            // The ID goes on from the records already held, also across areas. The colour encodes
            // the cell, so row 0, column 2 gets 20, 0, 128.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    AddPatch(static_cast<int>(patches.size()) + 1, area, r, c, 1, 10.0f * c, 10.0f * r, 128);
        }
        Sync();
        return area;
    }

    void AddPatch(int id, int area, int row, int column, int colourSpace, float a, float b, float c, float d = 0)
    {
        tChartDefinitionData::PatchColor patch;
        patch.ID = id;
        patch.Area = area;
        patch.Row = row;
        patch.Column = column;
        patch.ColorSpace = colourSpace;
        patch.ColorValue[0] = a;
        patch.ColorValue[1] = b;
        patch.ColorValue[2] = c;
        patch.ColorValue[3] = d;
        // Growth can move the vector's storage, which leaves the old pointer dangling until Sync
        // runs.
        patches.push_back(patch);
        Sync();
    }

    void Sync()
    {
        page.PatchCount = static_cast<unsigned>(patches.size());
        page.PatchColors = patches.empty() ? nullptr : patches.data();
    }
};

struct SheetFixture {
    tMeasurementData sheet;
    std::vector<tMeasurementData::tMeasureData> points;
    std::vector<unsigned char> image;

    SheetFixture(int imageWidth, int imageHeight, int dpiCode)
    {
        sheet.ImageWidth = imageWidth;
        sheet.ImageHeight = imageHeight;
        sheet.BitPerPixel = 8;
        sheet.ImageDPI = dpiCode;
        sheet.Page = 1;
        image.resize(static_cast<std::size_t>(imageWidth) * static_cast<std::size_t>(imageHeight));
        // The modulus shifts the pattern from row to row: at width 400 the second row starts with
        // 400 % 251 = 149, not 0.
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<unsigned char>(i % 251);
        sheet.ImageData = image.empty() ? nullptr : image.data();
    }

    void AddPoint(int area, int row, int column, int x, int y, bool measured = false)
    {
        tMeasurementData::tMeasureData point;
        point.Area = area;
        point.Row = row;
        point.Column = column;
        point.PositionX = x;
        point.PositionY = y;
        if (measured) {
            point.PreRadFactor.Value[10] = 0.5f;
            point.ColorSpace = 1;
            point.ColorValue[0] = 10;
            point.ColorValue[1] = 200;
            point.ColorValue[2] = 30;
        }
        points.push_back(point);
        sheet.PatchCount = static_cast<int>(points.size());
        sheet.MeasuredCount += measured ? 1 : 0;
        sheet.MeasureData = points.data();
    }
};

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    // sendEvent runs the handler before it returns and takes no ownership, so the event may live
    // on the stack.
    QApplication::sendEvent(target, &event);
}

// A left-button drag on a widget, in a few moves.
inline void Drag(QWidget* target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the last move land exactly on the end point; from 0 to
        // 10 the moves are at 3, 5, 8 and 10.
        const QPoint at = from + (to - from) * step / 4;
        SendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}
