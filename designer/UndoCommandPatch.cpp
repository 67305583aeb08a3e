// The designer's undo commands: one patch, and a group of patches replayed as one step.
#include "UndoCommandPatch.h"

#include <QApplication>

UndoCommandPatch::UndoCommandPatch(int page, int area, int index, int column, const CVCCreateChart::tPatch& oldPatch,
                                   const CVCCreateChart::tPatch& newPatch)
    : m_page(page)
    , m_area(area)
    , m_index(index)
    , m_column(column)
    , m_oldPatch(oldPatch)
    , m_newPatch(newPatch)
{
}

void UndoCommandPatch::undo()
{
    // Only emits, so SetPatch must be connected before the command is pushed: QUndoStack::push
    // calls redo at once.
    emit SetPatch(m_page, m_area, m_index, m_column, m_oldPatch);
}

void UndoCommandPatch::redo()
{
    emit SetPatch(m_page, m_area, m_index, m_column, m_newPatch);
}

UndoCommandPatchs::UndoCommandPatchs(const QList<UndoCommandPatch*>& commands, CVCCreateChart* dialog)
    : m_commands(commands)
    , m_dialog(dialog)
{
}

UndoCommandPatchs::~UndoCommandPatchs()
{
    // The commands are not child commands of this QUndoCommand, so its base destructor would not
    // free them.
    qDeleteAll(m_commands);
}

void UndoCommandPatchs::redo()
{
    m_dialog->setCursor(Qt::WaitCursor);
    for (UndoCommandPatch* command : m_commands) {
        if (command)
            command->redo();
    }
    Refresh();
}

void UndoCommandPatchs::undo()
{
    m_dialog->setCursor(Qt::WaitCursor);
    // Backwards, so that a patch changed twice in the group, A to B and then B to C, passes
    // through B and ends at A.
    for (auto it = m_commands.crbegin(); it != m_commands.crend(); ++it) {
        if (*it)
            (*it)->undo();
    }
    Refresh();
}

// Runs once per replay, after the last patch, and also ends the wait cursor that undo and redo
// set.
void UndoCommandPatchs::Refresh()
{
    m_dialog->SetComponentsDialogButtonEnabled();
    m_dialog->SetIDFontSize();
    m_dialog->setCursor(Qt::ArrowCursor);
}
