#include "SpeedButton.h"
#include "FormFont.h"

#include <QList>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace widgets {

namespace {

// The one palette kept for these colours. Windows differ in few colour sets;
// the bound only matters if the application's palette keeps changing.
const QPalette& sharedPalette(const QPalette& colours)
{
    static QList<QPalette> palettes;
    for (const QPalette& p : palettes)
        if (p == colours)
            return p;
    if (palettes.size() >= 16)
        palettes.clear();
    palettes.append(colours);
    return palettes.constLast();
}

} // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.palette = sharedPalette(option.palette);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

QToolButton* makeSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                             const QString& hint)
{
    auto* button = new SpeedButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(65, 26);
    button->setFont(formFont(true));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    return button;
}

} // namespace widgets
