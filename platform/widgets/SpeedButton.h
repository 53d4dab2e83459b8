#pragma once
// The toolbar button of the forms and dialogs: flat, caption under the
// picture, bold navy "MS Sans Serif" 11 px, at least 65 x 26, and never
// taking the focus, so a click leaves the edited field where it was.

#include <QString>
#include <QToolButton>

class QWidget;

namespace widgets {

// A tool button drawn with one palette shared by every button of the same
// colours. The style caches what it draws under the palette's identity, and a
// widget with colours of its own gets a new identity in each window: drawn
// with its own palette, every window opened would add pixmaps to the cache
// that the next one never uses.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

QToolButton* makeSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                             const QString& hint = {});

} // namespace widgets
