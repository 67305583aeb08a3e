#pragma once

#include <QList>
#include <QUndoCommand>

class CVCMeasuredPointGraphicsPatch;
class QGraphicsScene;

// Takes the selected measuring points off the editing canvas; undo puts them
// back, unselected.  The points belong to the scene while they are on it;
// points that are off the canvas when the command is destroyed (the deletion
// in effect) are freed with it.
class DeleteCommand : public QUndoCommand
{
public:
    DeleteCommand(QGraphicsScene* scene, QUndoCommand* parent);
    ~DeleteCommand() override;

    void undo() override;
    void redo() override;

    // The points this command removes (the member, not a copy).
    QList<CVCMeasuredPointGraphicsPatch*>* GetItemList();

private:
    QList<CVCMeasuredPointGraphicsPatch*> m_items;
    QGraphicsScene* m_scene;
    bool m_removed = false;
};
