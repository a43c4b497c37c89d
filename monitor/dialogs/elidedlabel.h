#pragma once

#include <QLabel>

namespace zpv {

// A one-line label whose text never changes the layout: a text longer than
// the label is cut with "…" where it is drawn, and the whole text is the
// label's tooltip. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Hides QLabel::setText, so the tooltip follows the text; call it
    // through an ElidedLabel.
    void setText(const QString &text);

    // True when the text does not fit and is drawn cut.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};

} // namespace zpv
