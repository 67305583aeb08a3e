#pragma once

#include <QList>
#include <QUndoCommand>

class CVCMeasuredPointGraphicsPatch;
class QGraphicsScene;

// The mirror of DeleteCommand: puts the given measuring points on the canvas;
// undo takes them off again.  Points that are off the canvas because of an
// undo when the command is destroyed are freed with it.
class AddCommand : public QUndoCommand
{
public:
    AddCommand(QGraphicsScene* scene, QList<CVCMeasuredPointGraphicsPatch*>* items, QUndoCommand* parent);
    ~AddCommand() override;

    void undo() override;
    void redo() override;

    // An add keeps no list for the editor to read.
    QList<CVCMeasuredPointGraphicsPatch*>* GetItemList();

private:
    QList<CVCMeasuredPointGraphicsPatch*> m_items;
    QGraphicsScene* m_scene;
    bool m_undone = false;
};
