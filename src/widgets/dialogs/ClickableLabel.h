#pragma once

#include <QLabel>

#include <functional>

// A label that does something when clicked: a text or picture that opens a page, or a link.
class TClickableLabel final : public QLabel
{
public:
    explicit TClickableLabel(QWidget* parent = nullptr) : QLabel(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

    // Blue and underlined, as links are drawn.
    static TClickableLabel* Link(const QString& text, QWidget* parent = nullptr);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
