#pragma once

#include <QLabel>

// A label that behaves as a link: reached with Tab and framed while it has
// the focus, taken with Enter, Space or a left click (pressed and released
// on it). Its accessible interface is a link's (AccessibleControls.cpp,
// by this class's name).
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    // The person took the link.
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
