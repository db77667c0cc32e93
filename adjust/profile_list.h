// The timing window's profile list: the named timing sets kept beside the
// unit (timing/profiles.h), applied to the unit as "data load" loads a file,
// and saved, renamed and deleted from the window. It sits below the window's
// own controls, which keep their places.
#pragma once

#include <QGroupBox>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "timing/profiles.h"

class QListWidget;
class QPushButton;

namespace adjust {

class Form6;

class profile_list : public QGroupBox {
    Q_OBJECT
public:
    explicit profile_list(Form6& form);

    QListWidget* list;
    QPushButton* apply;
    QPushButton* save_as;
    QPushButton* rename;
    QPushButton* remove;
    QPushButton* match;  // asks the unit for its input picture and marks the profiles tuned for it

    // The input the unit reported when last asked, if it reported one.
    std::optional<timing::picture_counts> input;

    // Where the profiles are kept; the desktop programs' folder unless a test gives another.
    std::string folder;
    // Asks for a profile's name (title, the name proposed); empty when cancelled.
    // A dialog of its own by default; tests answer in its place.
    std::function<QString(const QString&, const QString&)> ask_name;

    // Reads the folder again and shows its profiles, the selection kept.
    void refresh();
    // Asks the unit for its input picture (one frame, while the window holds
    // the unit) and marks the profiles tuned for it. Nothing is applied.
    void match_input();
    // The input picture's counts as the unit reports them now (one frame),
    // kept in input; nothing while a data load could not be sent.
    std::optional<timing::picture_counts> reported_input();
    // The name of the selected profile; empty when none is.
    QString selected() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form6& form_;
    // The window's "data load" button, whose enabled state the panel follows.
    QWidget* load_button_ = nullptr;
};

// The list placed below the window's designed controls (the window grows
// downward), after them in the Tab order.
profile_list* add_profile_list(Form6& form);

// The named profile into the unit with the frames of a data load of its file.
// False, with nothing sent, when it cannot be read.
bool apply_profile(Form6& form, const std::string& folder, const QString& name);

}  // namespace adjust
