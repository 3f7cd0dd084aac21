#pragma once

#include <QWidget>

namespace hvx {

// One page of the settings sheet: it shows its model's values in its controls and takes
// what the controls show back into the model; the model reads and writes the files.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Model -> controls.
    virtual void ShowValues() = 0;
    // Controls -> model.
    virtual void TakeValues() = 0;
    virtual QString TabCaption() const = 0;
};

} // namespace hvx
