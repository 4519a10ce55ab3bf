// The vertical button strip of a tool tab: grey, headed "Tools", with picture buttons
// that each cast a black shadow.
#pragma once

#include <QVector>
#include <QWidget>

class PictureBox;
class QLabel;

struct ToolButtonSpec {
    int topTwips;     // where the button stands on the strip
    QString toolTip;
    QString iconFile; // under Images/Tools/
};

class ToolStrip : public QWidget {
    Q_OBJECT
public:
    // Button i of specs is control-array index i; a click asks for command i + 1.
    ToolStrip(QWidget *parent, const QString &objectName, const QString &buttonName, const QString &shadowName,
              const QVector<ToolButtonSpec> &specs);

    PictureBox *button(int index) const { return m_buttons.value(index); }
    QLabel *shadow(int index) const { return m_shadows.value(index); }
    int buttonCount() const { return m_buttons.size(); }

    // Every shadow takes its button's size, 50 twips to the right and below.
    void SetUpShadows();

    static constexpr int WidthTwips = 700;
    static constexpr int ButtonSizeTwips = 495;
    static constexpr int ButtonLeftTwips = 70;
    // The pixel size a button's picture is drawn at, on a screen of that pixel ratio.
    static QSize ButtonPictureSize(qreal devicePixelRatio);
    // The folder the buttons' pictures are in (with its closing slash).
    static QString ButtonPictureFolder();

signals:
    void commandRequested(int command);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_header = nullptr;
    QVector<PictureBox *> m_buttons;
    QVector<QLabel *> m_shadows;
};
