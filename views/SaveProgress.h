#pragma once

// Long saves show that they work: the writing runs on a thread of its own
// while the window's event loop goes on, so that the file dialog closes and a
// box with a running bar names the file until the writing is done.  Messages
// the writing reports through the model are shown meanwhile as usual.

#include <QString>

#include <functional>

class QWidget;

// Runs `work` and returns its result once it is done.  The box, modal to
// `parent`, shows only when the work takes longer than a moment.
int RunWithSaveProgress(QWidget* parent, const QString& path, const std::function<int()>& work);
