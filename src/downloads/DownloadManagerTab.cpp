#include "DownloadManagerTab.h"

#include "DownloadDialog.h"
#include "DownloadListView.h"
#include "DownloadStamps.h"
#include "frmPrompForQueue.h"
#include "browser/HtmlView.h"
#include "browser/ToolStrip.h"
#include "core/MessageBox.h"
#include "core/SoundCues.h"
#include "core/modDefenitions.h"

#include <QTreeWidgetItem>

DownloadManagerTab::DownloadManagerTab(QWidget *parent)
    : ToolTab(parent)
{
    setObjectName(QStringLiteral("tabDownloadManager"));
    // From the top the buttons stand in the order 0, 2, 3, 1.
    const QVector<ToolButtonSpec> buttons = {
        {360, QStringLiteral("Download the currently selected file"), QStringLiteral("Download.svg")},
        {2520, QStringLiteral("Add a URL for download"), QStringLiteral("AddUrl.svg")},
        {1080, QStringLiteral("Delete the selected file"), QStringLiteral("Delete.svg")},
        {1800, QStringLiteral("Delete all the files in the list"), QStringLiteral("DeleteAll.svg")},
    };
    VmnuDM = new ToolStrip(this, QStringLiteral("VmnuDM"), QStringLiteral("VmnuDMMenuItem"),
                           QStringLiteral("lblDownloadManager"), buttons);
    connect(VmnuDM, &ToolStrip::commandRequested, this, &DownloadManagerTab::DownloadManagerAction);
    lstDownloadList = new DownloadListView(this);
}

void DownloadManagerTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double height = tbHeight - 2 * sbHeight;
    place(VmnuDM, StripLeft, StripTop, ToolStrip::WidthTwips, height);
    place(lstDownloadList, WorkLeft, WorkTop, tbWidth - (2 * StripLeft + ToolStrip::WidthTwips), height);
}

void DownloadManagerTab::DownloadManagerAction(int command)
{
    switch (command) {
    case 1: downloadSelected(); break;
    case 2: addUrl(); break;
    case 3: deleteSelected(); break;
    case 4: deleteAll(); break;
    default: break;
    }
}

void DownloadManagerTab::downloadSelected()
{
    QTreeWidgetItem *row = lstDownloadList->selectedRow();
    if (!row) {
        ShowMessage(this, QStringLiteral("You must first select a file."), QStringLiteral("Download a file"));
    } else {
        if (m_downloadView)
            downloadNow(row->text(1));
        row->setText(3, AttemptStamp());
    }
    PlayCue(SoundCategory::Download, QStringLiteral("/requestDownload.wav"));
}

void DownloadManagerTab::addUrl()
{
    frmPrompForQueue::Ask(this, QString(), true);
    const ProgramState &state = State();
    if (state.QueuePromptResult == QLatin1String("OK"))
        lstDownloadList->addEntry({state.QueuePromptPriority, state.QueuePromptURL, AddedStamp(), QString()});
    else if (state.QueuePromptResult == QLatin1String("NOW") && m_downloadView)
        downloadNow(state.QueuePromptURL);
}

void DownloadManagerTab::downloadNow(const QString &address)
{
    // The user asked for this file: its download is not offered for queueing again.
    AllowDownloadOf(HtmlView::UrlFromAddress(address));
    m_downloadView->Navigate2(address);
}

void DownloadManagerTab::deleteSelected()
{
    QTreeWidgetItem *row = lstDownloadList->selectedRow();
    if (!row) {
        ShowMessage(this, QStringLiteral("You must first select a file."),
                    QStringLiteral("Delete File from Download List"));
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Do you want to permanently delete ") + row->text(1)
                            + QStringLiteral(" from Download List"),
                  QStringLiteral("Delete URL?")))
        return;
    PlayCue(SoundCategory::Download, QStringLiteral("/removeDownload.wav"));
    delete lstDownloadList->selectedRow(); // the row may have gone while the question was open
}

void DownloadManagerTab::deleteAll()
{
    // The question says what Yes does: the entries are deleted, not downloaded.
    if (!AskYesNo(this, QStringLiteral("You have selected to delete all files from the download list.\r\nAre you Sure?"),
                  QStringLiteral("Delete URLs?")))
        return;
    PlayCue(SoundCategory::Download, QStringLiteral("/removeAllDownloads.wav"));
    lstDownloadList->clear();
}
