#include "PageSourceTab.h"

#include "browser/HtmlView.h"
#include "browser/ToolStrip.h"
#include "core/SoundCues.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>

PageSourceTab::PageSourceTab(QWidget *parent, HtmlView *pageView)
    : ToolTab(parent)
    , m_pageView(pageView)
{
    setObjectName(QStringLiteral("tabPageSource"));
    QVector<ToolButtonSpec> buttons = {
        {0, QStringLiteral("Open a file"), QStringLiteral("Open.svg")},
        {0, QStringLiteral("Save the content to a file"), QStringLiteral("Save.svg")},
        {0, QStringLiteral("Print the content"), QStringLiteral("Print.svg")},
        {0, QStringLiteral("Find a string in the current file"), QStringLiteral("Find.svg")},
        {0, QStringLiteral("Erase the content"), QStringLiteral("Erase.svg")},
        {0, QStringLiteral("Get the source code"), QStringLiteral("GetSource.svg")},
        {0, QStringLiteral("Upload the source code to the current web browser"), QStringLiteral("Upload.svg")},
        {0, QStringLiteral("Color code the html source"), QStringLiteral("ColorCode.svg")},
    };
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i].topTwips = 360 + 600 * i;
    VmnuPageSource = new ToolStrip(this, QStringLiteral("VmnuPageSource"), QStringLiteral("VmnuPageSourceMenuItem"),
                                   QStringLiteral("lblPageSource"), buttons);
    connect(VmnuPageSource, &ToolStrip::commandRequested, this, &PageSourceTab::commandRequested);

    RTBPageSource = new QTextEdit(this);
    RTBPageSource->setObjectName(QStringLiteral("RTBPageSource"));
    RTBPageSource->setAcceptRichText(false);
    RTBPageSource->setLineWrapMode(QTextEdit::NoWrap);
    RTBPageSource->setFontFamily(QStringLiteral("DejaVu Sans Mono"));

    PBColorHTMLTags = new QProgressBar(this);
    PBColorHTMLTags->setObjectName(QStringLiteral("PBColorHTMLTags"));
    PBColorHTMLTags->hide();
    lblProgrss = new QLabel(this);
    lblProgrss->setObjectName(QStringLiteral("lblProgrss"));
    lblProgrss->hide();
}

void PageSourceTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double editorWidth = tbWidth - (2 * StripLeft + ToolStrip::WidthTwips);
    const double editorHeight = tbHeight - 2 * sbHeight;
    place(RTBPageSource, WorkLeft, WorkTop, editorWidth, editorHeight);
    place(VmnuPageSource, StripLeft, StripTop, ToolStrip::WidthTwips, editorHeight);
}

void PageSourceTab::GetPageSource()
{
    PlayCue(SoundCategory::PageSource, QStringLiteral("/getSource.wav"));
    QPointer<QTextEdit> editor(RTBPageSource);
    m_pageView->rootInnerHTML([editor](const QString &markup) {
        if (editor)
            editor->setPlainText(markup);
    });
}
