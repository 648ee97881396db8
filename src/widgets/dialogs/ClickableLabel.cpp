/*
 * Runs the OnClick callback when the left mouse button is released over the label, and builds the
 * blue underlined variant used for links.
 */
#include "widgets/dialogs/ClickableLabel.h"

#include <QMouseEvent>

TClickableLabel* TClickableLabel::Link(const QString& text, QWidget* parent)
{
    auto* label = new TClickableLabel(parent);
    label->setText(text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

void TClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Letting go outside the label cancels the click. OnClick is tested because calling an empty
    // std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
        // A copy: the click may close and free the window this label sits in.
        const auto onClick = OnClick;
        onClick();
    }
}
