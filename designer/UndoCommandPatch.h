#pragma once

// The designer's undo steps: one patch change, or several changed together
// (a paste of rows).  Pushing a command applies it; undo and redo hand the
// stored patch back to the dialog's SetPatch, which writes and shows it.

#include "CVCCreateChart.h"

#include <QList>
#include <QObject>
#include <QUndoCommand>

class UndoCommandPatch : public QObject, public QUndoCommand
{
    Q_OBJECT

public:
    // column says what is copied, as SetPatch's column code: 0 the ID,
    // -2 ID and values, -1 the values, c value c - 1.
    UndoCommandPatch(int page, int area, int index, int column, const CVCCreateChart::tPatch& oldPatch,
                     const CVCCreateChart::tPatch& newPatch);

    void undo() override;
    void redo() override;

signals:
    void SetPatch(int pageNo, int areaNo, int rowNo, int columnNo, const CVCCreateChart::Patch& patch);

private:
    int m_page;
    int m_area;
    int m_index;
    int m_column;
    CVCCreateChart::tPatch m_oldPatch;
    CVCCreateChart::tPatch m_newPatch;
};

class UndoCommandPatchs : public QObject, public QUndoCommand
{
    Q_OBJECT

public:
    // Takes the commands; the dialog is refreshed once after a replay.
    UndoCommandPatchs(const QList<UndoCommandPatch*>& commands, CVCCreateChart* dialog);
    ~UndoCommandPatchs() override;

    void undo() override;
    void redo() override;

private:
    void Refresh();

    QList<UndoCommandPatch*> m_commands;
    CVCCreateChart* m_dialog;
};
