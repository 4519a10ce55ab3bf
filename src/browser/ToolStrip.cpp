/*
 * Builds a column of picture buttons, each with a black label behind it as its shadow. Labels and
 * buttons are made in the order of specs, so one index names a button, its shadow and its spec.
 * The constructor places only the buttons; SetUpShadows() copies their geometry and must be called
 * afterwards, and again when buttons move.
 */
#include "ToolStrip.h"

#include "PictureBox.h"
#include "core/AppPath.h"
#include "core/Twips.h"

#include <QLabel>

ToolStrip::ToolStrip(QWidget *parent, const QString &objectName, const QString &buttonName,
                     const QString &shadowName, const QVector<ToolButtonSpec> &specs)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(grey);

    m_header = new QLabel(QStringLiteral("Tools"), this);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_header->setStyleSheet(QStringLiteral("color: white; border: 1px solid black; font-weight: bold;"));

    // Shadows first, so every button is drawn over them.
    const int size = TwipsToPixels(ButtonSizeTwips);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    for (int i = 0; i < specs.size(); ++i) {
        auto *shadow = new QLabel(this);
        shadow->setObjectName(QStringLiteral("%1_%2").arg(shadowName).arg(i));
        shadow->setAutoFillBackground(true);
        shadow->setPalette(black);
        m_shadows.append(shadow);
    }
    for (int i = 0; i < specs.size(); ++i) {
        auto *button = new PictureBox(this, QStringLiteral("%1_%2").arg(buttonName).arg(i));
        button->setBackground(QColor(0xE0, 0xE0, 0xE0));
        button->setToolTip(specs[i].toolTip);
        button->setCursor(Qt::PointingHandCursor);
        button->setGeometry(TwipsToPixels(ButtonLeftTwips), TwipsToPixels(specs[i].topTwips), size, size);
        // Loaded in device pixels while the button keeps its logical size, so the picture stays
        // sharp on a scaled screen.
        button->setPicture(LoadPicture(ButtonPictureFolder() + specs[i].iconFile,
                                       ButtonPictureSize(devicePixelRatioF())));
        // i is captured by value; the first button, index 0, asks for command 1.
        connect(button, &PictureBox::clicked, this, [this, i] { emit commandRequested(i + 1); });
        m_buttons.append(button);
    }
    // Only the width is set here; the height is left to whoever places the strip.
    resize(TwipsToPixels(WidthTwips), height());
}

QSize ToolStrip::ButtonPictureSize(qreal devicePixelRatio)
{
    const int side = TwipsToPixels(ButtonSizeTwips);
    // The product is rounded: a side of 33 pixels gives 66 at ratio 2 and 50 at ratio 1.5.
    return QSize(side, side) * devicePixelRatio;
}

QString ToolStrip::ButtonPictureFolder()
{
    return DataPath() + QStringLiteral("/Images/Tools/");
}

void ToolStrip::SetUpShadows()
{
    const int offset = TwipsToPixels(50);
    // Relies on both lists having the same length, which the constructor ensures.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_shadows[i]->setGeometry(m_buttons[i]->geometry().translated(offset, offset));
}

void ToolStrip::resizeEvent(QResizeEvent *)
{
    // Leaves 2 pixels free at the left, top and right: a width of 47 gives a header of 43.
    m_header->setGeometry(2, 2, width() - 4, TwipsToPixels(300));
}
