// What screen readers need beyond the names the windows give their controls:
// windows that say they are windows, and the updater's bar that says how far
// a download has come.
#pragma once

#include <QFrame>
#include <QPointer>

namespace desktop {

// Installs, once per program, how our own windows and bars are told to
// screen readers.
void install_accessibility();

// A box whose child bar shows a download's progress by its width; a screen
// reader hears it as a progress bar from 0 to 100.
class progress_frame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
    QPointer<QWidget> bar;
};

// What a screen reader hears as the box's value, in percent.
int progress_percent(const progress_frame& frame);
// Tells a listening screen reader that the value changed.
void progress_changed(progress_frame& frame);

}  // namespace desktop
