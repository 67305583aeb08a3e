/*
 * Adds measuring points through Qt's undo framework: the constructor copies the list, and
 * QUndoStack::push runs the first redo, which does the adding. m_undone tracks whether the scene
 * or this command owns the points.
 */
#include "AddCommand.h"

#include "CVCMeasuredPointGraphicsPatch.h"

#include <QGraphicsScene>
#include <QObject>

AddCommand::AddCommand(QGraphicsScene* scene, QList<CVCMeasuredPointGraphicsPatch*>* items, QUndoCommand*)
    : QUndoCommand(nullptr)
    , m_items(items != nullptr ? *items : QList<CVCMeasuredPointGraphicsPatch*>())
    , m_scene(scene)
{
    m_scene->update(QRectF());
    setText(QObject::tr("Add"));
}

AddCommand::~AddCommand()
{
    if (m_undone)
        qDeleteAll(m_items);  // taken off the canvas by undo: nobody else owns them
}

void AddCommand::redo()
{
    for (CVCMeasuredPointGraphicsPatch* item : qAsConst(m_items)) {
        // Points already on this scene are skipped, since addItem warns about them.
        if (item->scene() != m_scene)
            m_scene->addItem(item);
    }
    m_undone = false;
}

void AddCommand::undo()
{
    for (CVCMeasuredPointGraphicsPatch* item : qAsConst(m_items))
        m_scene->removeItem(item);
    m_undone = true;
    m_scene->update(QRectF());
}

QList<CVCMeasuredPointGraphicsPatch*>* AddCommand::GetItemList()
{
    return nullptr;
}
