#include "CVCSingleGraphicsView.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QSignalBlocker>

CVCSingleGraphicsView::CVCSingleGraphicsView(QGraphicsScene* scene, QWidget* parent)
    : CVCGraphicsView(scene, parent)
{
    connect(scene, &QGraphicsScene::selectionChanged, this, &CVCSingleGraphicsView::onSelectionChanged);
}

CVCSingleGraphicsView::~CVCSingleGraphicsView()
{
    // The scene may outlive this part of the canvas (it is deleted with the
    // base); its selection changes must not reach it any more.
    if (scene() != nullptr)
        disconnect(scene(), nullptr, this, nullptr);
}

void CVCSingleGraphicsView::onSelectionChanged()
{
    QGraphicsScene* canvas = scene();
    const QSignalBlocker blocker(canvas);
    QGraphicsItem* grabber = canvas->mouseGrabberItem();
    if (grabber == nullptr)
        return;  // rubber band or programmatic selection: left as it is
    const QList<QGraphicsItem*> selected = canvas->selectedItems();
    if (selected.size() <= 1)
        return;
    for (QGraphicsItem* item : selected) {
        if (item != grabber)
            item->setSelected(false);
    }
}
