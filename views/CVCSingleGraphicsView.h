#pragma once

#include "CVCGraphicsView.h"

// A canvas on which a mouse click leaves at most one item selected.
class CVCSingleGraphicsView : public CVCGraphicsView
{
    Q_OBJECT

public:
    CVCSingleGraphicsView(QGraphicsScene* scene, QWidget* parent);
    ~CVCSingleGraphicsView() override;

private slots:
    void onSelectionChanged();
};
