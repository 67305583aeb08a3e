/*
 * Makes deleting measuring points undoable. The constructor only collects and deselects the
 * selected points; redo, which QUndoStack::push calls at once, takes them off the scene.
 */
#include "DeleteCommand.h"

#include "CVCMeasuredPointGraphicsPatch.h"

#include <QGraphicsScene>
#include <QObject>

DeleteCommand::DeleteCommand(QGraphicsScene* scene, QUndoCommand* parent)
    : QUndoCommand(parent)
    , m_scene(scene)
{
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        item->setSelected(false);
        if (auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item))
            m_items.append(point);
    }
    setText(QObject::tr("Delete"));
}

// After undo the scene owns the points again, so freeing them here as well would delete them
// twice.
DeleteCommand::~DeleteCommand()
{
    if (m_removed)
        qDeleteAll(m_items);  // off the canvas: nobody else owns them
}

void DeleteCommand::redo()
{
    for (CVCMeasuredPointGraphicsPatch* item : qAsConst(m_items))
        m_scene->removeItem(item);
    m_removed = true;
}

void DeleteCommand::undo()
{
    for (CVCMeasuredPointGraphicsPatch* item : qAsConst(m_items))
        m_scene->addItem(item);
    m_removed = false;
    // A null rectangle asks the scene to repaint everything.
    m_scene->update(QRectF());
}

QList<CVCMeasuredPointGraphicsPatch*>* DeleteCommand::GetItemList()
{
    return &m_items;
}
