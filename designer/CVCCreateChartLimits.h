#pragma once

// Limits, tree positions, the resources and the wait cursor that the designer's sources share.

#include <QWidget>

namespace DesignerLimits {
// Children of an area item in the layout tree.
enum AreaChild { ChildLeftTop = 0, ChildPatchCount = 1, ChildPatchSize = 2, ChildPatchGap = 3 };

// Patch size and step (origin to origin), in 0.01 mm.
constexpr int kPatchSizeMin = 600;
constexpr int kPatchSizeMax = 3000;
constexpr int kPatchGapMin = 600;
constexpr int kPatchGapMax = 3200;
}  // namespace DesignerLimits

// Loads the designer's pictures (tool and zoom icons) once; both dialogs of
// the designer call it before their forms are built.
void InitDesignerResources();

// The wait cursor on a widget for the life of the object.
class DesignerWaitCursor
{
public:
    explicit DesignerWaitCursor(QWidget* widget)
        : m_widget(widget)
    {
        m_widget->setCursor(Qt::WaitCursor);
    }
    ~DesignerWaitCursor() { m_widget->setCursor(Qt::ArrowCursor); }
    DesignerWaitCursor(const DesignerWaitCursor&) = delete;
    DesignerWaitCursor& operator=(const DesignerWaitCursor&) = delete;

private:
    QWidget* m_widget;
};
